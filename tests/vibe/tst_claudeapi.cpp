// The language-model client against the stand-in on a real socket: the key in the
// session's keyring, the request as sent, retries and back-off in virtual time, every
// failure mapped to its error, and the key check.
#include "vibefixture.h"

#include <QJsonArray>

using Failure = LlmModule::Failure;
using Kind = ClaudeAPI::CallError::Kind;

namespace {

const QJsonObject body{{QStringLiteral("model"), QStringLiteral("claude-haiku-5-5")},
                       {QStringLiteral("max_tokens"), 4000},
                       {QStringLiteral("messages"),
                        QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                               {QStringLiteral("content"), QStringLiteral("Title: Song\nArtist: Band")}}}}};

struct Step
{
    Failure failure;
    QByteArray retryAfter;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestClaudeAPI : public QObject
{
    Q_OBJECT

private slots:
    void init() { requireKeyring(); }

    void noKeySendsNothing()
    {
        VibeFixture f;
        f.removeKey();
        try {
            f.run(f.api->send(body));
            QFAIL("sent without a key");
        } catch (const ClaudeAPI::CallError &error) {
            QCOMPARE(error.kind(), Kind::noKey);
            QCOMPARE(error.description(), QStringLiteral("No Claude key. Add one in Settings \u203A Accounts."));
        }
        QVERIFY(f.llm->requests().isEmpty());
    }

    void sendsTheRequestAsFixed()
    {
        VibeFixture f;
        f.storeKey();
        const QByteArray reply = f.run(f.api->send(body));
        QVERIFY(QJsonDocument::fromJson(reply).object().contains(QStringLiteral("content")));
        QCOMPARE(f.llm->requests().size(), 1);
        const WebRequest &sent = f.llm->requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("v1/messages"));
        QCOMPARE(sent.header("x-api-key"), QByteArray(VibeFixture::testKey));
        QCOMPARE(sent.header("anthropic-version"), QByteArray("2026-10-21"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.body, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    void retriesAndBacksOff_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<qint64>>("waits"); // ms between the requests
        QTest::addColumn<std::optional<Kind>>("error");
        QTest::newRow("529 with retry-after 5, then an answer")
            << QList<Step>{{Failure::overloaded, "5"}} << QList<qint64>{5000} << std::optional<Kind>();
        QTest::newRow("four 503 in a row")
            << QList<Step>{{Failure::unavailable, {}}, {Failure::unavailable, {}}, {Failure::unavailable, {}},
                           {Failure::unavailable, {}}}
            << QList<qint64>{2000, 4000, 8000} << std::optional<Kind>(Kind::overloaded);
        QTest::newRow("429 asking for 120 s waits 30")
            << QList<Step>{{Failure::rateLimited, "120"}} << QList<qint64>{30000} << std::optional<Kind>();
        QTest::newRow("429 asking for more seconds than 64 bits hold waits 30")
            << QList<Step>{{Failure::rateLimited, "100000000000000000000000"}} << QList<qint64>{30000}
            << std::optional<Kind>();
        QTest::newRow("529 asking for the largest 64-bit number of seconds waits 30")
            << QList<Step>{{Failure::overloaded, "9223372036854775807"}} << QList<qint64>{30000}
            << std::optional<Kind>();
        QTest::newRow("four 429 asking for a huge fractional wait back off every time")
            << QList<Step>{{Failure::rateLimited, "99999999999999999999.5"}, {Failure::rateLimited, "99999999999999999999.5"},
                           {Failure::rateLimited, "99999999999999999999.5"}, {Failure::rateLimited, "99999999999999999999.5"}}
            << QList<qint64>{30000, 30000, 30000} << std::optional<Kind>(Kind::rateLimited);
        QTest::newRow("429 asking for a quarter second waits 250 ms")
            << QList<Step>{{Failure::rateLimited, "0.25"}} << QList<qint64>{250} << std::optional<Kind>();
        QTest::newRow("429 with a date waits the doubling time")
            << QList<Step>{{Failure::rateLimited, "Wed, 21 Oct 2026 07:28:00 GMT"}} << QList<qint64>{2000}
            << std::optional<Kind>();
        QTest::newRow("two drops and a 429 still back off once")
            << QList<Step>{{Failure::dropConnection, {}}, {Failure::dropConnection, {}}, {Failure::rateLimited, {}},
                           {Failure::rateLimited, {}}}
            << QList<qint64>{0, 0, 8000} << std::optional<Kind>(Kind::rateLimited);
        QTest::newRow("three drops")
            << QList<Step>{{Failure::dropConnection, {}}, {Failure::dropConnection, {}}, {Failure::dropConnection, {}}}
            << QList<qint64>{0, 0} << std::optional<Kind>(Kind::network);
    }
    void retriesAndBacksOff()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<qint64>, waits);
        QFETCH(std::optional<Kind>, error);
        VibeFixture f;
        f.storeKey();
        for (const Step &step : steps)
            f.llm->setFailure(step.failure, 1, step.retryAfter);
        std::optional<Kind> got;
        try {
            f.run(f.api->send(body));
        } catch (const ClaudeAPI::CallError &e) {
            got = e.kind();
        }
        QList<qint64> between;
        QCOMPARE(got, error);
        const QList<WebRequest> &requests = f.llm->requests();
        for (qsizetype i = 1; i < requests.size(); ++i)
            between.append(requests.at(i).atMs - requests.at(i - 1).atMs);
        QCOMPARE(between, waits);
    }

