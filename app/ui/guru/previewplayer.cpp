#include "previewplayer.h"

#include "applescriptrunner.h"
#include "discovertexts.h"
#include "gurudiscoverviewparts.h"
#include "previewsound.h"
#include "qtfalsealarm.h"
#include "webclient.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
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
// sound output hangs in its deletion is never deleted.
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

// Whether a body begins as a sound file does (MP4/M4A, MP3 or ADTS, WAV, AIFF, Ogg, FLAC,
// CAF): a page, an empty body or junk is not given to the decoder, which says nothing of a
// clip it cannot read.
bool looksLikeSound(const QByteArray &body)
{
    if (body.size() < 12)
        return false;
    const auto byte = [&body](qsizetype at) { return quint8(body.at(at)); };
    return body.mid(4, 4) == "ftyp" || body.startsWith("ID3") || (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0)
        || (body.startsWith("RIFF") && body.mid(8, 4) == "WAVE") || (body.startsWith("FORM") && body.mid(8, 3) == "AIF")
        || body.startsWith("OggS") || body.startsWith("fLaC") || body.startsWith("caff");
}

} // namespace

// One clip, decoded and played on the clip's own thread. The clip is decoded to PCM in
// memory first (ready() says so), and once told to play, the sound output pulls it from there: Qt's own player would have its
// renderer thread write into the output's device, which the output drops when its stream
// fails under it (the sound server going away), and a write then lands on a device that is
// gone. Here only the output's own timer, on this thread, reads from a buffer of ours.
class PreviewPlayback : public QObject
{
    Q_OBJECT
public:
    // How often the position is told while the clip plays.
    static constexpr int positionIntervalMs = 100;
    // A decoder that gives nothing for this long has stopped on a clip it cannot read (it
    // says nothing then). A clip in memory gives its first sound within milliseconds.
    static constexpr int decodeStallMs = 3000;

    explicit PreviewPlayback(QByteArray body) : m_body(std::move(body)) {}

    // On the clip's thread, as it starts: the clip is decoded into memory, and ready() or
    // failed() tells how that ended.
    void decode()
    {
        if (!looksLikeSound(*m_body)) {
            fail(u"decoding: the clip is not sound (%1 bytes)"_s.arg(m_body->size()));
            return;
        }
        m_decoder = new QAudioDecoder(this);
        // The clip goes with its decoder.
        auto *source = new QBuffer(m_decoder);
        source->setData(std::exchange(m_body, std::nullopt).value());
        source->open(QIODevice::ReadOnly);
        m_decoder->setSourceDevice(source);
        connect(m_decoder, &QAudioDecoder::bufferReady, this, &PreviewPlayback::takeDecoded);
        connect(m_decoder, &QAudioDecoder::finished, this, &PreviewPlayback::decoded);
        connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
                [this](QAudioDecoder::Error) { fail(u"decoding: "_s + m_decoder->errorString()); });
        m_stall = new QTimer(this);
        m_stall->setSingleShot(true);
        m_stall->setInterval(decodeStallMs);
        connect(m_stall, &QTimer::timeout, this, [this] { fail(u"decoding: the decoder stopped"_s); });
        m_stall->start();
        m_decoder->start();
    }

    // On the clip's thread: its sound has gone. The output is given nothing more to write,
    // and a clip still decoding does not start. The output itself is not paused: pausing
    // waits on the server for a stream that has gone, which fails inside libpulse.
    void hush()
    {
        m_hushed = true;
        if (m_ticks)
            m_ticks->stop();
        if (m_pcmDevice)
            m_pcmDevice->seek(m_pcmDevice->size());
        setState(statePaused);
    }

    // On the clip's thread: the output and the decoder go, then the thread ends (and this
    // object with it). An output whose sound server went away may keep the thread here.
    void end()
    {
        dropDecoder();
        if (m_ticks)
            m_ticks->stop();
        if (m_sink) {
            disconnect(m_sink, nullptr, this, nullptr);
            m_sink->stop();
            delete std::exchange(m_sink, nullptr);
        }
        QThread::currentThread()->quit();
    }

