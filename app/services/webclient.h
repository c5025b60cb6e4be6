#pragma once

#include "webreply.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The one way the app talks HTTP: a network manager of its own that never goes through
// a proxy, a time limit per request and a cap on the body it will read. Every client of
// a web service owns one. Nothing here logs a request address.
// Requests still waiting when the client goes end at once as cancelled (their replies
// go with the client): a caller checks that its owner still stands after every request
// before it touches anything of it.
class WebClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 30'000;
    static constexpr qint64 defaultMaxBodyBytes = 8 * 1024 * 1024;

    explicit WebClient(QObject *parent = nullptr);
    ~WebClient() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    [[nodiscard]] int timeoutMs() const { return m_timeoutMs; }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    [[nodiscard]] qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    QCoro::Task<WebReply> get(QUrl url, WebHeaders headers = {});
    QCoro::Task<WebReply> post(QUrl url, QByteArray body, WebHeaders headers = {});

    // The query part for these items with every reserved character percent-encoded in
    // keys and values, so a "+" arrives as a plus and not as a space, and "&" or "="
    // inside a value cannot start another item.
    [[nodiscard]] static QString encodedQuery(const QList<QPair<QString, QString>> &items);
    // The address with its query replaced by the encoded items.
    [[nodiscard]] static QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items);

private:
    struct Waiting;

    QCoro::Task<WebReply> send(bool isPost, QUrl url, QByteArray body, WebHeaders headers);

    QNetworkAccessManager *m_manager;
    QList<Waiting *> m_waiting; // requests suspended until their answer is complete
    bool m_closing = false;
    int m_timeoutMs = defaultTimeoutMs;
    qint64 m_maxBodyBytes = defaultMaxBodyBytes;
};
