#pragma once

// The web stand-in with the catalogue module on a real loopback socket and the
// catalogue client pointed at it. The client's pauses run on a virtual clock; the
// stand-in's clock (request times, the cloud's delay) is another one the test moves.

#include "../bridge/awaittask.h"
#include "applemusiccatalog.h"
#include "catalogmodule.h"
#include "clock.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

struct CatalogFixture
{
    static QJsonObject track(const QString &id, const QString &name, const QString &artist, const QString &album,
                             double duration = 200.0, int year = 1999)
    {
        return {{QStringLiteral("persistentID"), id},   {QStringLiteral("name"), name},
                {QStringLiteral("artist"), artist},     {QStringLiteral("album"), album},
                {QStringLiteral("genre"), QStringLiteral("Rock")}, {QStringLiteral("year"), year},
                {QStringLiteral("duration"), duration}, {QStringLiteral("mediaKind"), QStringLiteral("kMdS")}};
    }

    // Songs with known names; the persistent IDs are 16 hex digits.
    static QJsonObject library(int extra = 0)
    {
        QJsonArray tracks{track(QStringLiteral("00000000000000A1"), QStringLiteral("Harbour Lights"),
                                QStringLiteral("The Night Owls"), QStringLiteral("Night Songs")),
                          track(QStringLiteral("00000000000000A2"), QStringLiteral("Blue Hour"),
                                QStringLiteral("The Night Owls"), QStringLiteral("Night Songs")),
                          track(QStringLiteral("00000000000000A3"), QStringLiteral("Paper Boats"),
                                QStringLiteral("Mara Quillon"), QString()),
                          track(QStringLiteral("00000000000000A4"), QStringLiteral("Salt"),
                                QStringLiteral("Salt + Light"), QStringLiteral("Sea"))};
        for (int i = 0; i < extra; ++i)
            tracks.append(track(QStringLiteral("%1").arg(0xB000 + i, 16, 16, QLatin1Char('0')).toUpper(),
                                QStringLiteral("Song %1").arg(i), QStringLiteral("Band %1").arg(i % 40),
                                QStringLiteral("Album %1").arg(i % 90), 150.0 + i % 120, 1960 + i % 60));
        return {{QStringLiteral("tracks"), tracks}};
    }

    explicit CatalogFixture(const QJsonObject &lib = library())
        : webLibrary(WebLibrary::fromJson(lib))
    {
        module = new CatalogModule(webLibrary, &cloudClock);
        standIn->addModule(module);
        if (standIn->listen() == 0)
            qFatal("the web stand-in cannot listen");
        catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(standIn->baseUrl()).catalog(),
                                                      nullptr, &clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{QStringLiteral("developer"), QStringLiteral("user")});
    }

    template<class T>
    T run(QCoro::Task<T> task)
    {
        return awaitTask(std::move(task), clock);
    }

    // The requests of one kind of path the module saw, in order.
    [[nodiscard]] QList<WebRequest> requests(const QString &pathPart) const
    {
        QList<WebRequest> seen;
        for (const WebRequest &request : module->requests()) {
            if (request.path.contains(pathPart))
                seen.append(request);
        }
        return seen;
    }

    // The catalogue twin of a library song.
    [[nodiscard]] QString twin(const QString &persistentID) const { return module->data().twinOf(persistentID); }

    VirtualClock clock;
    VirtualClock cloudClock;
    WebLibrary webLibrary;
    std::unique_ptr<WebStandIn> standIn = std::make_unique<WebStandIn>(&clock);
    CatalogModule *module = nullptr;
    std::unique_ptr<AppleMusicCatalog> catalog;
};
