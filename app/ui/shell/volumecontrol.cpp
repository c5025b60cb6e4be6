#include "volumecontrol.h"

#include "featureusage.h"
#include "systemvolume.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <cmath>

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

VolumeControl::VolumeControl(QObject *parent)
    : QObject(parent),
      m_output{&SystemVolume::setVolume, &SystemVolume::setMuted,
               [] { FeatureUsage::shared().record(FeatureID::macVolume); }, &steadyMs}
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(writeDelayMs);
    connect(&m_pending, &QTimer::timeout, this, &VolumeControl::writePendingLevel);
}

VolumeControl::~VolumeControl() = default;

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
    m_output.setMuted(m_muted);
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
    m_output.setVolume(rounded(m_pendingLevel));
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
