#pragma once

#include "track.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class ClaudeAPI;
class VibeHost;

// Asks the language model for vibes in the background: at each change of the playing
// song (when look-up as songs play is on) the playing song and the next three of Up Next,
// and the user's own look-ups of a song or an album ahead of them. One look-up at a time;
// a song the model did not know may be asked once more with web search. Pauses itself on
// errors every further look-up would meet (the cap, no key, a refused key, no credit).
// Main thread.
class VibeLookAhead : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList inFlight READ inFlightList NOTIFY inFlightChanged)
    Q_PROPERTY(QString paused READ pausedText NOTIFY pausedChanged)
    Q_PROPERTY(QStringList queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // Song ID -> the error text of its last failed look-up.
    Q_PROPERTY(QVariantMap failures READ failuresMap NOTIFY failuresChanged)

public:
    // Why the which-songs rule leaves a song out.
    enum class SkipReason { hasVibes, underFourStars };

    // The client is asked only whether a key is stored; it must outlive the look-ahead.
    explicit VibeLookAhead(ClaudeAPI *api, QObject *parent = nullptr);

    [[nodiscard]] const QSet<QString> &inFlight() const { return m_inFlight; }
    [[nodiscard]] const std::optional<QString> &paused() const { return m_paused; }
    [[nodiscard]] const QStringList &queue() const { return m_queue; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] const QHash<QString, QString> &failures() const { return m_failures; }
    [[nodiscard]] const QSet<QString> &manual() const { return m_manual; }
    // A key check or the worker is under way.
    [[nodiscard]] bool isBusy() const { return m_running || m_keyChecks > 0; }

    // Queues the playing song and the next songs that need a look-up, once the stored key
    // is confirmed, and starts the worker. Returns at once.
    void songChanged(VibeHost &host);
    // Puts the songs at the front of the queue as the user's own look-ups (no setting,
    // pause or key is checked) and starts the worker.
    void lookUpNow(const QStringList &ids, VibeHost &host);
    // Clears the pause and every recorded failure.
    void resume();
    [[nodiscard]] static std::optional<SkipReason> skipReason(const Track &track, const VibeHost &host);
    // Whether the as-they-play rule takes the song with this which-songs setting.
    [[nodiscard]] bool shouldQueue(const Track &track, VibeHost &host) const;

    // For QML.
    [[nodiscard]] QStringList inFlightList() const { return {m_inFlight.cbegin(), m_inFlight.cend()}; }
    [[nodiscard]] QString pausedText() const { return m_paused.value_or(QString()); }
    [[nodiscard]] QVariantMap failuresMap() const;

signals:
    void inFlightChanged();
    void pausedChanged();
    void queueChanged();
    void runningChanged();
    void failuresChanged();

private:
    QCoro::Task<> queueAfterKeyCheck(VibeHost &host);
    void queueCandidates(VibeHost &host);
    void startWorker(VibeHost &host);
    QCoro::Task<> runQueue(VibeHost &host);
    void setQueue(const QStringList &queue);
    void setPaused(const std::optional<QString> &paused);
    void setFailures(const QHash<QString, QString> &failures);
    void setInFlight(const QSet<QString> &inFlight);
    void setRunning(bool running);

    QPointer<ClaudeAPI> m_api;
    QSet<QString> m_inFlight;
    std::optional<QString> m_paused;
    QStringList m_queue;
    bool m_running = false;
    QHash<QString, QString> m_failures;
    QSet<QString> m_manual;
    int m_keyChecks = 0;
};