signals:
    // Decoded: the clip plays once told to.
    void ready();
    void positionChanged(qint64 ms, qint64 duration);
    void stateChanged(const QString &state);
    void ended();
    // The clip cannot be played (not sound, or its output failed): it ends, and says so.
    void failed();
    // The output, playing, stood still for `PreviewPlayer::soundStallMs`: its sound server
    // does not answer. Nothing more is played.
    void stalled();

private:
    void takeDecoded()
    {
        const QAudioBuffer buffer = m_decoder->read();
        if (!buffer.isValid())
            return;
        if (!m_format.isValid())
            m_format = buffer.format();
        m_pcm.append(buffer.constData<char>(), buffer.byteCount());
        m_stall->start();
    }

    void decoded()
    {
        dropDecoder();
        if (!m_format.isValid() || m_pcm.isEmpty()) {
            fail(u"decoding: no sound in the clip"_s);
            return;
        }
        if (m_hushed)
            return;
        m_durationMs = m_format.durationForBytes(qint32(std::min<qsizetype>(m_pcm.size(), INT_MAX))) / 1000;
        m_pcmDevice = new QBuffer(this);
        m_pcmDevice->setData(std::exchange(m_pcm, {}));
        m_pcmDevice->open(QIODevice::ReadOnly);
        emit ready();
    }

public:
    // On the clip's thread, once decoded and Music has answered: the sound server answered
    // before the clip was fetched, and Qt's output found a device then.
    void play()
    {
        if (m_hushed || !m_pcmDevice || m_sink)
            return;
        // The output of the default device, looked up here, pulling the clip from memory.
        m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), m_format, this);
        connect(m_sink, &QAudioSink::stateChanged, this, &PreviewPlayback::onSinkState);
        m_ticks = new QTimer(this);
        m_ticks->setInterval(positionIntervalMs);
        connect(m_ticks, &QTimer::timeout, this, &PreviewPlayback::tick);
        m_sink->start(m_pcmDevice);
        // An output that could not open stays stopped, without a word of its state.
        if (m_sink->state() == QAudio::StoppedState)
            onSinkState(QAudio::StoppedState);
        else
            m_ticks->start();
    }

