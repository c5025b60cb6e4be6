#pragma once

#include "webclient.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <optional>

class Clock;

// The client of the public iTunes Search service (no account, no key): an album's or a
// song's genre, a song's catalogue details and its catalogue link. Requests made one
// after another start at least 3.2 s apart; a 403 or 429 is waited out (30 s) a bounded
// number of times and then reported.
class AppleCatalog : public QObject
{
    Q_OBJECT
public:
    struct SongDetails
    {
        std::optional<QUrl> link;
        std::optional<QUrl> artwork;
        std::optional<int> year;
        std::optional<QString> genre;
        friend bool operator==(const SongDetails &, const SongDetails &) = default;
    };
    // A genre and the name as the service spells it.
    using Genre = QPair<QString, QString>;

    static constexpr qint64 spacingMs = 3200;
    static constexpr qint64 throttlePauseMs = 30'000;
    static constexpr int throttleRepeats = 4;
    static constexpr const char *country = "za";

    // endpoint: the service's address; requests go to <endpoint>search.
    AppleCatalog(QUrl endpoint, Clock *clock, QObject *parent = nullptr);

    [[nodiscard]] WebClient &web() { return *m_web; }

    // The results in the service's order. Throws WebError.
    QCoro::Task<QList<QJsonObject>> search(QString term, QString entity);
    QCoro::Task<std::optional<Genre>> albumGenre(QString album, QString artist);
    QCoro::Task<std::optional<Genre>> songGenre(QString title, QString artist);
    QCoro::Task<std::optional<SongDetails>> songDetails(QString title, QString artist);
    QCoro::Task<std::optional<QUrl>> songLink(QString title, QString artist);

    // The matching form of a name: lowercased, bracketed parts and " - single"/" - ep"
    // dropped, "&" read as "and", anything but letters and digits a single space.
    [[nodiscard]] static QString normalize(const QString &text);
    [[nodiscard]] static bool artistAgrees(const QJsonObject &result, const QString &normalizedArtist);
    // The link without its "uo" query items; nothing when it does not parse.
    [[nodiscard]] static std::optional<QUrl> cleanLink(const QString &link);
    // The song details a result gives.
    [[nodiscard]] static SongDetails details(const QJsonObject &result);

private:
    QUrl m_endpoint;
    Clock *m_clock;
    WebClient *m_web; // a child: it goes after this object, ending its requests as cancelled
    std::optional<qint64> m_lastCall;
};
