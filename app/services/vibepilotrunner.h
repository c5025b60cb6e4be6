#pragma once

#include "tagdefinition.h"
#include "vibelookupsettings.h"
#include "vibepilot.h"
#include "viberecords.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class VibeHost;

// The look-ups of the vibe pilot: every test song with each chosen model, four at a time,
// once more with web search when the model did not know a song. It keeps each answer or
// error and a result per successful look-up; it stores no look-up record or suggestion,
// but every call is charged to the month of the vibe store. Main thread.
class VibePilotRunner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString stateText READ stateText NOTIFY progressChanged)
    Q_PROPERTY(int done READ doneCount NOTIFY progressChanged)
    Q_PROPERTY(int total READ totalCount NOTIFY progressChanged)
    Q_PROPERTY(bool cancelled READ cancelled WRITE setCancelled NOTIFY progressChanged)

public:
    struct State
    {
        enum class Kind { stopped, idle, running, done };
        Kind kind = Kind::idle;
        QString text; // stopped: "Cancelled." or the message that stopped the run
        friend bool operator==(const State &, const State &) = default;
    };

    struct Song
    {
        Track track;
        std::optional<QSet<NameKey>> truth;
        QHash<VibeModel, VibeAnswer> answers;
        QHash<VibeModel, QString> errors;
        QSet<VibeModel> searched;
        friend bool operator==(const Song &, const Song &) = default;
    };

    static constexpr int groupSize = 4;

    using QObject::QObject;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] const QList<Song> &songs() const { return m_songs; }
    [[nodiscard]] qint64 done() const { return m_done; }
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] const QHash<VibeModel, QList<VibePilot::Result>> &results() const { return m_results; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled);
    // What the current or last run was charged, failed calls included.
    [[nodiscard]] double charged() const { return m_charged; }

    // Takes the picked songs (ignored while running).
    void load(const QList<VibePilot::Picked> &picked);
    // Looks every song up with each model in turn. Returns when the run has ended.
    QCoro::Task<> run(QList<VibeModel> models, VibeLookupSettings::Effort effort, qint64 maxSearches, VibeHost &host);

    // For QML.
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] int doneCount() const { return int(m_done); }
    [[nodiscard]] int totalCount() const { return int(m_total); }

signals:
    void progressChanged();

private:
    QCoro::Task<std::optional<QString>> lookUp(qsizetype index, VibeModel model, VibeLookupSettings settings,
                                               qint64 maxSearches, QList<TagDefinition> vibes, VibeHost &host);
    void setState(const State &state);

    State m_state;
    QList<Song> m_songs;
    qint64 m_done = 0;
    qint64 m_total = 0;
    double m_charged = 0.0;
    QHash<VibeModel, QList<VibePilot::Result>> m_results;
    bool m_cancelled = false;
};
