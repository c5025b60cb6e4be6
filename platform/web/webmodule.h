#pragma once

#include "webanswer.h"
#include "webrequest.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One service of the web stand-in, mounted under /<prefix>/. It keeps every request it
// saw. A module offers typed switches for the failures its clients handle; they all end
// up here as an answer given instead of the real one, for the next few requests or until
// cleared.
class WebModule : public QObject
{
    Q_OBJECT
public:
    explicit WebModule(QString prefix, QObject *parent = nullptr);

    [[nodiscard]] QString prefix() const { return m_prefix; }
    [[nodiscard]] const QList<WebRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // Every answer waits this long (real time) before it is sent.
    void setReplyDelayMs(int ms) { m_replyDelayMs = ms; }
    // Removes every failure switched on.
    void clearFailure();

    // Records the request and answers it (the stand-in calls this).
    WebAnswer take(const WebRequest &request);

signals:
    void requestSeen(const WebRequest &request);

protected:
    virtual WebAnswer answer(const WebRequest &request) = 0;
    // The next `times` requests get this answer; a negative count: every request until
    // the failure is cleared.
    void failWith(WebAnswer answer, int times);

private:
    QString m_prefix;
    QList<WebRequest> m_requests;
    int m_replyDelayMs = 0;
    std::optional<WebAnswer> m_failure;
    int m_failuresLeft = 0;
};
