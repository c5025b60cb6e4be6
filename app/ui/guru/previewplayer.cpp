#include "previewplayer.h"

#include "applescriptrunner.h"
#include "discovertexts.h"
#include "gurudiscoverviewparts.h"
#include "webclient.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>

#include <atomic>
#include <cmath>
#include <utility>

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

} // namespace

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
    livePlayers().append(this);
}

PreviewPlayer::~PreviewPlayer()
{
    livePlayers().removeOne(this);
    tearDown();
}

QString PreviewPlayer::playbackState() const
{
    if (!m_player)
        return m_playingID.isEmpty() ? u"stopped"_s : u"loading"_s;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return u"playing"_s;
    case QMediaPlayer::PausedState:
        return u"paused"_s;
    case QMediaPlayer::StoppedState:
        break;
    }
    return u"stopped"_s;
}

qint64 PreviewPlayer::position() const { return m_player ? m_player->position() : 0; }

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
    if (output.isNull()) {
        // No sound output (no sound server, no device): the clip cannot be played, and its
        // song shows as loaded until it is toggled or stopped, as for a clip that fails.
        // No player is made for it: its audio thread would write to a sink that never opened.
        setPlayingID(id);
        setProgress(0);
        emit playbackStateChanged();
        co_return;
    }
    m_player = new QMediaPlayer(this);
    // The output and the clip belong to the player: deleting it stops its decoding and
    // audio threads first, and only then the output and the clip they read go.
    m_output = new QAudioOutput(output, m_player);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::positionChanged, this, &PreviewPlayer::onPosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &PreviewPlayer::playbackStateChanged);
    QMediaPlayer *player = m_player;
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
        // Only the end of the clip this player was made for ends the run.
        if (status == QMediaPlayer::EndOfMedia && player == m_player)
            QMetaObject::invokeMethod(this, &PreviewPlayer::stop, Qt::QueuedConnection);
    });
    if (reply.isSuccess()) {
        auto *clip = new QBuffer(m_player);
        clip->setData(reply.body);
        clip->open(QIODevice::ReadOnly);
        m_player->setSourceDevice(clip, url);
    }
    setPlayingID(id);
    setProgress(0);
    m_player->play();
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
    if (m_player) {
        // Not stopped first: a stop rewinds the clip and sets its decoding going again (at
        // the clip's end too) just before the deletion ends it. Deleting the player ends
        // its playback; its output and clip go after it.
        m_player->disconnect(this);
        std::exchange(m_player, nullptr)->deleteLater();
        m_output = nullptr;
    }
    setPlayingID({});
    setProgress(0);
    emit playbackStateChanged();
}

void PreviewPlayer::onPosition(qint64 ms)
{
    if (!m_player)
        return;
    const qint64 duration = m_player->duration();
    if (duration <= 0)
        return;
    // Four updates a second are enough for the ring.
    const double value = double(ms) / double(duration);
    if (std::abs(value - m_progress) * double(duration) < progressIntervalMs && value < 1.0)
        return;
    setProgress(value);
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
