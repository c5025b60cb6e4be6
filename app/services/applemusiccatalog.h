#pragma once

#include "catalogsong.h"
#include "track.h"
#include "tracksbyid.h"
#include "webreply.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class SecretStore;
class WebClient;

// The streaming catalogue's web API: search, songs by ID, an artist's similar artists and
// top songs, the user's library with its catalogue links, add to library and new
// playlists. Requests carry the developer token and the user's token from the Secret
// Service; without them every operation fails as not authorised. Failures reach the
// caller as CatalogError, worded by the caller.
class AppleMusicCatalog : public QObject
{
    Q_OBJECT
public:
    // Where the two tokens live in the Secret Service.
    static inline const QString keyringService = QStringLiteral("com.velstrad.Tavorin.applemusic");
    static inline const QString developerTokenAccount = QStringLiteral("developer-token");
    static inline const QString userTokenAccount = QStringLiteral("user-token");

    struct Tokens
    {
        QString developer;
        QString user;
    };

    // One artist with one page of its top songs. hop: 0 the seed's artist (further
    // rings), 1 a direct similar artist (or the seed's artist in artistTop), 2 an artist
    // reached through `via`.
    struct ArtistSongs
    {
        QString artist;
        QList<CatalogSong> songs;
        int hop = 1;
        std::optional<QString> via;
    };

    struct SeedNeighbourhood
    {
        CatalogSong seed;
        std::optional<ArtistSongs> artistTop;
        QList<ArtistSongs> similar;
    };

    // A library song that the user's catalogue library links to a catalogue song.
    struct LibraryLink
    {
        std::optional<QString> persistentID; // 16 upper-case hex digits
        QString catalogID;
        QString title;
        QString artist;
        QString album;
        std::optional<double> duration;
    };

    // `base` is the service's address (ServiceEndpoints::catalog()); the clock runs the
    // pauses between retries.
    AppleMusicCatalog(QUrl base, SecretStore *secrets, Clock *clock, QObject *parent = nullptr);

    // The process's catalogue: the service TAVORIN_WEB_BASE names (else the real one),
    // the Secret Service and the system clock; made on first use unless one was set.
    [[nodiscard]] static AppleMusicCatalog &shared();
    static void setShared(AppleMusicCatalog *catalog);

    void setStorefront(const QString &storefront) { m_storefront = storefront; }
    [[nodiscard]] QString storefront() const { return m_storefront; }
    // The tokens are read from the Secret Service once and kept; after the user changed
    // them (or to hand them over directly) set or forget them here.
    void setTokens(std::optional<Tokens> tokens) { m_tokens = std::move(tokens); m_tokensRead = m_tokens.has_value(); }
    void forgetTokens() { m_tokens.reset(); m_tokensRead = false; }
    // Requests sent and not yet answered (tests and benchmarks let time pass only when
    // none is out).
    [[nodiscard]] int requestsInFlight() const { return m_inFlight; }

    // ---- Access.
    // Whether both tokens are stored: the program may use the catalogue.
    QCoro::Task<bool> isAuthorized();
    // The same check; there is no prompt to show here. A grant lets the shared access
    // state read the subscription.
    QCoro::Task<bool> requestAuthorization();
    struct Subscription
    {
        bool canPlayCatalogContent = false;
        bool canBecomeSubscriber = false;
    };
    // The account's subscription; throws CatalogError.
    QCoro::Task<Subscription> subscription();

    // ---- Catalogue.
    // Songs for the term, in the catalogue's order; throws CatalogError.
    QCoro::Task<QList<CatalogSong>> search(QString term, int limit);
    // The songs of these IDs, 100 per request; IDs whose request fails alone are appended
    // to `failures` as "<id>: <description>". Never throws.
    QCoro::Task<QList<CatalogSong>> songs(QStringList ids, QStringList *failures);
    // One batch of at most 100 IDs; a failing batch is halved until the bad IDs stand alone.
    QCoro::Task<QList<CatalogSong>> fetchSongs(QStringList ids, QStringList *failures);
    // The seed with its artist's top songs, `limit` similar artists and a second ring of
    // up to 15; nothing when the catalogue has no such song. Throws CatalogError.
    QCoro::Task<std::optional<SeedNeighbourhood>> neighbourhood(QString seedID, int limit);
    // Page `ring` of the top songs of the seed's artist and its 10 closest similar
    // artists, then the first page of artists found through a window of 5 similar artists
    // that moves outward with the ring, skipping the artist keys in `excluding`.
    QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString seedID, int ring, QSet<QString> excluding, int limit);

    // ---- The user's library.
    // Adds the catalogue song; throws CatalogError.
    QCoro::Task<void> addToLibrary(QString catalogID);
    // Every library song with a catalogue link, page by page; `progress` gets the count
    // of songs examined after each page. Throws CatalogError.
    QCoro::Task<QList<LibraryLink>> libraryLinks(std::function<void(int)> progress = {});
    // Persistent ID -> catalogue ID for the given songs: by a link's persistent ID, else
    // by title, artist and album with lengths within 2 seconds.
    [[nodiscard]] static QHash<QString, QString> catalogIDs(const QList<LibraryLink> &links,
                                                            const TracksByID &tracks);
    // A new library playlist of these catalogue songs; its library ID, or nothing when
    // the reply names none. Throws CatalogError.
    QCoro::Task<std::optional<QString>> createPlaylist(QString name, QString description, QStringList catalogIDs);

private:
    struct Page
    {
        QJsonArray data;
        std::optional<QString> next; // the path and query of the next page
    };
    QCoro::Task<Tokens> requireTokens();
    // GET of a path below the service (with its query items); throws CatalogError.
    QCoro::Task<QJsonObject> getJson(QString path, QList<QPair<QString, QString>> query, bool user = false);
    QCoro::Task<Page> getPage(QString pathAndQuery, bool user = false);
    [[nodiscard]] static Page pageOf(const QJsonObject &object);
    // One view of an artist ("similar-artists", "top-songs"), its first page.
    QCoro::Task<Page> artistView(QString artistID, QString view);
    // The artist with its similar artists and top songs in one request.
    QCoro::Task<std::pair<Page, Page>> artistWithViews(QString artistID);
    // Page number `page` (from 0) of an artist's top songs; nothing when it cannot be reached.
    QCoro::Task<std::optional<QList<CatalogSong>>> topSongsPage(QString artistID, int page);
    // The next page's items; nothing when paging should stop (no next, a failure, empty).
    QCoro::Task<std::optional<Page>> nextPage(const Page &page, bool user = false);
    QCoro::Task<std::optional<QJsonObject>> songWithArtists(QString seedID);
    // The first `limit` similar artists, paging on from the first page while short.
    QCoro::Task<QJsonArray> directSimilar(Page first, int limit);
    [[nodiscard]] QUrl address(const QString &pathAndQuery) const;
    QCoro::Task<WebReply> send(QUrl url, std::optional<QByteArray> postBody, WebHeaders headers);
    [[nodiscard]] QString catalogPath(const QString &rest) const;

    QUrl m_base;
    QPointer<SecretStore> m_secrets;
    Clock *m_clock;
    WebClient *m_web;
    QString m_storefront = QStringLiteral("us");
    std::optional<Tokens> m_tokens;
    bool m_tokensRead = false;
    int m_inFlight = 0;
};
