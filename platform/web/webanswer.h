#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>

// What a module of the web stand-in answers to one request.
struct WebAnswer
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // real time before the answer is sent: a slow service
    bool dropConnection = false; // the connection is closed instead of answered

    [[nodiscard]] static WebAnswer json(const QJsonDocument &document, int status = 200);
    [[nodiscard]] static WebAnswer bytes(QByteArray body, QByteArray contentType, int status = 200);
    // A body that is not JSON although the service should send JSON.
    [[nodiscard]] static WebAnswer notJson(int status = 200);
    [[nodiscard]] static WebAnswer empty(int status);
};
