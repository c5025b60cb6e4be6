#pragma once

#include "catalogcandidate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <optional>

// One song of the streaming catalogue, as every catalogue operation returns it.
struct CatalogSong
{
    CatalogCandidate candidate;
    std::optional<QDateTime> releaseDate; // UTC
    QStringList genres; // the catalogue's order, without the generic "Music"
    std::optional<QUrl> url;

    // From one song resource of the catalogue's web API ({"id", "attributes": {…}}).
    // The release year is the year of the release date in UTC: the catalogue's dates are
    // calendar days, which no time zone should move into another year.
    [[nodiscard]] static CatalogSong fromResource(const QJsonObject &resource);
    // The songs of a list of song resources; an entry that is not an object is skipped.
    [[nodiscard]] static QList<CatalogSong> listFrom(const QJsonArray &data);
    // Whether a catalogue ID may go into an address or a query: digits only.
    [[nodiscard]] static bool isCatalogID(const QString &id);
};
