/*
 * Fronts the shared DesktopOpener for QML: open() returns the opener's immediate result, while its
 * failures are relayed signal to signal from construction on.
 */
#include "desktoplinks.h"

#include "desktopopener.h"

#include <QClipboard>
#include <QGuiApplication>

DesktopLinks::DesktopLinks(QObject *parent) : QObject(parent)
{
    connect(&DesktopOpener::shared(), &DesktopOpener::failed, this, &DesktopLinks::failed);
}

bool DesktopLinks::open(const QUrl &url)
{
    return DesktopOpener::open(url);
}

void DesktopLinks::copy(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
