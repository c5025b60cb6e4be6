#include "previewplayer.h"

#include "applescriptrunner.h"
#include "discovertexts.h"
#include "gurudiscoverviewparts.h"
#include "previewsound.h"
#include "qtfalsealarm.h"
#include "webclient.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using GuruDiscoverViewParts::detachTask;

namespace {

// What the player has answered of the previews' scripts, kept by the runner's worker as
// each script's reply comes, so that a quit can tell on that worker: whether a preview
// paused the player and no resume has reached it since.
struct PlayerLedger
{
    std::atomic<bool> pausedByPreview{false};
    // The quit has settled the player's state: an answer taken up later resumes nothing.
    bool settledByQuit = false;
    // The quits so far. A pause or resume sent before a quit that has not reached the
    // player by then never does: the quit's own resume, which goes first, settles it.
    std::atomic<int> quits{0};
    // Previews' pauses on the player now, not answered yet.
    std::atomic<int> pausesOnPlayer{0};
};

PlayerLedger &ledger()
{
    static PlayerLedger ledger;
    return ledger;
}

// The players alive now, for the quit.
QList<PreviewPlayer *> &livePlayers()
{
    static QList<PreviewPlayer *> players;
    return players;
}

// The replies, read on the worker.
bool notePause(const AppleEventDescriptor &reply)
{
    const bool paused = booleanOrFalse(reply);
    if (paused)
        ledger().pausedByPreview = true;
    return paused;
}

// One pause on its way to the player: counted among the pauses on the player from when it
// reaches the player until its answer (or its failure) is in.
struct PauseOnPlayer
{
    std::atomic<bool> reached{false};
    void arrive()
    {
        if (!reached.exchange(true))
            ++ledger().pausesOnPlayer;
    }
    void answered()
    {
        if (reached.exchange(false))
            --ledger().pausesOnPlayer;
    }
};

bool noteResume(const AppleEventDescriptor &)
{
    ledger().pausedByPreview = false;
    return true;
}

// Whether a script sent now has been overtaken by a quit when its turn on the worker comes.
std::function<bool()> calledOffByLaterQuit()
{
    return [sentBefore = ledger().quits.load()] { return ledger().quits.load() != sentBefore; };
}

// The threads of the clips, made on the GUI thread and deleted there once ended. One whose
// player hangs in its deletion is never deleted.
std::vector<QThread *> &clipThreads()
{
    static std::vector<QThread *> threads;
    return threads;
}

void deleteEndedClipThreads()
{
    std::erase_if(clipThreads(), [](QThread *thread) {
        if (!thread->isFinished())
            return false;
        thread->wait();
        delete thread;
        return true;
    });
}

const QString stateStopped = QStringLiteral("stopped");
const QString stateLoading = QStringLiteral("loading");
const QString statePlaying = QStringLiteral("playing");
const QString statePaused = QStringLiteral("paused");

} // namespace

// One clip's media player, made, played and deleted on the clip's own thread.
class PreviewClip : public QObject
{
    Q_OBJECT
public:
    PreviewClip(const QUrl &url, std::optional<QByteArray> body) : m_url(url), m_body(std::move(body)) {}

    // On the clip's thread, as it starts. The sound server answered just before, and Qt's
    // output found a device then.
    void play()
    {
        m_player = new QMediaPlayer(this);
        // The output and the clip belong to the player: deleting it stops its decoding and
        // audio threads first, and only then the output and the clip they read go. The
        // output is the default device's.
        m_player->setAudioOutput(new QAudioOutput(m_player));
        connect(m_player, &QMediaPlayer::positionChanged, this,
                [this](qint64 ms) { emit positionChanged(ms, m_player->duration()); });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            emit stateChanged(state == QMediaPlayer::PlayingState ? statePlaying
                              : state == QMediaPlayer::PausedState ? statePaused
                                                                    : stateStopped);
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                emit ended();
        });
        if (m_body) {
            auto *clip = new QBuffer(m_player);
            clip->setData(*m_body);
            clip->open(QIODevice::ReadOnly);
            m_player->setSourceDevice(clip, m_url);
        }
        m_player->play();
    }

    // On the clip's thread: its sound has gone; the renderer stops writing.
    void hush()
    {
        if (m_player)
            m_player->pause();
    }

    // On the clip's thread: the player goes, then the thread ends (and this object with it).
    // Not stopped first: a stop rewinds the clip and sets its decoding going again just
    // before the deletion ends it. A player whose sound output hangs keeps the thread here.
    void end()
    {
        delete std::exchange(m_player, nullptr);
        QThread::currentThread()->quit();
    }

