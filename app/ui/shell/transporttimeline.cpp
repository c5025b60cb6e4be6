#include "transporttimeline.h"

#include "appmodel.h"
#include "motion.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

TransportTimeline::TransportTimeline(QObject *parent) : AppModelView(parent)
{
    // Advances the display between the player's reports; paused, it changes nothing.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        emit changed();
        scheduleTick();
    });
}

QString TransportTimeline::timeText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) ? std::max<qint64>(0, qint64(std::floor(seconds))) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> TransportTimeline::scrubPosition(double x, double width, double duration)
{
    if (!(duration > 0))
        return std::nullopt;
    double f = x / width;
    if (!std::isfinite(f))
        f = std::isnan(f) ? 0.0 : (f > 0 ? 1.0 : 0.0);
    return std::clamp(f, 0.0, 1.0) * duration;
}

double TransportTimeline::position() const
{
    if (m_scrub)
        return *m_scrub;
    return m_model ? m_model->positionNow() : 0.0;
}

double TransportTimeline::duration() const { return m_model ? m_model->duration() : 0.0; }

double TransportTimeline::fraction() const
{
    const double d = duration();
    return d > 0 ? std::min(1.0, position() / d) : 0.0;
}

void TransportTimeline::drag(double x, double width)
{
    const auto at = scrubPosition(x, width, duration());
    if (!at)
        return;
    m_scrub = at;
    emit changed();
}

void TransportTimeline::release()
{
    const auto at = std::exchange(m_scrub, std::nullopt);
    if (at && m_model)
        m_model->seek(*at);
    emit changed();
}

void TransportTimeline::attach(AppModel &model)
{
    for (auto signal : {&AppModel::isPlayingChanged, &AppModel::positionAnchorChanged,
                        &AppModel::positionDateChanged, &AppModel::durationChanged})
        connect(&model, signal, this, &TransportTimeline::scheduleRefresh);
}

void TransportTimeline::rebuild()
{
    scheduleTick();
    emit changed();
}

void TransportTimeline::scheduleTick()
{
    if (!m_model || !m_model->isPlaying()) {
        m_tick.stop();
        return;
    }
    // The next whole second of the song, taken on the first step of the decorations' pace
    // from then on, so the elapsed time changes in a frame they draw anyway: it lags
    // behind the song by less than a step. (A margin for a timer that fires a millisecond
    // early; a position that does not advance is looked at again within a second.)
    constexpr qint64 earlyMargin = 2;
    const double position = m_model->positionNow();
    const double untilNext = std::isfinite(position) ? std::floor(position) + 1 - position : 1.0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 due = Motion::stepAtOrAfter(now + qint64(std::ceil(std::clamp(untilNext, 0.0, 1.0) * 1000)) + earlyMargin);
    m_tick.start(int(std::max<qint64>(1, due - now)));
}