    void statusesMapToErrors_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("credit balance in any case")
            << Failure::outOfCredit << Kind::outOfCredit
            << QStringLiteral("Your Anthropic account is out of credit. Add credit at console.anthropic.com \u203A Billing.");
        QTest::newRow("other 400") << Failure::badRequest << Kind::api
                                   << QStringLiteral("Anthropic error 400: max_tokens: must be at most 64000");
        QTest::newRow("404 without JSON") << Failure::notFound << Kind::api << QStringLiteral("Anthropic error 404: HTTP 404");
        QTest::newRow("refused key")
            << Failure::invalidKey << Kind::invalidKey
            << QStringLiteral("Anthropic doesn't accept the Claude key. Check it in Settings \u203A Accounts.");
    }
    void statusesMapToErrors()
    {
        QFETCH(Failure, failure);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        VibeFixture f;
        f.storeKey();
        f.llm->setFailure(failure);
        try {
            f.run(f.api->send(body));
            QFAIL("no error");
        } catch (const ClaudeAPI::CallError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.description(), text);
        }
        QCOMPARE(f.llm->requests().size(), 1);
    }

    void unusableReplyBodiesAreStillReturned()
    {
        VibeFixture f;
        f.storeKey();
        f.llm->setFailure(Failure::notJson);
        QVERIFY(f.run(f.api->send(body)).startsWith("<html>"));
    }

    void checkKeyOutcomes()
    {
        VibeFixture f;
        using Outcome = ClaudeAPI::KeyCheck::Outcome;
        QCOMPARE(f.run(f.api->checkKey(QStringLiteral("sk-ant-good"))).outcome, Outcome::works);
        const WebRequest check = f.llm->requests().last();
        QCOMPARE(check.method, QByteArray("GET"));
        QCOMPARE(check.path, QStringLiteral("v1/models"));
        QCOMPARE(check.header("anthropic-version"), QByteArray("2023-06-01"));
        QVERIFY(check.header("content-type").isEmpty());
        QCOMPARE(f.run(f.api->checkKey(QStringLiteral("wrong"))),
                 (ClaudeAPI::KeyCheck{Outcome::refused, QStringLiteral("invalid x-api-key")}));
        f.llm->setFailure(Failure::unavailable);
        const int before = int(f.llm->requests().size());
        QCOMPARE(f.run(f.api->checkKey(QStringLiteral("sk-ant-good"))),
                 (ClaudeAPI::KeyCheck{Outcome::unchecked, QStringLiteral("Service unavailable")}));
        QCOMPARE(f.llm->requests().size(), before + 1); // no retry
        // A key that no header can carry is refused before anything is sent.
        QCOMPARE(f.run(f.api->checkKey(QStringLiteral("sk-ant-\u00e9\n"))).outcome, Outcome::refused);
        QCOMPARE(f.llm->requests().size(), before + 1);
    }

    void savingReplacesAndRefusesUnusableKeys()
    {
        VibeFixture f;
        f.storeKey(QStringLiteral("sk-ant-first"));
        f.storeKey(QStringLiteral("sk-ant-second"));
        QCOMPARE(f.run(f.api->storedKey()), QStringLiteral("sk-ant-second"));
        try {
            f.storeKey(QStringLiteral("sk-ant-\u2028pasted"));
            QFAIL("stored an unusable key");
        } catch (const ClaudeAPI::KeyError &error) {
            QCOMPARE(error.kind(), ClaudeAPI::KeyError::Kind::notPrintable);
        }
        QCOMPARE(f.run(f.api->storedKey()), QStringLiteral("sk-ant-second"));
        f.removeKey();
        QCOMPARE(f.run(f.api->storedKey()), std::nullopt);
    }

    void onlyLoopbackReplacesTheRealHost()
    {
        ClaudeAPI elsewhere(QUrl(QStringLiteral("https://example.com/llm/")), nullptr, nullptr);
        QCOMPARE(elsewhere.base(), ClaudeAPI::realBase());
        ClaudeAPI local(QUrl(QStringLiteral("http://127.0.0.1:9/llm/")), nullptr, nullptr);
        QCOMPARE(local.base(), QUrl(QStringLiteral("http://127.0.0.1:9/llm/")));
    }
};

QTEST_GUILESS_MAIN(TestClaudeAPI)
#include "tst_claudeapi.moc"