signals:
    void positionChanged(qint64 ms, qint64 duration);
    void stateChanged(const QString &state);
    void ended();

private:
    QUrl m_url;
    std::optional<QByteArray> m_body; // the clip, when it was fetched
    QMediaPlayer *m_player = nullptr;
};

QString PreviewPlayer::pauseScript()
{
    return u"tell application \"Music\"\n    if player state is playing then\n        pause\n        return true\n    end if\n    return false\nend tell"_s;
}

QString PreviewPlayer::resumeScript() { return u"tell application \"Music\" to play"_s; }

PreviewPlayer::PreviewPlayer(QObject *parent) : QObject(parent)
{
    // Debian's GStreamer set has no AAC decoder for the catalogue's M4A clips; FFmpeg plays
    // them. Chosen before the first player is made, unless the environment says otherwise.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    static const bool filtering = [] {
        // Qt's lines about the sound server stay out of the log; what they tell turns the
        // sound off, which the previews say once.
        QtFalseAlarm::install();
        QtFalseAlarm::setSoundListener([](QtFalseAlarm::SoundLine line) {
            PreviewSound::turnOff(line == QtFalseAlarm::SoundLine::broken ? PreviewSound::Why::wentAway
                                                                           : PreviewSound::Why::noOutput);
        });
        PreviewSound::watch(&PreviewPlayer::soundServerGone);
        // The threads of clips still there when the application object goes (a process
        // that never quit through endClipsBeforeExit()) are given a moment to end.
        qAddPostRoutine([] {
            for (QThread *thread : clipThreads())
                thread->wait(QDeadlineTimer(2000));
            deleteEndedClipThreads();
        });
        return true;
    }();
    Q_UNUSED(filtering);
    livePlayers().append(this);
}

PreviewPlayer::~PreviewPlayer()
{
    livePlayers().removeOne(this);
    tearDown();
}

QString PreviewPlayer::playbackState() const
{
    if (!m_clip)
        return m_playingID.isEmpty() ? stateStopped : stateLoading;
    return m_clipState;
}

qint64 PreviewPlayer::position() const { return m_clip ? m_position : 0; }

void PreviewPlayer::toggle(const QString &id, const QString &url)
{
    if (!m_playingID.isEmpty() && m_playingID == id) {
        stop();
        return;
    }
    const std::optional<QUrl> address = DiscoverTexts::mediaAddress(url.isEmpty() ? std::nullopt : std::optional(url));
    if (!address)
        return;
    const bool loaded = !m_playingID.isEmpty();
    tearDown();
    m_askedID = id;
    qCDebug(previewLog, "Preview of %s asked", qUtf8Printable(id));
    detachTask(start(id, *address, !loaded, ++m_turn));
}

QCoro::Task<> PreviewPlayer::start(QString id, QUrl url, bool askMusic, quint64 turn)
{
    QPointer<PreviewPlayer> self(this);
    // Whether the clip can be heard, before the player is asked to pause for it: a clip
    // that cannot be heard leaves it playing.
    const PreviewSound::Answer sound = co_await PreviewSound::ask();
    if (!self || turn != m_turn)
        co_return;
    if (sound != PreviewSound::Answer::plays) {
        cannotPlay(sound);
        co_return;
    }
    if (askMusic) {
        ++m_pending;
        const bool wasPlaying = co_await pauseMusicIfPlaying();
        if (!self)
            co_return;
        --m_pending;
        // The first pause of the run decides whether its end resumes the player.
        m_musicWasPlaying = (m_musicWasPlaying || wasPlaying) && !ledger().settledByQuit;
        if (turn != m_turn) {
            // A later toggle or stop took over while the player answered. When that ended
            // the run and nothing else waits, the run's end is now.
            if (m_pending == 0 && m_playingID.isEmpty() && m_musicWasPlaying) {
                m_musicWasPlaying = false;
                detachTask(resumeMusic());
            }
            co_return;
        }
    }
    if (turn != m_turn)
        co_return;
    // The clip is fetched here, so the player reads it from memory: opening an address
    // itself, the player would wait for the network on the GUI thread.
    WebClient client;
    client.setMaxBodyBytes(maxClipBytes);
    const WebReply reply = co_await client.get(url);
    if (!self || turn != m_turn)
        co_return;
    tearDown();
    if (PreviewSound::isOff()) {
        // The sound went while the clip came: no player is made for it (its audio thread
        // would write to an output that is gone), and the player plays again.
        cannotPlay(PreviewSound::Answer::off);
        co_return;
    }
    startClip(id, url, reply.isSuccess() ? std::optional(reply.body) : std::nullopt);
}

