#pragma once

#include "weblibrary.h"
#include "webmodule.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The MusicBrainz recording search under /musicbrainz/ws/2/recording/: answers the query
// recording:"<title>" AND artist:"<artist>" the way the service does (scores, first release
// dates, disambiguations, artist credits). The library's songs each get recordings derived
// by a fixed seed; a test can set the recordings of one title and artist itself. A request
// that comes sooner than a second after the one before is refused with 503, as the
// service refuses clients that ask too fast.
class MusicBrainzModule : public WebModule
{
    Q_OBJECT
public:
    struct Recording
    {
        QString title;
        int score = 100;
        QString firstReleaseDate; // "" leaves the key out
        QString disambiguation; // "" leaves the key out
        QStringList credits; // artist-credit names, in order
    };

    // The failures the client handles.
    enum class Failure {
        busy, // 503
        serverError, // 500 with a JSON error body
        notJSON, // 200 with an HTML page
        errorJSON, // 400 with a JSON error object and no recordings
    };

    static constexpr qint64 minimumGapMs = 1000;

    explicit MusicBrainzModule(WebLibrary library = {}, QObject *parent = nullptr);

    // The answer to this title and artist (as the query holds them, unescaped).
    void setRecordings(const QString &title, const QString &artist, QList<Recording> recordings);
    // The next `times` requests fail so (negative: until cleared).
    void setFailure(Failure failure, int times = 1);
    // Whether requests sooner than minimumGapMs after the last one get 503 (on by default).
    void setRateLimited(bool on) { m_rateLimited = on; }

    // The recordings the module gives a library song (public for the demo and tests).
    [[nodiscard]] static QList<Recording> derivedRecordings(const WebSong &song);
    // Title and artist of a query, or nothing when it is not of the searched form.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> parseQuery(const QString &query);

protected:
    WebAnswer answer(const WebRequest &request) override;

private:
    [[nodiscard]] static QString key(const QString &title, const QString &artist);

    WebLibrary m_library;
    QHash<QString, QList<Recording>> m_recordings; // key(title, artist) -> recordings
    std::optional<qint64> m_lastAtMs;
    bool m_rateLimited = true;
};
