#pragma once

// A preview clip server of a test's own on the loopback interface, failing as each path says.

#include "previewclip.h"

#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Clips served by the test's own server on the loopback interface, each failing as its
// path says: a status, an answer that never comes, a body that is not sound, a body cut
// short, a clip that takes 20 s to arrive.
class FaultyClips : public QObject
{
public:
    FaultyClips()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        const QByteArray path = request.split(' ').value(1);
        const QByteArray clip = PreviewClip::clip().data;
        const auto answer = [socket](const QByteArray &status, const QByteArray &type, const QByteArray &body,
                                     qsizetype announced = -1) {
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                          + QByteArray::number(announced < 0 ? body.size() : announced)
                          + "\r\nConnection: close\r\n\r\n" + body);
        };
        const QByteArray page = "<html><body><h1>Not here</h1></body></html>";
        if (path == "/404")
            answer("404 Not Found", "text/html", page);
        else if (path == "/500")
            answer("500 Internal Server Error", "text/html", page);
        else if (path == "/junk") {
            QByteArray junk(40000, '\0');
            for (qsizetype at = 0; at < junk.size(); ++at)
                junk[at] = char((at * 7919 + 13) % 251);
            answer("200 OK", "audio/mp4", junk);
        } else if (path == "/empty")
            answer("200 OK", "audio/mp4", {});
        else if (path == "/page")
            answer("200 OK", "text/html", page);
        else if (path == "/truncated") {
            answer("200 OK", "audio/mp4", clip.left(clip.size() / 2), clip.size());
            socket->flush();
            socket->disconnectFromHost();
        } else if (path == "/slow") {
            // The clip in twenty pieces, one a second.
            answer("200 OK", "audio/mp4", {}, clip.size());
            auto *timer = new QTimer(socket);
            timer->setInterval(1000);
            connect(timer, &QTimer::timeout, socket, [socket, timer, clip] {
                const int piece = timer->property("piece").toInt();
                const qsizetype size = clip.size() / 20 + 1;
                socket->write(clip.mid(piece * size, size));
                timer->setProperty("piece", piece + 1);
                if ((piece + 1) * size >= clip.size())
                    timer->stop();
            });
            timer->start();
        }
        // "/never": the request is taken and nothing is answered.
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// A loopback port where nothing listens.
inline quint16 refusingPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

