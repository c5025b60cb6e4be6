#include "quicktestsetup.h"

#include "uifonts.h"
#include "uimodelfixture.h"

#include <QEnterEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic_int strayWarnings = 0;
QtMessageHandler previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        ++strayWarnings;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void TestPointer::enter(QQuickWindow *window, QPointF scenePosition)
{
    QEnterEvent event(scenePosition, scenePosition, window->mapToGlobal(scenePosition));
    QCoreApplication::sendEvent(window, &event);
}

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    UiFonts::applyToApplication();
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    // One app model on a small demo library for every test file, reset by each test.
    if (!m_fixture) {
        m_fixture = new UiModelFixture(400, this);
        m_fixture->load();
    }
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture);
    engine->rootContext()->setContextProperty(QStringLiteral("testModel"), m_fixture->model.get());
    engine->rootContext()->setContextProperty(QStringLiteral("testPointer"), new TestPointer(engine));
    // QtTest installs its own handler after this call; chain behind it one turn later.
    QTimer::singleShot(0, [] {
        if (!previousHandler)
            previousHandler = qInstallMessageHandler(countWarnings);
    });
}

void QuickTestSetup::cleanupTestCase()
{
    if (strayWarnings > 0) {
        std::fprintf(stderr, "FAIL: %d QML warning(s) outside the test functions\n", int(strayWarnings));
        std::fflush(stderr);
        std::_Exit(1);
    }
}
