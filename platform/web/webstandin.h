#pragma once

#include "webmodule.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QUrl>

class Clock;

// The local web server that stands in for the web services in tests and the demo: one
// HTTP server on the loopback interface, a module per service under its own path
// (/lastfm/, /itunes/, /artwork/, …). It never listens on another interface.
class WebStandIn : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // The clock stamps the requests the modules record (the system clock when none).
    explicit WebStandIn(Clock *clock = nullptr, QObject *parent = nullptr);

    // Takes the module over; its prefix must be new.
    void addModule(WebModule *module);
    [[nodiscard]] WebModule *module(const QString &prefix) const;
    template<typename T>
    [[nodiscard]] T *module() const
    {
        for (WebModule *m : m_modules) {
            if (auto *typed = qobject_cast<T *>(m))
                return typed;
        }
        return nullptr;
    }

    // Listens on 127.0.0.1 (port 0: a free port); the port, or 0 when it failed.
    quint16 listen(quint16 port = 0);
    // http://127.0.0.1:<port>
    [[nodiscard]] QUrl baseUrl() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Clock *m_clock;
    QList<WebModule *> m_modules;
    quint16 m_port = 0;
};
