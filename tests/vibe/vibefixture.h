#pragma once

// The language-model client against the web stand-in on a real loopback socket, in
// virtual time: back-off waits move the virtual clock, answers arrive over the network.
// The key lives in the session's Secret Service under this program's own service name.

#include "claudeapi.h"
#include "clock.h"
#include "llmmodule.h"
#include "secretstore.h"
#include "vibestore.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Tests that need the keyring fail, not skip, inside the session wrapper.
inline void requireKeyring()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        if (qEnvironmentVariableIntValue("REQUIRE_SESSION") == 1)
            QFAIL("no session bus inside the session wrapper");
        QSKIP("needs the session wrapper (scripts/with-session)");
    }
}

class VibeFixture
{
public:
    static constexpr const char *testKey = "sk-ant-test-key-0001";

    VibeFixture()
        : clock(QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC))
        , standIn(&clock)
        , llm(new LlmModule)
    {
        qputenv(SecretStore::suffixVariable,
                QByteArray(".tst-") + QCoreApplication::applicationName().toUtf8() + '-'
                    + QByteArray::number(QCoreApplication::applicationPid()));
        standIn.addModule(llm);
        const quint16 port = standIn.listen();
        Q_ASSERT(port != 0);
        QUrl base = standIn.baseUrl();
        base.setPath(QStringLiteral("/llm/"));
        api = std::make_unique<ClaudeAPI>(base, &clock, &secrets);
        store = std::make_unique<VibeStore>(&clock, api.get());
        store->setFilePath(folder.path() + QStringLiteral("/Tavorin/vibe-suggestions.json"));
    }

    // Runs the task to its end: the event loop serves the stand-in and the client, and
    // when nothing else can move, the clock jumps to the next sleeper's deadline.
    template<class T>
    T run(QCoro::Task<T> task)
    {
        bool done = false;
        std::optional<T> result;
        std::exception_ptr error;
        auto body = [&]() -> QCoro::Task<> {
            try {
                auto awaited = co_await std::move(task);
                result.emplace(std::move(awaited));
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        QCoro::Task<> driver = body();
        settle(done);
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }

    void run(QCoro::Task<> task)
    {
        bool done = false;
        std::exception_ptr error;
        auto body = [&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        QCoro::Task<> driver = body();
        settle(done);
        if (error)
            std::rethrow_exception(error);
    }

    // Lets the event loop and the virtual clock run until the condition holds.
    void settleUntil(const std::function<bool()> &condition)
    {
        bool done = condition();
        while (!done) {
            settleStep();
            done = condition();
        }
    }

    // Lets the event loop and the virtual clock run until `done`.
    void settle(const bool &done)
    {
        while (!done)
            settleStep();
    }

    // One turn: events first; requests in flight get a little real time before the clock
    // moves on to the next sleeper.
    void settleStep()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (m_idle.elapsed() > 3 && clock.advanceToNextSleeper()) {
            m_idle.restart();
            return;
        }
        QTest::qWait(1);
    }

    void storeKey(const QString &key = QString::fromLatin1(testKey)) { run(api->saveKey(key)); }
    void removeKey() { run(api->deleteKey()); }

    VirtualClock clock;
    WebStandIn standIn;
    LlmModule *llm;
    SecretStore secrets;
    QTemporaryDir folder;
    std::unique_ptr<ClaudeAPI> api;
    std::unique_ptr<VibeStore> store;

private:
    QElapsedTimer m_idle = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
};
