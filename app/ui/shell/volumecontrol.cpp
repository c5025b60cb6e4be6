#include "volumecontrol.h"

#include "featureusage.h"
#include "systemvolume.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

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
// replaces the queued mute. So the queue holds at most a level and then a mute, and the
// server ends as the user last set it.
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
            m_volume.reset();
            m_muted.reset();
        }
        m_thread.waitForDone();
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void setOutput(std::function<void(int)> setVolume, std::function<void(bool)> setMuted)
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
    void startLocked()
    {
        if (std::exchange(m_running, true))
            return;
        m_thread.start([this] { writeQueued(); });
    }

    // On the writes' thread: writes until the queue is empty.
    void writeQueued()
    {
        for (;;) {
            std::function<void()> write;
            {
                QMutexLocker lock(&m_mutex);
                if (m_volume) {
                    write = [to = *std::exchange(m_volume, std::nullopt), set = m_setVolume] { set(to); };
                } else if (m_muted) {
                    write = [to = *std::exchange(m_muted, std::nullopt), set = m_setMuted] { set(to); };
                } else {
                    m_running = false;
                    return;
                }
            }
            write();
        }
    }

    QMutex m_mutex;
    std::function<void(int)> m_setVolume;
    std::function<void(bool)> m_setMuted;
    std::optional<int> m_volume; // queued, written first
    std::optional<bool> m_muted; // queued, written after the level
    bool m_running = false;      // a write is under way or about to start
    QThreadPool m_thread;        // last: destroyed (and waited for) before the rest
};

VolumeControl::VolumeControl(QObject *parent)
    : QObject(parent),
      m_output{&SystemVolume::setVolume, &SystemVolume::setMuted,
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
