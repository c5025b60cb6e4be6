#pragma once

#include <QObject>
#include <QPointF>

class QQmlEngine;
class QQuickWindow;
class UiModelFixture;

// What the test files' TestCase cannot send: the pointer entering a window at a place of
// its scene with no move (a quick flick, a busy machine merging the moves).
class TestPointer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE static void enter(QQuickWindow *window, QPointF scenePosition);
};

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
