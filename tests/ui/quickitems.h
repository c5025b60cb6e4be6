#pragma once

#include "uifonts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QString>
#include <QTest>

// The item of that object name at or below root. Items made by repeaters and loaders are
// found through the visual tree only.
inline QQuickItem *findQuickItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}

// Runs a window test with the look the app gives its windows: the Basic style restyled
// by the theme, native text rendering and the bundled fonts.
template<typename Test>
int runWindowTest(int argc, char *argv[], const QString &applicationName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(applicationName);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    UiFonts::applyToApplication();
    Test test;
    return QTest::qExec(&test, argc, argv);
}
