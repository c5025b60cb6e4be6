#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The desktop opener for the views: opens folders and links from QML, and passes on the
// opener's failures for the notice of the window where the action was taken.
class DesktopLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DesktopLinks(QObject *parent = nullptr);

    // Opens the address with the desktop's program for it; false when there is none.
    Q_INVOKABLE bool open(const QUrl &url);
    // Puts the text on the clipboard.
    Q_INVOKABLE static void copy(const QString &text);

signals:
    void failed(QWindow *window, const QString &title, const QString &address);
};
