#include "../bridge/awaittask.h"
#include "serviceendpoints.h"
#include "webclient.h"
#include "webstandin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Answers every request with what it understood of the query, or with a body of a given size.
class EchoModule : public WebModule
{
    Q_OBJECT
public:
    // The name is also the first part of the path and is cut off before answer() sees it: a
    // request for echo/2.0/ arrives with the path "2.0/".
    EchoModule() : WebModule(QStringLiteral("echo")) { }
    // Negative means echo the query as JSON. From 0 up it is the size of the body to send, so 0
    // gives an empty body and not the echo.
    qsizetype bodyBytes = -1;
    // Every request on a path starting with "hop" is sent on to this address with this status.
    QUrl redirectTo;
    int redirectStatus = 307;
    // These answers come before answer() is asked; after the given number of requests the module
    // echoes again.
    void failNextWith(int status, int times) { failWith(WebAnswer::notJson(status), times); }

protected:
    WebAnswer answer(const WebRequest &request) override
    {
        // Needs both a path starting with "hop" and a valid address. The tests redirect to
        // "landed", which does not match, so a redirect back to this same module ends after one
        // step.
        if (request.path.startsWith(u"hop") && redirectTo.isValid()) {
            WebAnswer moved = WebAnswer::empty(redirectStatus);
            moved.headers.append({"Location", redirectTo.toEncoded()});
            return moved;
        }
        if (bodyBytes >= 0)
            return WebAnswer::bytes(QByteArray(bodyBytes, 'x'), "application/octet-stream");
        QJsonObject object{{QStringLiteral("q"), request.queryValue(QStringLiteral("q"))},
                           {QStringLiteral("path"), request.path}};
        return WebAnswer::json(QJsonDocument(object));
    }
};
} // namespace

class TestWebClient : public QObject
{
    Q_OBJECT
private:
    // Null after a test has deleted the server early, so that cleanup() does not delete it a
    // second time.
    WebStandIn *m_standIn = nullptr;
    EchoModule *m_echo = nullptr;

    // The path is resolved as a relative address, so it is given without a leading slash.
    QUrl echoUrl(const QString &path = QStringLiteral("echo/")) const { return m_standIn->baseUrl().resolved(QUrl(path)); }

private slots:
    void init()
    {
        m_standIn = new WebStandIn;
        m_echo = new EchoModule;
        m_standIn->addModule(m_echo);
        // A port of 0 means listening failed. Qt Test then skips the test function, which could
        // not reach the server anyway.
        QVERIFY(m_standIn->listen() != 0);
    }
    void cleanup() { delete m_standIn; }