private:
    // While the output plays: where it is, and whether it still moves. An output whose sound
    // server hangs stays active and keeps its place; nothing else tells of it.
    void tick()
    {
        const qint64 processed = m_sink->processedUSecs();
        if (processed != m_processed || m_state != statePlaying) {
            m_processed = processed;
            m_still.start();
        } else if (m_still.hasExpired(PreviewPlayer::soundStallMs)) {
            // Nothing more is given to the output; it goes, with this clip, when told to end.
            m_hushed = true;
            m_ticks->stop();
            qCInfo(previewLog, "A Guru preview's sound output stood still for %lld ms", m_still.elapsed());
            emit stalled();
            return;
        }
        emit positionChanged(processed / 1000, m_durationMs);
    }

    void onSinkState(QAudio::State state)
    {
        switch (state) {
        case QAudio::ActiveState:
            if (m_hushed)
                break;
            if (m_state != statePlaying)
                m_still.start();
            setState(statePlaying);
            if (!m_ticks->isActive())
                m_ticks->start();
            break;
        case QAudio::SuspendedState:
            setState(statePaused);
            break;
        case QAudio::IdleState:
            // Idle with the clip read to its end: it has played out. Idle before that is an
            // output waiting for more, which the clip in memory gives at the next read.
            if (m_pcmDevice && m_pcmDevice->atEnd() && !m_hushed) {
                m_ticks->stop();
                emit positionChanged(m_durationMs, m_durationMs);
                setState(stateStopped);
                emit ended();
            }
            break;
        case QAudio::StoppedState:
            if (m_ticks)
                m_ticks->stop();
            switch (m_sink->error()) {
            case QAudio::FatalError:
                // The output lost its sound server (or found none): the sound is off.
                setState(stateStopped);
                PreviewSound::turnOff(PreviewSound::Why::wentAway);
                break;
            case QAudio::OpenError:
            case QAudio::IOError:
                fail(u"the sound output stopped (error %1)"_s.arg(int(m_sink->error())));
                break;
            case QAudio::NoError:
            case QAudio::UnderrunError:
                setState(stateStopped);
                break;
            }
            break;
        }
    }

    // The clip cannot be played: it ends as a clip that has played out. An output that
    // stopped because the sound server went away is not such an end: the sound is off,
    // which ends the run on its own.
    void fail(const QString &why)
    {
        dropDecoder();
        if (m_failed)
            return;
        m_failed = true;
        setState(stateStopped);
        if (PreviewSound::isOff())
            return;
        qCInfo(previewLog, "A Guru preview cannot be played: %s", qUtf8Printable(why));
        emit failed();
    }

    // Also from the decoder's own signals: it goes once they have returned.
    void dropDecoder()
    {
        if (m_stall)
            m_stall->stop();
        if (m_decoder) {
            disconnect(m_decoder, nullptr, this, nullptr);
            m_decoder->stop();
            std::exchange(m_decoder, nullptr)->deleteLater();
        }
    }

    void setState(const QString &state)
    {
        if (state == m_state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

    std::optional<QByteArray> m_body; // the clip, until decoded
    QAudioDecoder *m_decoder = nullptr;
    QTimer *m_stall = nullptr;
    QAudioFormat m_format;
    QByteArray m_pcm;                 // decoded so far
    QBuffer *m_pcmDevice = nullptr;   // all of it, pulled by the output
    QAudioSink *m_sink = nullptr;
    QTimer *m_ticks = nullptr;
    qint64 m_processed = -1;          // where the output was at the last tick
    QElapsedTimer m_still;            // since it was last seen moving
    qint64 m_durationMs = 0;
    QString m_state = stateLoading;
    bool m_hushed = false;
    bool m_failed = false;
};

QString PreviewPlayer::pauseScript()
{
    return u"tell application \"Music\"\n    if player state is playing then\n        pause\n        return true\n    end if\n    return false\nend tell"_s;
}

QString PreviewPlayer::resumeScript() { return u"tell application \"Music\" to play"_s; }

PreviewPlayer::PreviewPlayer(QObject *parent) : QObject(parent)
{
    // Debian's GStreamer set has no AAC decoder for the catalogue's M4A clips; FFmpeg decodes
    // them. Chosen before the first decoder is made, unless the environment says otherwise.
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
    m_startWatch.setSingleShot(true);
    m_startWatch.setInterval(startBoundMs);
    connect(&m_startWatch, &QTimer::timeout, this, [this] {
        if (!m_clip)
            return;
        qCInfo(previewLog, "A Guru preview's sound output did not start within %d ms", startBoundMs);
        stop();
        emit couldNotPlay(noStartText());
    });
}

PreviewPlayer::~PreviewPlayer()
{
    livePlayers().removeOne(this);
    tearDown();
}

QString PreviewPlayer::playbackState() const
{
    if (!m_clip)
        return m_playingID.isEmpty() && m_loadingID.isEmpty() ? stateStopped : stateLoading;
    return m_clipState;
}

qint64 PreviewPlayer::position() const { return m_clip ? m_position : 0; }

void PreviewPlayer::toggle(const QString &id, const QString &url)
{
    // The preview loaded, or on its way, is stopped.
    if (!id.isEmpty() && (m_playingID == id || m_loadingID == id)) {
        stop();
        return;
    }
    const std::optional<QUrl> address = DiscoverTexts::mediaAddress(url.isEmpty() ? std::nullopt : std::optional(url));
    if (!address)
        return;
    const bool loaded = !m_playingID.isEmpty();
    tearDown();
    m_askedID = id;
    setLoadingID(id);
    qCDebug(previewLog, "Preview of %s asked", qUtf8Printable(id));
    detachTask(start(id, *address, !loaded, ++m_turn));
}

QCoro::Task<> PreviewPlayer::start(QString id, QUrl url, bool askMusic, quint64 turn)
{
    QPointer<PreviewPlayer> self(this);
    // Whether the clip can be heard, before anything else: a clip that cannot be heard is
    // not fetched, and leaves Music playing.
    const PreviewSound::Answer sound = co_await PreviewSound::ask();
    if (!self || turn != m_turn)
        co_return;
    if (sound != PreviewSound::Answer::plays) {
        cannotPlay(sound);
        co_return;
    }
    // The clip is fetched here, so its decoder reads it from memory: opening an address
    // itself, the decoder would wait for the network on the GUI thread. Music is asked
    // only once the clip has come and is sound.
    WebClient client;
    client.setMaxBodyBytes(maxClipBytes);
    client.setTimeoutMs(fetchBoundMs);
    const WebReply reply = co_await client.get(url);
    if (!self || turn != m_turn)
        co_return;
    if (!reply.isSuccess()) {
        cannotFetch(reply);
        co_return;
    }
    if (PreviewSound::isOff()) {
        // The sound went while the clip came: no output is made for it (it would write to
        // a server that is gone).
        cannotPlay(PreviewSound::Answer::off);
        co_return;
    }
    startClip(id, reply.body, askMusic, turn);
}

QCoro::Task<> PreviewPlayer::playDecoded(QString id, bool askMusic, quint64 turn)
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
    if (turn != m_turn || !m_clip)
        co_return;
    setLoadingID({});
    setPlayingID(id);
    setProgress(0);
    qCDebug(previewLog, "Preview of %s starting", qUtf8Printable(id));
    QMetaObject::invokeMethod(m_clip, &PreviewPlayback::play, Qt::QueuedConnection);
    // An output that never starts (its sound server hanging as it opens) ends the run.
    m_startWatch.start();
}

