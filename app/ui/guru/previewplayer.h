#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

#include "previewsound.h"

class PreviewPlayback;
struct WebReply;

// Plays the catalogue preview of one Discover pick at a time and keeps the player quiet
// meanwhile: the first preview of a run pauses the player when it plays, and the end of
// the run (stop, the clip's end, the window closing) resumes it, only when it was paused.
// Moving from one preview straight to the next leaves the player alone.
//
// Only https addresses (or the loopback web stand-in's) are played. Every toggle and stop
// advances a turn, so a toggle still waiting for the player's answer gives way to a later
// call: at most one clip plays, and none after stop().
//
// Before each clip, the sound server is asked whether it answers (PreviewSound), off the
// GUI thread and within a bound; then the clip is fetched (within a bound) and decoded, and
// only then is the player paused for it. Meanwhile loadingID names the song whose preview
// is on its way. A clip that cannot be heard (no sound output, a server that does not
// answer, a clip that does not come or is not sound, an output that does not start) is not
// played, and one whose output stands still while it plays (its server hanging) stops: the
// run ends there, the player a preview paused plays again, and couldNotPlay() tells why.
//
// Each clip plays on a thread of its own, where it is decoded into memory and its sound
// output, pulling from there, is made, played and deleted: Qt's sound output hangs for good
// once its sound server goes away under it, and so does whatever then deletes it. The sound
// server is watched meanwhile; once it has gone, the clip playing is paused and stopped as
// above, no clip is played again, and the quit ends the process without waiting for the
// clips' outputs. A clip that cannot be decoded or played ends as one that has played out.
class PreviewPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playingID READ playingID NOTIFY playingIDChanged)
    // The song whose preview is on its way (fetched, decoded, Music asked); empty when none.
    Q_PROPERTY(QString loadingID READ loadingID NOTIFY loadingIDChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // "stopped", "loading", "playing", "paused" (the clip's own state, for tests).
    Q_PROPERTY(QString playbackState READ playbackState NOTIFY playbackStateChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY progressChanged)
    // No preview can be heard for the rest of the run, and the words that say so.
    Q_PROPERTY(bool soundOff READ isSoundOff NOTIFY soundOffChanged)
    Q_PROPERTY(QString soundOffHelp READ soundOffHelp CONSTANT)

public:
    static constexpr int progressIntervalMs = 250;
    // A preview is about 30 s of compressed audio; anything much larger is not one.
    static constexpr qint64 maxClipBytes = 8 * 1024 * 1024;
    // How long a clip may take to come.
    static constexpr int fetchBoundMs = 10000;
    // How long a clip's output, told to play, may take to sound.
    static constexpr int startBoundMs = 4000;
    // How long a clip's output, playing, may stand still (its sound server hanging under it).
    static constexpr int soundStallMs = 3000;

    // The two scripts to the player.
    [[nodiscard]] static QString pauseScript();
    [[nodiscard]] static QString resumeScript();

    explicit PreviewPlayer(QObject *parent = nullptr);
    ~PreviewPlayer() override;

    [[nodiscard]] QString playingID() const { return m_playingID; }
    [[nodiscard]] QString loadingID() const { return m_loadingID; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] bool musicWasPlaying() const { return m_musicWasPlaying; }
    [[nodiscard]] QString playbackState() const;
    [[nodiscard]] qint64 position() const;
    [[nodiscard]] bool hasPlayer() const { return m_clip != nullptr; }

    // Starts the song's preview, or stops it when it is the one loaded or on its way. An
    // address that may not be played does nothing.
    Q_INVOKABLE void toggle(const QString &id, const QString &url);
    Q_INVOKABLE void stop();
    // The songs on show changed: a preview of a song no longer among them (loaded, or
    // asked for and still waiting) stops, as stop() does.
    void stopUnlessListed(const QSet<QString> &ids);

    [[nodiscard]] static bool isSoundOff();
    // What couldNotPlay() says.
    [[nodiscard]] static QString noSoundText();
    [[nodiscard]] static QString noAnswerText();
    [[nodiscard]] static QString unplayableText();
    [[nodiscard]] static QString unavailableText();
    [[nodiscard]] static QString unfetchedText();
    [[nodiscard]] static QString tooSlowText();
    [[nodiscard]] static QString noStartText();
    [[nodiscard]] static QString soundOffHelp();

    // Quitting, once the event loop has ended and before the script runner shuts down:
    // every preview stops, and the player that a preview paused is resumed, as closing the
    // window resumes it. The previews' pauses and resumes still queued never reach the
    // player; the resume goes ahead of every other script still queued, right after the
    // one the player runs now, and is waited for without the event loop, within
    // `deadline`. True when the player is not left paused by a preview; false when a
    // preview paused it (or its pause is on the player) and the player has not answered
    // in time, which the log tells. A player slow with another script is not a preview's.
    static bool resumeMusicBeforeQuit(std::chrono::milliseconds deadline);

    // Quitting, after resumeMusicBeforeQuit(): waits until the deadline for the clips'
    // threads to end. False when the process is to end without deleting anything more (the
    // sound server went away under Qt's sound output, whose teardown then hangs, or a
    // clip's thread is still deleting its output): the caller ends it with _Exit once its
    // own state is saved.
    static bool endClipsBeforeExit(QDeadlineTimer deadline);

    // On the GUI thread, once the sound is off for the rest of the run (PreviewSound has
    // said so in the log): every clip loaded is silenced and its run ended.
    static void soundServerGone();

signals:
    void playingIDChanged();
    void loadingIDChanged();
    void progressChanged();
    void playbackStateChanged();
    void soundOffChanged();
    // A preview asked for, or playing, cannot be heard: the run ended, and `text` says why.
    void couldNotPlay(const QString &text);

private:
    QCoro::Task<> start(QString id, QUrl url, bool askMusic, quint64 turn);
    void startClip(const QString &id, QByteArray body, bool askMusic, quint64 turn);
    // The clip is decoded: Music is paused for it when the run asks, and it plays.
    QCoro::Task<> playDecoded(QString id, bool askMusic, quint64 turn);
    void cannotPlay(PreviewSound::Answer why);
    void cannotFetch(const WebReply &reply);
    void tearDown();
    void setProgress(double progress);
    void setPlayingID(const QString &id);
    void setLoadingID(const QString &id);
    void onPosition(quint64 clip, qint64 ms, qint64 duration);
    void setClipState(quint64 clip, const QString &state);
    // The sound server went away: the clip playing cannot play any more.
    void silence();
    static QCoro::Task<bool> pauseMusicIfPlaying();
    static QCoro::Task<> resumeMusic();

    QString m_playingID;
    QString m_loadingID;
    QString m_askedID; // the song of the last toggle, until stop()
    double m_progress = 0;
    // The clip loaded, on its thread; its number tells its late messages from the next one's.
    PreviewPlayback *m_clip = nullptr;
    quint64 m_clipNumber = 0;
    QString m_clipState; // the clip's player's state, as playbackState() tells it
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_musicWasPlaying = false;
    quint64 m_turn = 0;
    int m_pending = 0; // toggles waiting for the player's answer
    QTimer m_startWatch; // from the clip told to play until it sounds
};
