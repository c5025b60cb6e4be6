#pragma once

#include "webclient.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class Clock;
class SecretStore;

// The one client of the Last.fm web service: track numbers, tags and similar tracks of a
// song, an artist's top plays and tags, and the key in the keyring that every request
// carries. Requests made one after another are sent at least 0.25 s apart; Last.fm's rate
// limit (error 29) is waited out a bounded number of times. The key travels in the
// request address, so no address is ever logged or put into an error text.
class LastFm : public QObject
{
    Q_OBJECT
public:
    // Lowercased tag name -> Last.fm's count.
    using TagMap = QMap<QString, qint64>;

    struct TrackNumbers
    {
        qint64 listeners = 0;
        qint64 playcount = 0;
        friend bool operator==(const TrackNumbers &, const TrackNumbers &) = default;
    };

    struct SimilarTrack
    {
        QString artist;
        QString title;
        double match = 0.0;
        qint64 playcount = 0;
        friend bool operator==(const SimilarTrack &, const SimilarTrack &) = default;
    };

    // What is kept of an artist: the playcount of its most played track and its top tags.
    struct ArtistInfo
    {
        qint64 topPlays = 0;
        TagMap tags;
        friend bool operator==(const ArtistInfo &, const ArtistInfo &) = default;
        [[nodiscard]] QJsonObject toJson() const;
        // Both members are required.
        [[nodiscard]] static std::optional<ArtistInfo> fromJson(const QJsonValue &value);
    };

    // The outcome of checking a key with Last.fm.
    struct KeyCheck
    {
        enum class Kind { accepted, rejected, unchecked };
        Kind kind = Kind::accepted;
        QString message;
        friend bool operator==(const KeyCheck &, const KeyCheck &) = default;
    };

    static constexpr qint64 spacingMs = 250;
    static constexpr qint64 rateLimitPauseMs = 10'000;
    // Rate-limit answers waited out in a row before the call gives up and reports it.
    static constexpr int rateLimitRepeats = 6;
    static constexpr int maxTags = 30;

    static constexpr const char *keyringService = "com.velstrad.Tavorin.lastfm";
    static constexpr const char *keyringAccount = "api-key";

    // endpoint: the web service's address (…/2.0/). The clock paces the requests.
    LastFm(QUrl endpoint, SecretStore *secrets, Clock *clock, QObject *parent = nullptr);

    [[nodiscard]] WebClient &web() { return *m_web; }

    // One request: the answer object; nothing for error 6 or an answer that is not an
    // object. Throws LastFmError (no key, Last.fm's other errors, the rate limit past its
    // bound) and WebError (transport, a body that is not JSON).
    QCoro::Task<std::optional<QJsonObject>> call(QString method, QList<QPair<QString, QString>> params);

    QCoro::Task<std::optional<TrackNumbers>> trackInfo(QString artist, QString title);
    QCoro::Task<QList<SimilarTrack>> similarTracks(QString artist, QString title, int limit);
    QCoro::Task<TagMap> trackTags(QString artist, QString title);
    QCoro::Task<std::optional<ArtistInfo>> artistInfo(QString artist);
    // The next call reads the keyring again.
    void forgetKey() { m_key.reset(); }

    // The key in the keyring, or nothing.
    QCoro::Task<std::optional<QString>> storedKey();
    // Stores the key, replacing the old one in place: a failed save leaves the old key.
    // Throws KeychainError.
    QCoro::Task<> saveKey(QString key);
    QCoro::Task<> removeKey();
    // Asks Last.fm whether it takes the key; never throws.
    QCoro::Task<KeyCheck> checkKey(QString key);

    // The song's page on the Last.fm web site; nothing for an empty name or a name that
    // cannot be encoded.
    [[nodiscard]] static std::optional<QUrl> songURL(const QString &artist, const QString &title);
    [[nodiscard]] static QUrl homeURL();

    // Answer numbers: text holding a decimal integer; an integer or such text; any number
    // or text holding a decimal number. Everything else is 0, and so is a negative count.
    [[nodiscard]] static qint64 integerFromText(const QJsonValue &value);
    [[nodiscard]] static qint64 integerOrText(const QJsonValue &value);
    [[nodiscard]] static double decimalOrText(const QJsonValue &value);
    // The first 30 entries of "toptags"/"tag", lowercased, the larger count winning.
    [[nodiscard]] static TagMap tagList(const QJsonObject &answer);

signals:
    // A save succeeded (true) or the key was removed (false).
    void keyChanged(bool stored);

private:
    QUrl m_endpoint;
    QPointer<SecretStore> m_secrets;
    Clock *m_clock;
    WebClient *m_web; // a child: it goes after this object, ending its requests as cancelled
    std::optional<qint64> m_lastCall;
    std::optional<QString> m_key;
};