void PreviewPlayer::cannotFetch(const WebReply &reply)
{
    const QString why = reply.hasAnswer() ? u"HTTP status %1"_s.arg(reply.status) : reply.errorText;
    qCInfo(previewLog, "A Guru preview could not be fetched: %s", qUtf8Printable(why));
    QString text = unfetchedText();
    if (reply.error == WebReply::ErrorKind::timeout)
        text = tooSlowText();
    else if (reply.error == WebReply::ErrorKind::tooLarge)
        text = unplayableText();
    else if (reply.hasAnswer() && reply.status >= 400 && reply.status < 500)
        text = unavailableText();
    stop();
    emit couldNotPlay(text);
}

void PreviewPlayer::cannotPlay(PreviewSound::Answer why)
{
    qCDebug(previewLog, "Preview of %s cannot play", qUtf8Printable(m_askedID));
    // The run ends here: the player a preview before paused plays again.
    stop();
    emit couldNotPlay(why == PreviewSound::Answer::noAnswer ? noAnswerText() : noSoundText());
}

void PreviewPlayer::startClip(const QString &id, QByteArray body, bool askMusic, quint64 turn)
{
    deleteEndedClipThreads();
    auto *clip = new PreviewPlayback(std::move(body));
    auto *thread = new QThread;
    thread->setObjectName(u"Preview clip"_s);
    clip->moveToThread(thread);
    connect(thread, &QThread::started, clip, &PreviewPlayback::decode);
    connect(thread, &QThread::finished, clip, &QObject::deleteLater);
    // A clip's messages still on their way when the next clip has come are dropped.
    const quint64 number = ++m_clipNumber;
    connect(clip, &PreviewPlayback::ready, this, [this, number, id, askMusic, turn] {
        if (number == m_clipNumber && m_clip && turn == m_turn)
            detachTask(playDecoded(id, askMusic, turn));
    });
    connect(clip, &PreviewPlayback::positionChanged, this,
            [this, number](qint64 ms, qint64 duration) { onPosition(number, ms, duration); });
    connect(clip, &PreviewPlayback::stateChanged, this, [this, number](const QString &state) { setClipState(number, state); });
    connect(clip, &PreviewPlayback::ended, this, [this, number] {
        // Only the end of the clip loaded now ends the run.
        if (number == m_clipNumber && m_clip)
            QMetaObject::invokeMethod(this, &PreviewPlayer::stop, Qt::QueuedConnection);
    });
    connect(clip, &PreviewPlayback::failed, this, [this, number] {
        if (number != m_clipNumber || !m_clip)
            return;
        QMetaObject::invokeMethod(this, &PreviewPlayer::stop, Qt::QueuedConnection);
        emit couldNotPlay(unplayableText());
    });
    connect(clip, &PreviewPlayback::stalled, this, [this, number] {
        if (number != m_clipNumber || !m_clip)
            return;
        // The server hangs under the clip: the run ends as one asked while it hangs does.
        PreviewSound::tellNoAnswer();
        cannotPlay(PreviewSound::Answer::noAnswer);
    });
    clipThreads().push_back(thread);
    m_clip = clip;
    m_clipState = stateLoading;
    m_position = 0;
    m_duration = 0;
    qCDebug(previewLog, "Preview of %s decoding", qUtf8Printable(id));
    thread->start();
    emit playbackStateChanged();
}

