#pragma once

#include "musicbrainz.h"
#include "track.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>


// Finds the original release years of many songs in one run: one song at a time through
// the MusicBrainz client, sure findings saved at once through the owner's save function
// (while auto-save is on), every other finding kept for review, and a short log. A run can
// be paused and resumed; only one loop ever works on the queue. Main thread only.
class OriginalYearFetcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ stateRaw NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(QStringList log READ log NOTIFY logChanged)

public:
    enum class State { idle, running, paused, finished };

    // One finding.
    struct Item
    {
        QString id;
        QString title;
        QString artist;
        std::optional<int> year; // the song's Year when the run started
        int original = 0; // the year found
        std::optional<QString> savedTo; // "Year" or "Comments"; none while unsaved
        bool sure = false; // saved automatically as it was found
        MusicBrainz::Confidence confidence = MusicBrainz::Confidence::low;
        std::optional<int> next;
        friend bool operator==(const Item &, const Item &) = default;
    };

    // Writes the year into the song; the field written, or none when nothing was written.
    using SaveFunction = std::function<QCoro::Task<std::optional<QString>>(Track, int)>;

    static constexpr int maximumLogLines = 200;

    // Looks up through `client` (MusicBrainz::shared() when none); the clock stamps the log.
    explicit OriginalYearFetcher(QObject *parent = nullptr);
    void setClient(MusicBrainz *client) { m_client = client; }
    void setClock(Clock *clock) { m_clock = clock; }

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString stateRaw() const;
    [[nodiscard]] const QList<Track> &queue() const { return m_queue; }
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] const QSet<QString> &checked() const { return m_checked; }
    [[nodiscard]] const QStringList &log() const { return m_log; }
    [[nodiscard]] bool autoSave() const { return m_autoSave; }
    void setAutoSave(bool on) { m_autoSave = on; }

    // Starts a run of these songs, replacing a paused one. Nothing while running or for no songs.
    void start(const QList<Track> &tracks, bool autoSave, SaveFunction save);
    // Runs the queue; called only when not running (a start, or the resume of a pause).
    void run();
    // Pauses a running run: the song in flight is cut short and stays first in the queue.
    void pause();
    // The newest unsaved finding of the song now has its year in `field`. While the run
    // saves the song's year itself, the finding it is about to add is the one meant.
    void markSaved(const QString &id, const QString &field);

signals:
    void stateChanged();
    void progressChanged();
    void itemsChanged();
    void checkedChanged();
    void logChanged();

private:
    QCoro::Task<> loop();
    QCoro::Task<> handleAnswer(Track song, std::optional<MusicBrainz::Result> answer);
    void appendLog(const QString &text);
    void appendItem(const Item &item);
    void setState(State state);
    void finish();
    [[nodiscard]] MusicBrainz *client() const;

    State m_state = State::idle;
    QList<Track> m_queue;
    int m_total = 0;
    int m_done = 0;
    QList<Item> m_items;
    QSet<QString> m_checked;
    QStringList m_log;
    SaveFunction m_save;
    bool m_autoSave = true;

    QPointer<MusicBrainz> m_client;
    QPointer<Clock> m_clock;
    MusicBrainz::Cancellation m_cancel; // of the song in flight
    bool m_loopAlive = false;
    quint64 m_queueGeneration = 0; // moves on when a start replaces the queue
    std::optional<QString> m_autoSavingID; // the song whose year the loop is saving itself
};
