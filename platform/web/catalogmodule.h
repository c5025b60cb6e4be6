#pragma once

#include "catalogdata.h"
#include "webmodule.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <memory>

class Clock;

// The streaming catalogue's web API under /catalog/: search, songs by ID, songs with
// their artists, artists with their similar artists and top songs (paged ten at a time,
// with "next" as the real service pages), the user's library with its catalogue links,
// add to library and new playlists, and the account's storefront (403 without a
// subscription). Every request needs "Authorization: Bearer <developer token>"; the
// user's requests also "Music-User-Token".
//
// The cloud's delay: a song added or a playlist made reaches the player only after a
// while. The module hands the arrival (cloudarrival.h of the Music stand-in) to its
// delivery after the delay, by default over the session bus to the Music stand-in.
class CatalogModule : public WebModule
{
    Q_OBJECT
public:
    static constexpr int pageSize = 10; // similar artists and top songs per page
    static constexpr int defaultCloudDelayMs = 8000;

    CatalogModule(const WebLibrary &library, Clock *clock, QObject *parent = nullptr);

    [[nodiscard]] const CatalogData &data() const { return *m_data; }

    // Tokens the service accepts; by default any that are not empty.
    void setAcceptedTokens(const QString &developer, const QString &user);
    void setSubscribed(bool subscribed) { m_subscribed = subscribed; }

    // Failures the clients handle.
    // A songs request that names one of these IDs is refused as a whole (400).
    void refuseSongIDs(const QSet<QString> &ids) { m_refusedIDs = ids; }
    // The next `times` requests of this kind fail with a server error (500); kinds:
    // "search", "songs", "song", "similar-artists", "top-songs", "library", "add",
    // "playlist". A negative count: until cleared.
    void failNext(const QString &kind, int times);
    // An artist's view fails (500) every time: "similar-artists" or "top-songs".
    void failArtistView(const QString &artistID, const QString &view) { m_failingViews.insert(artistID + u'/' + view); }
    // The next `times` requests of any kind get this status.
    void failAll(int status, int times);
    void clearFailures();

    // The cloud: how long an arrival takes (on the stand-in's clock) and who receives it.
    void setCloudDelayMs(int ms) { m_cloudDelayMs = ms; }
    void setCloudDelivery(std::function<void(const QJsonObject &)> deliver) { m_deliver = std::move(deliver); }
    // The default delivery: ArrivedFromCloud of the Music stand-in on the session bus.
    [[nodiscard]] static std::function<void(const QJsonObject &)> sessionBusDelivery();

protected:
    WebAnswer answer(const WebRequest &request) override;
    // A song's preview clip ("<song id>.m4a").
    [[nodiscard]] WebAnswer answerPreview(const QString &file);

private:
    [[nodiscard]] WebAnswer answerCatalog(const QString &storefront, const QStringList &parts, const WebRequest &request);
    [[nodiscard]] WebAnswer answerLibrary(const QStringList &parts, const WebRequest &request);
    [[nodiscard]] bool failing(const QString &kind);
    [[nodiscard]] QJsonObject artistResource(const CatalogData::Artist &artist, const QString &storefront) const;
    [[nodiscard]] QJsonObject viewPage(const CatalogData::Artist &artist, const QString &view, int offset,
                                       const QString &storefront) const;
    QCoro::Task<> deliverLater(QJsonObject arrival);
    [[nodiscard]] QJsonObject arrivalSong(const CatalogData::Song &song) const;

    std::unique_ptr<CatalogData> m_data;
    Clock *m_clock;
    QString m_developerToken;
    QString m_userToken;
    bool m_subscribed = true;
    QSet<QString> m_refusedIDs;
    QSet<QString> m_failingViews;
    QHash<QString, int> m_failNext;
    int m_playlists = 0;
    int m_cloudDelayMs = defaultCloudDelayMs;
    std::function<void(const QJsonObject &)> m_deliver;
};
