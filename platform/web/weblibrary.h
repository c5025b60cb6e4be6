#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <expected>

// The songs of the Music stand-in's library as the web stand-in's modules see them: the
// crowd, catalogue and other data they serve is derived from these with a fixed seed, so
// the demo's songs are known to the services and the same library always gives the same
// answers.
struct WebSong
{
    QString persistentID;
    QString name;
    QString artist;
    QString albumArtist;
    QString album;
    QString genre;
    int year = 0;
    double duration = 0.0; // seconds
};

struct WebLibrary
{
    QJsonObject json; // the whole library file
    QList<WebSong> songs; // its songs (media kind "kMdS")

    [[nodiscard]] static WebLibrary fromJson(const QJsonObject &json);
    // The library file; the stand-in's demo library when the path is empty. The error
    // text says why a file cannot be used.
    [[nodiscard]] static std::expected<WebLibrary, QString> load(const QString &path);

    // A number from the text and a salt that is the same on every run and machine.
    [[nodiscard]] static quint64 seeded(const QString &text, quint64 salt);
};