void PreviewPlayer::cannotPlay(PreviewSound::Answer why)
{
    qCDebug(previewLog, "Preview of %s cannot play", qUtf8Printable(m_askedID));
    // The run ends here: the player a preview before paused plays again.
    stop();
    emit couldNotPlay(why == PreviewSound::Answer::noAnswer ? noAnswerText() : noSoundText());
}

void PreviewPlayer::startClip(const QString &id, const QUrl &url, std::optional<QByteArray> body)
{
    deleteEndedClipThreads();
    auto *clip = new PreviewClip(url, std::move(body));
    auto *thread = new QThread;
    thread->setObjectName(u"Preview clip"_s);
    clip->moveToThread(thread);
    connect(thread, &QThread::started, clip, &PreviewClip::play);
    connect(thread, &QThread::finished, clip, &QObject::deleteLater);
    // A clip's messages still on their way when the next clip has come are dropped.
    const quint64 number = ++m_clipNumber;
    connect(clip, &PreviewClip::positionChanged, this,
            [this, number](qint64 ms, qint64 duration) { onPosition(number, ms, duration); });
    connect(clip, &PreviewClip::stateChanged, this, [this, number](const QString &state) { setClipState(number, state); });
    connect(clip, &PreviewClip::ended, this, [this, number] {
        // Only the end of the clip loaded now ends the run.
        if (number == m_clipNumber && m_clip)
            QMetaObject::invokeMethod(this, &PreviewPlayer::stop, Qt::QueuedConnection);
    });
    clipThreads().push_back(thread);
    m_clip = clip;
    m_clipState = stateLoading;
    m_position = 0;
    m_duration = 0;
    setPlayingID(id);
    setProgress(0);
    qCDebug(previewLog, "Preview of %s loading", qUtf8Printable(id));
    thread->start();
    emit playbackStateChanged();
}

void PreviewPlayer::stop()
{
    ++m_turn;
    m_askedID.clear();
    tearDown();
    // A toggle still waiting for the player's answer settles the run when it comes.
    if (m_musicWasPlaying && m_pending == 0) {
        m_musicWasPlaying = false;
        detachTask(resumeMusic());
    }
}

void PreviewPlayer::tearDown()
{
    if (m_clip) {
        // Its player goes on its own thread, and its late messages are not taken up.
        disconnect(m_clip, nullptr, this, nullptr);
        ++m_clipNumber;
        QMetaObject::invokeMethod(std::exchange(m_clip, nullptr), &PreviewClip::end, Qt::QueuedConnection);
        qCDebug(previewLog, "Preview of %s stopped", qUtf8Printable(m_playingID));
    }
    m_clipState.clear();
    m_position = 0;
    m_duration = 0;
    setPlayingID({});
    setProgress(0);
    emit playbackStateChanged();
}

void PreviewPlayer::onPosition(quint64 clip, qint64 ms, qint64 duration)
{
    if (clip != m_clipNumber || !m_clip)
        return;
    m_position = ms;
    m_duration = duration;
    if (duration <= 0)
        return;
    // Four updates a second are enough for the ring.
    const double value = double(ms) / double(duration);
    if (std::abs(value - m_progress) * double(duration) < progressIntervalMs && value < 1.0)
        return;
    setProgress(value);
}

void PreviewPlayer::setClipState(quint64 clip, const QString &state)
{
    if (clip != m_clipNumber || !m_clip || state == m_clipState)
        return;
    m_clipState = state;
    qCDebug(previewLog, "Preview of %s %s", qUtf8Printable(m_playingID), qUtf8Printable(state));
    emit playbackStateChanged();
}

void PreviewPlayer::silence()
{
    emit soundOffChanged();
    if (!m_clip)
        return;
    // The clip playing cannot be heard any more: its player stops writing to the output
    // that is gone (it goes on its own thread), the run ends and the player plays again.
    QMetaObject::invokeMethod(m_clip, &PreviewClip::hush, Qt::QueuedConnection);
    stop();
    emit couldNotPlay(noSoundText());
}

void PreviewPlayer::soundServerGone()
{
    for (PreviewPlayer *player : std::as_const(livePlayers()))
        player->silence();
}

bool PreviewPlayer::isSoundOff() { return PreviewSound::isOff(); }

QString PreviewPlayer::noSoundText() { return u"No sound output: previews are off until Tavorin starts again"_s; }

