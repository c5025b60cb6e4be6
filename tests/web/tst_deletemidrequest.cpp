#include "applecatalog.h"
#include "applemusiccatalog.h"
#include "clock.h"
#include "musicbrainz.h"
#include "webclient.h"
#include "webstandin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

// A client or a service deleted while its requests wait (its owner torn down mid-request):
// the requests end at once, as cancelled, and nothing of the deleted object is touched
// after the wait. Run under the sanitizers, a touch of freed memory or a coroutine frame
// left suspended (a leak) fails the program.

namespace {
// Answers after ten minutes: every request waits for as long as a test needs.
class SlowModule : public WebModule
{
    Q_OBJECT
public:
    SlowModule() : WebModule(QStringLiteral("slow")) { setReplyDelayMs(600'000); }

protected:
    WebAnswer answer(const WebRequest &) override { return WebAnswer::json(QJsonDocument(QJsonObject())); }
};
} // namespace

class TestDeleteMidRequest : public QObject
{
    Q_OBJECT
private:
    WebStandIn *m_standIn = nullptr;
    SlowModule *m_slow = nullptr;

    [[nodiscard]] QUrl slowUrl(const QString &path = {}) const
    {
        return m_standIn->baseUrl().resolved(QUrl(QStringLiteral("slow/") + path));
    }

private slots:
    void init()
    {
        m_standIn = new WebStandIn;
        m_slow = new SlowModule;
        m_standIn->addModule(m_slow);
        QVERIFY(m_standIn->listen() != 0);
    }
    void cleanup() { delete m_standIn; }

    // The manager deletes its replies with the client, and a deleted reply never finishes:
    // the client ends every request still waiting, as cancelled, when it goes.
    void deletingTheClientEndsItsWaitingRequests()
    {
        QSignalSpy seen(m_slow, &WebModule::requestSeen);
        auto *client = new WebClient;
        QList<WebReply::ErrorKind> ends;
        const auto request = [&](QUrl url) -> QCoro::Task<> {
            const WebReply reply = co_await client->get(url);
            ends.append(reply.error);
        };
        request(slowUrl(QStringLiteral("a")));
        request(slowUrl(QStringLiteral("b")));
        QTRY_COMPARE(seen.count(), 2);
        QVERIFY(ends.isEmpty());
        delete client;
        QCOMPARE(ends, (QList<WebReply::ErrorKind>{WebReply::ErrorKind::cancelled, WebReply::ErrorKind::cancelled}));
    }

    // A service deleted mid-request ends the call with an error at once; past the wait it
    // touches nothing of itself.
    void deletingAServiceMidRequestEndsItsCall_data()
    {
        QTest::addColumn<QString>("service");
        QTest::newRow("iTunes search") << QStringLiteral("itunes");
        QTest::newRow("Apple Music catalogue") << QStringLiteral("catalog");
        QTest::newRow("MusicBrainz") << QStringLiteral("musicbrainz");
    }
    void deletingAServiceMidRequestEndsItsCall()
    {
        QFETCH(QString, service);
        QSignalSpy seen(m_slow, &WebModule::requestSeen);
        VirtualClock clock;
        QObject *owner = nullptr;
        std::function<QCoro::Task<>()> call;
        if (service == u"itunes") {
            auto *catalog = new AppleCatalog(slowUrl(), &clock);
            owner = catalog;
            call = [catalog]() -> QCoro::Task<> {
                co_await catalog->songGenre(QStringLiteral("Song"), QStringLiteral("Artist"));
            };
        } else if (service == u"catalog") {
            auto *catalog = new AppleMusicCatalog(slowUrl(), nullptr, &clock);
            catalog->setTokens(AppleMusicCatalog::Tokens{QStringLiteral("developer"), QStringLiteral("user")});
            owner = catalog;
            call = [catalog]() -> QCoro::Task<> {
                // Named first: GCC 12 mishandles a braced list inside a co_await.
                const QStringList ids{QStringLiteral("101"), QStringLiteral("102")};
                co_await catalog->songs(ids, nullptr);
            };
        } else {
            auto *client = new MusicBrainz(slowUrl(), &clock);
            owner = client;
            call = [client]() -> QCoro::Task<> { co_await client->lookUp(QStringLiteral("Song"), QStringLiteral("Artist")); };
        }
        std::optional<QString> failure;
        const auto run = [&]() -> QCoro::Task<> {
            try {
                co_await call();
                failure = QString();
            } catch (const Error &error) {
                failure = error.description();
            }
        };
        run();
        QTRY_COMPARE(seen.count(), 1);
        QVERIFY(!failure);
        delete owner;
        QVERIFY2(failure, "the call still waits after its service went");
        QVERIFY2(!failure->isEmpty(), "the call ended as if it had an answer");
        QCOMPARE(clock.sleeperCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDeleteMidRequest)
#include "tst_deletemidrequest.moc"
