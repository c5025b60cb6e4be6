#pragma once

#include <QObject>

class QQmlEngine;
class UiModelFixture;

// Prepares every Qt Quick test file's engine as the app prepares its own: the Basic
// style, the embedded fonts, native text, the module import path. Any QML warning that
// reaches the message handler outside a test function fails the run.
class QuickTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    UiModelFixture *m_fixture = nullptr;
};