QString PreviewPlayer::noAnswerText() { return u"The sound server does not answer: try again in a moment"_s; }

QString PreviewPlayer::soundOffHelp() { return noSoundText(); }

void PreviewPlayer::stopUnlessListed(const QSet<QString> &ids)
{
    const QString &id = m_playingID.isEmpty() ? m_askedID : m_playingID;
    if (!id.isEmpty() && !ids.contains(id))
        stop();
}

bool PreviewPlayer::endClipsBeforeExit(QDeadlineTimer deadline)
{
    // Once the sound has gone, Qt's teardown of its output would wait for good.
    if (PreviewSound::isOff())
        return false;
    bool ended = true;
    for (QThread *thread : clipThreads())
        ended = thread->wait(deadline) && ended;
    // Qt's output may still hold the sound thread, connecting to a server that hangs.
    const bool idle = PreviewSound::idleBeforeExit(deadline);
    if (PreviewSound::isOff())
        return false;
    if (!idle) {
        qCInfo(previewLog, "Quitting while Qt's sound output still waits for the sound server");
        return false;
    }
    if (!ended) {
        qCInfo(previewLog, "Quitting while a Guru preview's player is still closing");
        return false;
    }
    deleteEndedClipThreads();
    return true;
}

void PreviewPlayer::setProgress(double progress)
{
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

void PreviewPlayer::setPlayingID(const QString &id)
{
    if (id == m_playingID)
        return;
    m_playingID = id;
    emit playingIDChanged();
}

QCoro::Task<bool> PreviewPlayer::pauseMusicIfPlaying()
{
    const auto pause = std::make_shared<PauseOnPlayer>();
    // The script's callables are made before the await: a lambda holding a copy of `pause`
    // made inside the awaited expression would be destroyed twice (GCC 12), and the pause
    // freed while the script still held it.
    std::function<bool(const AppleEventDescriptor &)> answer = [pause](const AppleEventDescriptor &reply) {
        const bool paused = notePause(reply);
        pause->answered();
        return paused;
    };
    std::function<bool()> calledOff = [pause, laterQuit = calledOffByLaterQuit()] {
        if (laterQuit())
            return true;
        pause->arrive();
        return false;
    };
    try {
        const bool paused = co_await AppleScriptRunner::shared().run<bool>(pauseScript(), std::move(answer),
                                                                            std::move(calledOff));
        co_return paused;
    } catch (...) {
        pause->answered();
        // A player that can't be asked counts as not playing.
        co_return false;
    }
}

QCoro::Task<> PreviewPlayer::resumeMusic()
{
    try {
        co_await AppleScriptRunner::shared().run<bool>(resumeScript(), &noteResume, calledOffByLaterQuit());
    } catch (...) {
    }
}

bool PreviewPlayer::resumeMusicBeforeQuit(std::chrono::milliseconds deadline)
{
    // From here on no pause or resume of a preview still waiting for its turn reaches the
    // player: one of them reaching it after the resume below would pause it again.
    ledger().settledByQuit = true;
    ++ledger().quits;
    // The windows may still be there: their previews stop here, and a toggle still waiting
    // for the player's answer plays nothing. The run's end is settled below, from what the
    // player answered, not from what the players have heard of it.
    for (PreviewPlayer *player : std::as_const(livePlayers())) {
        ++player->m_turn;
        player->tearDown();
        player->m_musicWasPlaying = false;
    }
    // The resume goes ahead of every script still queued (the slower work of the quit
    // comes after it), as soon as the script the player runs now has ended: a pause that
    // is that script has answered by then.
    const bool ended = AppleScriptRunner::shared().finishBeforeExit(
        [](const AppleScriptRunner::ScriptCall &call) {
            if (!ledger().pausedByPreview.load())
                return;
            call(resumeScript());
            ledger().pausedByPreview = false;
        },
        deadline, AppleScriptRunner::Turn::next);
    if (ended)
        return true;
    // The player is still on a script. Only a preview's own pause or resume there is told
    // here: a player merely slow with something else is the runner's to tell as it shuts down.
    if (ledger().pausedByPreview.load()) {
        qCInfo(appleScriptLog, "Quitting while the player, paused for a Guru preview, has not answered its resume");
        return false;
    }
    if (ledger().pausesOnPlayer.load() > 0) {
        qCInfo(appleScriptLog, "Quitting while the player has not answered the pause of a Guru preview; it may stay paused");
        return false;
    }
    return true;
}

#include "previewplayer.moc"
