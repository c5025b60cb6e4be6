#include "previewplayer.h"

#include "applescriptrunner.h"
#include "discovertexts.h"
#include "gurudiscoverviewparts.h"
#include "webclient.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(previewLog, "com.velstrad.Tavorin.Preview", QtInfoMsg)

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

// Qt 6.4's PulseAudio output does not survive its sound server going away. A write that
// fails keeps the output's lock, so the output's event thread waits for that lock for
// good; then deleting the output (the player's renderer does, as its player is deleted)
// and, at the process's end, Qt's own teardown of the output's connection wait for that
// thread in turn, and every failed write says a line, a hundred a second. An output opened
// once the server has gone gives the player's renderer no device, and it writes to none.
// Nor does the output reconnect when a server comes back. So once the server has gone (or
// Qt's output said its stream broke), no clip is played again in this process, the clip
// playing is paused (its renderer stops writing) and deleted on its own thread only, and
// the quit ends the process without Qt's teardown.
std::atomic<bool> soundGone{false};

void noteSoundGone()
{
    if (soundGone.exchange(true))
        return;
    // From the thread that noticed it; the players are told on the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &PreviewPlayer::soundServerGone, Qt::QueuedConnection);
}

// Watches the sound server from the first clip on, on a connection of its own.
class SoundServerWatch
{
public:
    static SoundServerWatch &shared()
    {
        static SoundServerWatch watch;
        return watch;
    }

    // Whether a clip may be played: the server answers now and has not gone away since.
    // Connects first when not connected yet (without starting a server). Any thread; it
    // waits for the server's answer.
    bool mayPlay()
    {
        const std::lock_guard guard(m_mutex);
        if (soundGone.load())
            return false;
        if (!m_loop) {
            m_loop = pa_threaded_mainloop_new();
            if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0)
                return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            // Never reached, or not there when asked last: asked again.
            dropContext();
            m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tavorin previews");
            if (m_context) {
                pa_context_set_state_callback(m_context, &SoundServerWatch::onState, this);
                if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
                    dropContext();
            }
            while (m_context && pa_context_get_state(m_context) != PA_CONTEXT_READY
                   && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
                pa_threaded_mainloop_wait(m_loop);
        }
        const bool ready = m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return ready && !soundGone.load();
    }

    ~SoundServerWatch()
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        dropContext();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

private:
    SoundServerWatch() = default;

    // With the loop locked.
    void dropContext()
    {
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
        m_reached = false;
    }

    // On the connection's event thread.
    static void onState(pa_context *context, void *self)
    {
        auto *watch = static_cast<SoundServerWatch *>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            watch->m_reached = true;
        else if (!PA_CONTEXT_IS_GOOD(state) && watch->m_reached)
            noteSoundGone();
        pa_threaded_mainloop_signal(watch->m_loop, 0);
    }

    std::mutex m_mutex;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_reached = false; // the server answered on this connection
};

// Qt's lines about a stream that broke or a server that went away: the first tells that
// the sound has gone, and none reaches the log (the players say it once).
QtMessageHandler handlerBeforeSoundLines = nullptr;

bool isLostSoundLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QLatin1String category(context.category ? context.category : "default");
    if (category == QLatin1String("qt.multimedia.pulseaudio.output")) {
        if (message.startsWith(QLatin1String("pa_stream_begin_write error:"))
            || message.startsWith(QLatin1String("pa_stream_write error:"))) {
            noteSoundGone();
            return true;
        }
        return false;
    }
    if (category != QLatin1String("default"))
        return false;
    if (message.startsWith(QLatin1String("\"Stream error:")) || message.startsWith(QLatin1String("Stream error:"))) {
        noteSoundGone();
        return true;
    }
    // Qt's device list trying the server again, every few seconds.
    return soundGone.load()
        && (message.startsWith(QLatin1String("PulseAudioService:"))
            || message.startsWith(QLatin1String("\"PulseAudioService:")));
}

void dropLostSoundLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isLostSoundLine(type, context, message))
        return;
    if (handlerBeforeSoundLines)
        handlerBeforeSoundLines(type, context, message);
    else
        qt_message_output(type, context, message);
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
    PreviewClip(const QAudioDevice &output, const QUrl &url, std::optional<QByteArray> body)
        : m_output(output), m_url(url), m_body(std::move(body))
    {
    }

    // On the clip's thread, as it starts.
    void play()
    {
        if (!SoundServerWatch::shared().mayPlay()) {
            // No sound server: a clip that cannot play, and no player whose renderer would
            // write to an output that never opened.
            emit stateChanged(stateStopped);
            return;
        }
        m_player = new QMediaPlayer(this);
        // The output and the clip belong to the player: deleting it stops its decoding and
        // audio threads first, and only then the output and the clip they read go.
        m_player->setAudioOutput(new QAudioOutput(m_output, m_player));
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
    QAudioDevice m_output;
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
        handlerBeforeSoundLines = qInstallMessageHandler(dropLostSoundLines);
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
    qCDebug(previewLog, "Preview of %s asked", qUtf8Printable(id));
    detachTask(start(id, *address, !loaded, ++m_turn));
}

QCoro::Task<> PreviewPlayer::start(QString id, QUrl url, bool askMusic, quint64 turn)
{
    QPointer<PreviewPlayer> self(this);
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
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || soundGone.load()) {
        // No sound output (no sound server, no device, or the server went away): the clip
        // cannot be played, and its song shows as loaded until it is toggled or stopped, as
        // for a clip that fails. No player is made for it: its audio thread would write to
        // an output that never opened.
        setPlayingID(id);
        setProgress(0);
        emit playbackStateChanged();
        co_return;
    }
    startClip(id, url, output, reply.isSuccess() ? std::optional(reply.body) : std::nullopt);
}

void PreviewPlayer::startClip(const QString &id, const QUrl &url, const QAudioDevice &output, std::optional<QByteArray> body)
{
    deleteEndedClipThreads();
    auto *clip = new PreviewClip(output, url, std::move(body));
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
    if (!m_clip)
        return;
    // The clip stays loaded as one that cannot play, until it is toggled or stopped; its
    // player stops writing to the output that is gone, and tells nothing more.
    QMetaObject::invokeMethod(m_clip, &PreviewClip::hush, Qt::QueuedConnection);
    disconnect(m_clip, nullptr, this, nullptr);
    ++m_clipNumber;
    m_clipState = stateStopped;
    m_position = 0;
    m_duration = 0;
    setProgress(0);
    emit playbackStateChanged();
}

void PreviewPlayer::soundServerGone()
{
    qCInfo(previewLog, "The sound server went away: Guru previews play no sound until Tavorin starts again");
    for (PreviewPlayer *player : std::as_const(livePlayers()))
        player->silence();
}

bool PreviewPlayer::endClipsBeforeExit(QDeadlineTimer deadline)
{
    // Once the sound has gone, Qt's teardown of its output would wait for good.
    if (soundGone.load())
        return false;
    bool ended = true;
    for (QThread *thread : clipThreads())
        ended = thread->wait(deadline) && ended;
    if (soundGone.load())
        return false;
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
    try {
        co_return co_await AppleScriptRunner::shared().run<bool>(
            pauseScript(),
            [pause](const AppleEventDescriptor &reply) {
                const bool paused = notePause(reply);
                pause->answered();
                return paused;
            },
            [pause, calledOff = calledOffByLaterQuit()] {
                if (calledOff())
                    return true;
                pause->arrive();
                return false;
            });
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
