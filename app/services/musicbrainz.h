#pragma once

#include "clock.h"
#include "musicbrainzerror.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class WebClient;

// The client of the MusicBrainz recording search: given a song's title and artist, the
// year the recording first came out, how far that year can be trusted, and the next later
// year the service knows. Requests start at least 1.1 seconds apart and carry a User-Agent
// that names the app and a contact, as the service asks; a 503 answer is waited out 3
// seconds at a time, a bounded number of times. Main thread only.
class MusicBrainz : public QObject
{
    Q_OBJECT
public:
    // How far an original year can be trusted; ordered low < medium < high.
    enum class Confidence { low, medium, high };

    struct Result
    {
        int year = 0; // the earliest accepted year
        Confidence confidence = Confidence::low;
        std::optional<int> next; // the smallest accepted year after `year`
        friend bool operator==(const Result &, const Result &) = default;
    };

    // Cuts a look-up short: the spacing or busy wait, or the answer of a request already
    // sent, then fails with MusicBrainzError::cancelled. Copies share one state.
    class Cancellation
    {
    public:
        Cancellation() : m_cancelled(std::make_shared<bool>(false)) {}
        void cancel() const { *m_cancelled = true; }
        [[nodiscard]] bool isCancelled() const { return *m_cancelled; }

    private:
        std::shared_ptr<bool> m_cancelled;
    };

    static constexpr qint64 spacingMs = 1100;
    static constexpr qint64 busyWaitMs = 3000;
    // 503 answers waited out before the look-up fails as busy (it is tried again later).
    static constexpr int maxBusyWaits = 5;
    static constexpr int timeoutMs = 60'000;
    static constexpr int minimumScore = 90;
    static constexpr int earliestYear = 1901;

    // A client of the service at `base` (its root, where "ws/2/recording/" lives), timed by
    // the clock (the system clock when none).
    explicit MusicBrainz(QUrl base, Clock *clock = nullptr, QObject *parent = nullptr);
    ~MusicBrainz() override;

    // The app's client: the real service, or the web stand-in named by TAVORIN_WEB_BASE.
    [[nodiscard]] static MusicBrainz &shared();

    // The original year of the song, or nothing when no recording qualifies. Throws
    // MusicBrainzError: transport, notJSON, status (any non-2xx answer but 503), busy,
    // cancelled. Overlapping look-ups keep the spacing between them too.
    QCoro::Task<std::optional<Result>> lookUp(QString title, QString artist, Cancellation cancel = {});

    // ---- The rules, public for tests.

    [[nodiscard]] static QString toRaw(Confidence confidence);
    [[nodiscard]] static std::optional<Confidence> confidenceFromRaw(QStringView raw);
    // "Tavorin/<version> ( <contact> )"; version "1" when the app has none.
    [[nodiscard]] static QByteArray userAgent();
    // Bracket spans out, a " - " tail cut, blanks and tabs trimmed.
    [[nodiscard]] static QString cleanTitle(const QString &title);
    // recording:"<title>" AND artist:"<artist>", a backslash and a double quote escaped
    // with a backslash so neither can end the quoted phrase.
    [[nodiscard]] static QString searchExpression(const QString &cleanedTitle, const QString &artist);
    [[nodiscard]] static QUrl searchUrl(const QUrl &base, const QString &expression);
    // The text titles and artists are compared by.
    [[nodiscard]] static QString matchingText(const QString &text);
    // The year the answer gives for this cleaned title and artist, or nothing.
    [[nodiscard]] static std::optional<Result> resultFrom(const QJsonDocument &answer, const QString &cleanedTitle,
                                                          const QString &artist);

private:
    QUrl m_base;
    QPointer<Clock> m_clock;
    std::unique_ptr<Clock> m_ownClock;
    WebClient *m_web;
    std::optional<qint64> m_nextSlot; // the monotonic time before which no request starts
};