    void queryValuesArriveAsSent_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("a plus stays a plus") << QStringLiteral("AC+DC");
        QTest::newRow("ampersand and equals stay in the value") << QStringLiteral("Simon & Garfunkel=1");
        QTest::newRow("spaces, slash, hash and question mark") << QStringLiteral("a b/c#d?e");
        QTest::newRow("percent and non-latin text") << QStringLiteral("100% Björk ビョーク");
    }
    void queryValuesArriveAsSent()
    {
        QFETCH(QString, value);
        WebClient client;
        // withQuery() gets the plain value and does the escaping. A bare hash in "a b/c#d?e" would
        // start the fragment and cut the value off at "a b/c".
        const QUrl url = WebClient::withQuery(echoUrl(QStringLiteral("echo/2.0/")), {{QStringLiteral("q"), value}});
        const WebReply reply = awaitTask(client.get(url));
        QVERIFY(reply.isSuccess());
        const QJsonObject echoed = QJsonDocument::fromJson(reply.body).object();
        QCOMPARE(echoed.value(QLatin1String("q")).toString(), value);
        QCOMPARE(echoed.value(QLatin1String("path")).toString(), QStringLiteral("2.0/"));
        // Many servers read a bare plus in a query as a space. The echoed value alone would not
        // show that the plus was escaped, so the bytes sent are checked too.
        if (value.contains(u'+'))
            QVERIFY(m_echo->requests().last().rawQuery.contains("%2B"));
    }

    void requestsAreRecordedWithTheirHeaders()
    {
        WebClient client;
        const WebReply reply = awaitTask(client.get(echoUrl(), {{"User-Agent", "Tavorin-Test/1"}}));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        // Counted since init(), so a request sent twice would show as 2.
        QCOMPARE(m_echo->requests().size(), 1);
        // Sent as User-Agent and asked for in lower case: the spelling of the name must not
        // matter.
        QCOMPARE(m_echo->requests().first().header("user-agent"), QByteArray("Tavorin-Test/1"));
        QCOMPARE(m_echo->requests().first().method, QByteArray("GET"));
    }

    void failuresAnswerTheNextRequestsThenStop()
    {
        WebClient client;
        // Three requests get 429, 429 and 200. The middle one shows that an error status still
        // counts as an answer, though not as a success.
        m_echo->failNextWith(429, 2);
        QCOMPARE(awaitTask(client.get(echoUrl())).status, 429);
        const WebReply second = awaitTask(client.get(echoUrl()));
        QVERIFY(second.hasAnswer() && !second.isSuccess());
        QCOMPARE(awaitTask(client.get(echoUrl())).status, 200);
    }

    void anUnknownModuleIsNotFound()
    {
        WebClient client;
        QCOMPARE(awaitTask(client.get(echoUrl(QStringLiteral("nothing/here")))).status, 404);
    }

    // Whatever goes wrong, the text a person may see holds neither the address nor the key in it.
    // Only the slow answer meets the client's time limit: the others have a limit no busy
    // machine reaches, so that their own failure is what is judged, never a race with it.
    void errorsNeverNameTheAddress_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("nobody listening") << QStringLiteral("closed") << int(WebReply::ErrorKind::connection) << 120'000;
        // The client gives up after 300 ms while the answer is held back for 3000 ms.
        QTest::newRow("slow answer") << QStringLiteral("slow") << int(WebReply::ErrorKind::timeout) << 300;
        QTest::newRow("body over the cap") << QStringLiteral("large") << int(WebReply::ErrorKind::tooLarge) << 120'000;
    }
    void errorsNeverNameTheAddress()
    {
        QFETCH(QString, failure);
        QFETCH(int, kind);
        QFETCH(int, timeoutMs);
        WebClient client;
        client.setTimeoutMs(timeoutMs);
        // The cap is 65536 bytes; the "large" row sends 1048576, sixteen times as much.
        client.setMaxBodyBytes(64 * 1024);
        QUrl url = WebClient::withQuery(echoUrl(), {{QStringLiteral("api_key"), QStringLiteral("secretkey0123")}});
        if (failure == u"closed") {
            delete m_standIn; // the port is free again and nobody answers
            m_standIn = nullptr;
        } else if (failure == u"slow") {
            m_echo->setReplyDelayMs(3000);
        } else {
            m_echo->bodyBytes = 1024 * 1024;
        }
        const WebReply reply = awaitTask(client.get(url));
        QCOMPARE(int(reply.error), kind);
        QVERIFY(!reply.isSuccess());
        QVERIFY(!reply.errorText.isEmpty());
        // Host, key and path are looked for one by one, since a text could quote just a part of
        // the address.
        QVERIFY(!reply.errorText.contains(u"127.0.0.1"));
        QVERIFY(!reply.errorText.contains(u"secretkey0123"));
        QVERIFY(!reply.errorText.contains(u"echo"));
    }

    // A redirect takes a secret header only back to the host it was meant for; another
    // origin never sees it, whatever the status, and the request fails instead.
    void secretsNeverFollowARedirectElsewhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("target"); // "other": another origin, "same": this one
        QTest::addColumn<bool>("followed");
        const QList<QByteArray> secrets{"x-api-key", "Authorization", "Music-User-Token"};
        // Five statuses with three headers make fifteen refused rows; the single rows after them
        // cover another host and the redirects that are followed.
        for (const int status : {301, 302, 303, 307, 308}) {
            for (const QByteArray &header : secrets) {
                QTest::addRow("%d %s to another port", status, header.constData())
                    << status << header << QStringLiteral("other") << false;
            }
        }
        QTest::newRow("307 with a key to another host name")
            << 307 << QByteArray("x-api-key") << QStringLiteral("otherhost") << false;
        QTest::newRow("307 with a key within the same origin") << 307 << QByteArray("x-api-key") << QStringLiteral("same") << true;
        QTest::newRow("302 with a token within the same origin")
            << 302 << QByteArray("Authorization") << QStringLiteral("same") << true;
        // Shows that the header causes the refusal: without a secret the same redirect is
        // followed.
        QTest::newRow("307 without a secret to another port") << 307 << QByteArray("User-Agent") << QStringLiteral("other") << true;
    }
    void secretsNeverFollowARedirectElsewhere()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // A second server on a port of its own, and a different port is enough to make another
        // origin.
        WebStandIn other;
        auto *elsewhere = new EchoModule;
        other.addModule(elsewhere);
        QVERIFY(other.listen() != 0);
        QUrl to = target == u"same" ? echoUrl(QStringLiteral("echo/landed")) : other.baseUrl().resolved(QUrl(QStringLiteral("echo/landed")));
        // Nothing needs to listen on this address, as the redirect has to be refused before any
        // connection is made.
        if (target == u"otherhost")
            to.setHost(QStringLiteral("127.0.0.2"));
        m_echo->redirectTo = to;
        m_echo->redirectStatus = status;
        WebClient client;
        client.setTimeoutMs(3000);
        const WebReply reply = awaitTask(client.get(echoUrl(QStringLiteral("echo/hop")), {{header, "secret-0123"}}));
        if (followed) {
            QVERIFY(reply.isSuccess());
            // With "same", the module has recorded the hop first and the landing after it, so the
            // landing is the last request.
            const QList<WebRequest> &seen = target == u"same" ? m_echo->requests() : elsewhere->requests();
            QCOMPARE(seen.last().path, QStringLiteral("landed"));
            QCOMPARE(seen.last().header(header.toLower()), QByteArray("secret-0123"));
            return;
        }
        // The other server must not be contacted at all; a request without the secret would fail
        // here too.
        QVERIFY(elsewhere->requests().isEmpty());
        QVERIFY(!reply.isSuccess());
        QCOMPARE(reply.error, WebReply::ErrorKind::redirectRefused);
        QVERIFY(!reply.errorText.isEmpty());
        QVERIFY(!reply.errorText.contains(u"127.0.0"));
    }

    void aBodyUpToTheCapIsRead()
    {
        WebClient client;
        client.setMaxBodyBytes(64 * 1024);
        // Exactly the cap, 65536 bytes, still has to be read whole.
        m_echo->bodyBytes = 64 * 1024;
        const WebReply reply = awaitTask(client.get(echoUrl()));
        QVERIFY(reply.isSuccess());
        QCOMPARE(reply.body.size(), 64 * 1024);
    }

    void standInBasesAreTakenOnlyOnLoopback_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("taken");
        QTest::newRow("127.0.0.1") << QStringLiteral("http://127.0.0.1:8080/") << true;
        QTest::newRow("127.1.2.3") << QStringLiteral("http://127.1.2.3:8080") << true;
        QTest::newRow("localhost") << QStringLiteral("http://LOCALHOST:9/") << true;
        QTest::newRow("::1") << QStringLiteral("http://[::1]:9/") << true;
        QTest::newRow("LAN address") << QStringLiteral("http://192.168.1.5:8080/") << false;
        // The host has to match as a whole; comparing only its start would let this name and the
        // next one through.
        QTest::newRow("a name that starts like localhost") << QStringLiteral("http://localhost.evil.example/") << false;
        QTest::newRow("127 inside a name") << QStringLiteral("http://127.0.0.1.example.com/") << false;
        QTest::newRow("not http") << QStringLiteral("file:///tmp/x") << false;
        QTest::newRow("garbage") << QStringLiteral("::not a url::") << false;
    }
    void standInBasesAreTakenOnlyOnLoopback()
    {
        QFETCH(QString, base);
        QFETCH(bool, taken);
        // Has to be set up before the call that warns. Qt Test fails the test if the message does
        // not come, so this also checks that a refusal is reported.
        if (!taken)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not on this computer")));
        const ServiceEndpoints endpoints = ServiceEndpoints::forStandIn(QUrl(base));
        QCOMPARE(endpoints.isStandIn(), taken);
        if (taken) {
            QCOMPARE(endpoints.lastfm().path(), QStringLiteral("/lastfm/"));
            QCOMPARE(endpoints.itunes().path(), QStringLiteral("/itunes/"));
            // QUrl lowers the case of a host, so LOCALHOST is compared as localhost on both sides.
            QCOMPARE(endpoints.lastfm().host(), QUrl(base).host());
        } else {
            // A refused base leaves the same address as a default-built ServiceEndpoints.
            QCOMPARE(endpoints.lastfm(), ServiceEndpoints().lastfm());
            QCOMPARE(endpoints.lastfm().scheme(), QStringLiteral("https"));
        }
    }
};

QTEST_GUILESS_MAIN(TestWebClient)
#include "tst_webclient.moc"
