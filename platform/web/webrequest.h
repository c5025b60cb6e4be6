#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// One request as a module of the web stand-in saw it, kept so tests can check spacing,
// headers and what was asked.
struct WebRequest
{
    qint64 atMs = 0; // the stand-in's clock when it arrived
    QByteArray method; // "GET", "POST", …
    QString path; // below the module's prefix, without a leading slash
    QByteArray rawQuery; // the query exactly as sent (still percent-encoded)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // A query value decoded the way web services decode forms: "+" is a space and
    // "%2B" a plus. Empty when absent.
    [[nodiscard]] QString queryValue(const QString &key) const;
    [[nodiscard]] bool hasQueryItem(const QString &key) const;
    // The first header of that name (case-insensitive); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};
