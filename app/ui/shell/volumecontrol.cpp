#include "volumecontrol.h"

#include "featureusage.h"
#include "systemvolume.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

#include <cmath>
#include <optional>
#include <utility>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

constexpr qint64 readingGuardMs = 400;
constexpr int writeDelayMs = 40;

} // namespace

// The writes to the output, on one thread, one at a time and in the order asked. While a
// write waits on a server that does not answer (each wait there is bounded), the writes
// asked meanwhile wait in a queue that keeps only what decides the end state: a level
// replaces the queued level and the queued mute (setting a level unmutes), and a mute
// replaces the queued mute. So the queue holds at most a level and then a mute. A write
// the server did not answer goes back to the queue unless a newer one replaced it, and is
// tried again after a pause: the server ends as the user last set it once it answers.
class VolumeControl::Writer
{
public:
    Writer()
    {
        m_thread.setObjectName(QStringLiteral("Volume writes"));
        m_thread.setMaxThreadCount(1);
        m_thread.setExpiryTimeout(-1);
    }

    // Waits only for the write under way, which the server's bound ends; what is still
    // queued goes unwritten.
    ~Writer()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_closing = true;
            m_volume.reset();
            m_muted.reset();
            m_queued.wakeAll();
        }
        m_thread.waitForDone();
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void setOutput(std::function<bool(int)> setVolume, std::function<bool(bool)> setMuted)
    {
        QMutexLocker lock(&m_mutex);
        m_setVolume = std::move(setVolume);
        m_setMuted = std::move(setMuted);
    }

    void writeVolume(int percent)
    {
        QMutexLocker lock(&m_mutex);
        m_volume = percent;
        m_muted.reset();
        startLocked();
    }

    void writeMuted(bool muted)
    {
        QMutexLocker lock(&m_mutex);
        m_muted = muted;
        startLocked();
    }

private:
    // A pause between tries of a write the server did not answer (each try waits up to
    // the server's bound); a newer write ends it.
    static constexpr int retryPauseMs = 500;

    void startLocked()
    {
        m_queued.wakeAll();
        if (std::exchange(m_running, true))
            return;
        m_thread.start([this] { writeQueued(); });
    }

    // On the writes' thread: writes until the queue is empty.
    void writeQueued()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_closing && (m_volume || m_muted)) {
            std::optional<int> volume = std::exchange(m_volume, std::nullopt);
            std::optional<bool> muted = volume ? std::nullopt : std::exchange(m_muted, std::nullopt);
            const auto setVolume = m_setVolume;
            const auto setMuted = m_setMuted;
            lock.unlock();
            const bool answered = volume ? setVolume(*volume) : setMuted(*muted);
            lock.relock();
            if (answered || m_closing)
                continue;
            // Tried again unless replaced: a level by a newer level, a mute by a newer
            // mute or by a level (which unmutes).
            if (volume && !m_volume)
                m_volume = volume;
            else if (muted && !m_muted && !m_volume)
                m_muted = muted;
            m_queued.wait(&m_mutex, retryPauseMs);
        }
        m_running = false;
    }

    QMutex m_mutex;
    QWaitCondition m_queued; // a write was asked, or the writer goes
    std::function<bool(int)> m_setVolume;
    std::function<bool(bool)> m_setMuted;
    std::optional<int> m_volume; // queued, written first
    std::optional<bool> m_muted; // queued, written after the level
    bool m_running = false;      // a write is under way or about to start
    bool m_closing = false;
    QThreadPool m_thread;        // last: destroyed (and waited for) before the rest
};

VolumeControl::VolumeControl(QObject *parent)
    : QObject(parent),
      m_output{[](int percent) { return SystemVolume::setVolume(percent) != SystemVolume::Written::unanswered; },
               [](bool muted) { return SystemVolume::setMuted(muted) != SystemVolume::Written::unanswered; },
               [] { FeatureUsage::shared().record(FeatureID::macVolume); }, &steadyMs},
      m_writer(std::make_unique<Writer>())
{
    m_writer->setOutput(m_output.setVolume, m_output.setMuted);
    m_pending.setSingleShot(true);
    m_pending.setInterval(writeDelayMs);
    connect(&m_pending, &QTimer::timeout, this, &VolumeControl::writePendingLevel);
}

VolumeControl::~VolumeControl() = default;

void VolumeControl::setOutput(Output output)
{
    m_output = std::move(output);
    m_writer->setOutput(m_output.setVolume, m_output.setMuted);
}

QString VolumeControl::iconFor(double level, bool muted)
{
    if (muted || level < 1)
        return QStringLiteral("speaker.slash.fill");
    if (level < 34)
        return QStringLiteral("speaker.wave.1.fill");
    if (level < 67)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

int VolumeControl::rounded(double level) { return int(std::lround(level)); }

void VolumeControl::setLevel(double level)
{
    if (level == m_level)
        return;
    const QString before = icon();
    m_level = level;
    emit levelChanged();
    if (std::abs(level - m_readLevel) > 0.5) {
        // The user's change: every further change is theirs until the next reading.
        m_readLevel = -1;
        setMuted(false);
        m_lastDrag = m_output.monotonicMs();
        m_pendingLevel = level;
        m_pending.start();
    }
    if (icon() != before)
        emit iconChanged();
}

void VolumeControl::apply(int volume, bool muted)
{
    setMuted(muted);
    if (m_output.monotonicMs() - m_lastDrag <= readingGuardMs)
        return;
    m_pending.stop();
    m_readLevel = volume;
    setLevel(volume);
}

void VolumeControl::toggleMute()
{
    setMuted(!m_muted);
    m_writer->writeMuted(m_muted);
    m_output.recordUse();
}

void VolumeControl::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    const QString before = icon();
    m_muted = muted;
    emit mutedChanged();
    if (icon() != before)
        emit iconChanged();
}

void VolumeControl::writePendingLevel()
{
    m_writer->writeVolume(rounded(m_pendingLevel));
    m_output.recordUse();
}

void VolumeControl::setFollowing(bool on)
{
    if (on == following())
        return;
    if (on) {
        m_watcher = SystemVolume::changes();
        connect(m_watcher.get(), &SystemVolume::Watcher::changed, this, &VolumeControl::readDevice);
        readDevice();
    } else {
        m_watcher.reset();
    }
    emit followingChanged();
}

void VolumeControl::readDevice()
{
    auto task = [](QPointer<VolumeControl> self) -> QCoro::Task<> {
        const auto level = co_await SystemVolume::read();
        if (self && level)
            self->apply(level->volume, level->muted);
    };
    QCoro::connect(task(this), this, [] {});
}
