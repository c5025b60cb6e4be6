#pragma once

#include "tagdefinition.h"
#include "track.h"
#include "vibelookupsettings.h"
#include "vibemodel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class VibeHost;

// One run of the Look Up Vibes window: the songs four at a time, each from the model's
// memory first and, when it did not know the song, once more with web search; a status
// per song, the songs finished and what the run cost. The suggestions themselves go to
// the vibe store. Main thread; one run at a time.
class LookUpVibesRunner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString stateText READ stateText NOTIFY progressChanged)
    Q_PROPERTY(int done READ doneCount NOTIFY progressChanged)
    Q_PROPERTY(double cost READ cost NOTIFY progressChanged)
    Q_PROPERTY(bool cancelled READ cancelled WRITE setCancelled NOTIFY progressChanged)

public:
    struct State
    {
        enum class Kind { idle, running, done, stopped };
        Kind kind = Kind::idle;
        QString text; // stopped: why
        friend bool operator==(const State &, const State &) = default;
    };

    struct SongStatus
    {
        enum class Kind { waiting, known, artistOnly, unknown, failed };
        Kind kind = Kind::waiting;
        bool searched = false; // known: the answer came from the web-search look-up
        QString message;       // failed
        friend bool operator==(const SongStatus &, const SongStatus &) = default;
    };

    static constexpr int batchSize = 4;

    using QObject::QObject;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] const QStringList &ids() const { return m_ids; }
    [[nodiscard]] const QHash<QString, SongStatus> &status() const { return m_status; }
    [[nodiscard]] qint64 done() const { return m_done; }
    // What the run was charged so far: every charged call, those of failed songs too.
    [[nodiscard]] double cost() const { return m_cost; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    // The window's stop control; seen before the next batch.
    void setCancelled(bool cancelled);
    // Back to idle with nothing looked up, as a new runner; does nothing while a run is under way.
    void reset();

    [[nodiscard]] qint64 knownCount() const;
    [[nodiscard]] qint64 viaWebCount() const;
    [[nodiscard]] qint64 notKnownCount() const;

    // Looks the songs up in this order; maxSearches 0: no second look-up. Returns when the
    // run has ended; does nothing while a run is under way or for no songs.
    QCoro::Task<> run(QList<Track> tracks, VibeModel vibeModel, qint64 maxSearches, VibeHost &host);

    // For QML.
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] int doneCount() const { return int(m_done); }

signals:
    void progressChanged();

private:
    // One song; the text that stops the run, if any.
    QCoro::Task<std::optional<QString>> lookUp(Track track, VibeModel vibeModel, qint64 maxSearches,
                                               VibeLookupSettings settings, QList<TagDefinition> vibes, VibeHost &host);
    void setState(const State &state);
    void setStatus(const QString &id, const SongStatus &status);
    void addDone(double cost);

    State m_state;
    QStringList m_ids;
    QHash<QString, SongStatus> m_status;
    qint64 m_done = 0;
    double m_cost = 0.0;
    bool m_cancelled = false;
};
