#pragma once

// A web stand-in with the crowd services on a real loopback socket, a virtual clock and
// the Last.fm client pointed at it, with a key in the session's keyring.

#include "../bridge/awaittask.h"
#include "artworkmodule.h"
#include "clock.h"
#include "itunesmodule.h"
#include "lastfm.h"
#include "lastfmmodule.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

struct CrowdFixture
{
    static constexpr const char *goodKey = "0123456789abcdef0123456789abcdef";

    // Songs with known names: two by one artist on one album, one alone, one with a plus.
    static QJsonObject library()
    {
        auto track = [](const char *id, const char *name, const char *artist, const char *album, const char *genre) {
            return QJsonObject{{QStringLiteral("persistentID"), QString::fromLatin1(id)},
                               {QStringLiteral("name"), QString::fromUtf8(name)},
                               {QStringLiteral("artist"), QString::fromUtf8(artist)},
                               {QStringLiteral("album"), QString::fromUtf8(album)},
                               {QStringLiteral("genre"), QString::fromUtf8(genre)},
                               {QStringLiteral("year"), 1999},
                               {QStringLiteral("duration"), 200.0},
                               {QStringLiteral("mediaKind"), QStringLiteral("kMdS")}};
        };
        return {{QStringLiteral("tracks"),
                 QJsonArray{track("00000000000000A1", "Harbour Lights", "The Night Owls", "Night Songs", "Rock"),
                            track("00000000000000A2", "Blue Hour", "The Night Owls", "Night Songs", "Rock"),
                            track("00000000000000A3", "Paper Boats", "Mara Quillon", "", "Folk"),
                            track("00000000000000A4", "Salt", "Salt + Light", "Sea", "Jazz")}}};
    }

    VirtualClock clock;
    WebLibrary webLibrary = WebLibrary::fromJson(library());
    std::unique_ptr<WebStandIn> standIn = std::make_unique<WebStandIn>(&clock);
    LastFmModule *lastfmModule = new LastFmModule(webLibrary);
    ItunesModule *itunesModule = new ItunesModule(webLibrary);
    ArtworkModule *artworkModule = new ArtworkModule;
    SecretStore secrets;
    ServiceEndpoints endpoints;
    std::unique_ptr<LastFm> lastfm;

    CrowdFixture()
    {
        // Test programs run side by side on one keyring: each keeps its key under its own name.
        qputenv(SecretStore::suffixVariable, QByteArray("-crowdtests-") + QByteArray::number(QCoreApplication::applicationPid()));
        standIn->addModule(lastfmModule);
        standIn->addModule(itunesModule);
        standIn->addModule(artworkModule);
        if (standIn->listen() == 0)
            qFatal("the web stand-in cannot listen");
        endpoints = ServiceEndpoints::forStandIn(standIn->baseUrl());
        lastfm = std::make_unique<LastFm>(endpoints.lastfm(), &secrets, &clock);
    }

    void storeKey(const QString &key = QString::fromLatin1(goodKey)) { awaitTask(lastfm->saveKey(key)); }
    void removeKey() { awaitTask(lastfm->removeKey()); }

    const WebSong &song(int index) const { return webLibrary.songs.at(index); }
};
