#pragma once

#include "quicktestsetup.h"

class ColumnFixture;

// The window tests' setup, plus the column fixture as the context property "songs".
class ColumnTestSetup : public QuickTestSetup
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine);

private:
    ColumnFixture *m_songs = nullptr;
};
