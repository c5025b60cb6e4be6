#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The one formatting of each kind of value the views show.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A song count with the user's locale grouping: 1,234.
    Q_INVOKABLE [[nodiscard]] static QString count(qint64 n);
};