void PreviewPlayer::stop()
{
    ++m_turn;
    m_askedID.clear();
    setLoadingID({});
    tearDown();
    // A toggle still waiting for the player's answer settles the run when it comes.
    if (m_musicWasPlaying && m_pending == 0) {
        m_musicWasPlaying = false;
        detachTask(resumeMusic());
    }
}

void PreviewPlayer::tearDown()
{
    m_startWatch.stop();
    if (m_clip) {
        // Its output goes on its own thread, and its late messages are not taken up.
        disconnect(m_clip, nullptr, this, nullptr);
        ++m_clipNumber;
        QMetaObject::invokeMethod(std::exchange(m_clip, nullptr), &PreviewPlayback::end, Qt::QueuedConnection);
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
    if (state == statePlaying)
        m_startWatch.stop();
    qCDebug(previewLog, "Preview of %s %s", qUtf8Printable(m_playingID), qUtf8Printable(state));
    emit playbackStateChanged();
}

void PreviewPlayer::silence()
{
    emit soundOffChanged();
    if (!m_clip)
        return;
    // The clip playing cannot be heard any more: its output stops reading the clip to
    // write to a server that is gone (it goes on its own thread), the run ends and the
    // player plays again.
    QMetaObject::invokeMethod(m_clip, &PreviewPlayback::hush, Qt::QueuedConnection);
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

QString PreviewPlayer::unplayableText() { return u"This song's preview can't be played: try another song"_s; }

QString PreviewPlayer::noAnswerText() { return u"The sound server does not answer: try again in a moment"_s; }

QString PreviewPlayer::unavailableText() { return u"This song's preview isn't available: try another song"_s; }

QString PreviewPlayer::unfetchedText() { return u"Couldn't fetch the preview: try again in a moment"_s; }

QString PreviewPlayer::tooSlowText() { return u"The preview took too long to come: try again in a moment"_s; }

QString PreviewPlayer::noStartText() { return u"The sound output didn't start: try again in a moment"_s; }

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
        if (PreviewSound::soundThreadWaitsOn() == PreviewSound::Waiting::serverAnswer)
            qCInfo(previewLog, "Quitting while a Guru preview still waits for the sound server's answer");
        else
            qCInfo(previewLog, "Quitting while Qt's sound output still waits for the sound server");
        return false;
    }
    if (!ended) {
        qCInfo(previewLog, "Quitting while a Guru preview's sound output is still closing");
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

void PreviewPlayer::setLoadingID(const QString &id)
{
    if (id == m_loadingID)
        return;
    m_loadingID = id;
    emit loadingIDChanged();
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
        player->setLoadingID({});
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
