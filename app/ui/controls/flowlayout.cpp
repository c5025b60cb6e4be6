/*
 * Arranges visible children in wrapping rows and can move them there with springs. Changes to
 * children, width or spacing only call polish(), so several in one frame end in a single layout()
 * pass. That pass measures the children, has the static row builder group them by index, and hands
 * each position to place(). There a child is either set directly or given a target in m_moving,
 * which step() works through on a timer until it is empty.
 */
#include "flowlayout.h"

#include "motion.h"

#include <algorithm>
#include <cmath>

QList<FlowLayout::Row> FlowLayout::rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing,
                                        qreal lineSpacing)
{
    QList<Row> result;
    Row current;
    qreal y = 0;
    const bool bounded = maxWidth >= 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const qreal w = sizes[i].width();
        const qreal h = sizes[i].height();
        qreal candidate = current.items.isEmpty() ? w : current.width + spacing + w;
        // A row wraps only if it already holds something, so an oversized item cannot leave an
        // empty row behind. With widths 40, 40, 40, spacing 10 and a limit of 100, the candidates
        // are 40, 90 and 140; the third item starts a new row at width 40.
        if (bounded && candidate > maxWidth && !current.items.isEmpty()) {
            current.y = y;
            result.append(current);
            y += current.height + lineSpacing;
            current = Row();
            candidate = w;
        }
        current.width = candidate;
        current.height = std::max(current.height, h);
        current.items.append(i);
    }
    // The loop stores a row only when the next one begins, so the last is still pending here.
    if (!current.items.isEmpty()) {
        current.y = y;
        result.append(current);
    }
    return result;
}

QSizeF FlowLayout::extent(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return {0, 0};
    qreal widest = 0;
    for (const Row &r : rows)
        widest = std::max(widest, r.width);
    return {widest, rows.last().y + rows.last().height};
}

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent)
{
    m_stepTimer.setInterval(16);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &FlowLayout::step);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    polish();
    emit spacingChanged();
}

void FlowLayout::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_lineSpacing, spacing))
        return;
    m_lineSpacing = spacing;
    polish();
    emit lineSpacingChanged();
}

void FlowLayout::setCentered(bool centered)
{
    if (m_centered == centered)
        return;
    m_centered = centered;
    polish();
    emit centeredChanged();
}

void FlowLayout::setAnimated(bool animated)
{
    if (m_animated == animated)
        return;
    m_animated = animated;
    // No new layout is needed: the flag only decides how later place() calls move a child, and
    // springs already running carry on.
    emit animatedChanged();
}

void FlowLayout::forceLayout()
{
    layout();
}

void FlowLayout::updatePolish()
{
    layout();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Both hashes are keyed by raw pointer, so a departing child must leave them before it can
        // be destroyed, or step() would move a dead item. If it returns later it counts as new and
        // appears without a spring.
        disconnect(data.item, nullptr, this, nullptr);
        m_moving.remove(data.item);
        m_placed.remove(data.item);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because rows depend on width alone, and layout() itself can change the
    // height through the implicit height.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

QList<QQuickItem *> FlowLayout::placedChildren() const
{
    // Invisible children and empty ones (a Repeater) take no place.
    QList<QQuickItem *> result;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible() && (child->width() > 0 || child->height() > 0))
            result.append(child);
    }
    return result;
}

void FlowLayout::layout()
{
    const QList<QQuickItem *> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes.append(child->size());

    const QSizeF unwrapped = extent(rows(sizes, -1, m_spacing, m_lineSpacing));
    // This comes before width() is read below, since an item without an explicit width takes its
    // implicit one.
    setImplicitWidth(unwrapped.width());

    const QList<Row> placed = rows(sizes, width() > 0 ? width() : unwrapped.width(), m_spacing, m_lineSpacing);
    for (const Row &row : placed) {
        qreal x = 0;
        for (int i : row.items) {
            const QSizeF s = sizes[i];
            const qreal y = row.y + (m_centered ? (row.height - s.height()) / 2 : 0);
            place(children[i], QPointF(x, y));
            x += s.width() + m_spacing;
        }
    }
    setImplicitHeight(extent(placed).height());
    if (m_rowCount != placed.size()) {
        m_rowCount = int(placed.size());
        emit rowCountChanged();
    }
}

void FlowLayout::place(QQuickItem *child, QPointF position)
{
    // Recorded even when not animated, so switching animation on later springs the children
    // already in place.
    const bool known = m_placed.value(child, false);
    m_placed.insert(child, true);
    if (!m_animated || !known || !window()) {
        // Dropping a running spring keeps step() from pulling the child away from the position set
        // here.
        m_moving.remove(child);
        child->setPosition(position);
        return;
    }
    if (child->position() == position && !m_moving.contains(child))
        return;
    // A child already in motion keeps its velocity and only gets a new target, so a relayout
    // midway does not make it jerk.
    auto it = m_moving.find(child);
    if (it == m_moving.end())
        it = m_moving.insert(child, Spring{position, {}});
    else
        it->target = position;
    // The clock restarts only from rest; resetting it during a run would disturb the step count of
    // the other moving children.
    if (!m_stepTimer.isActive()) {
        m_clock.start();
        m_lastStep = 0;
        m_stepTimer.start();
    }
}

void FlowLayout::step()
{
    // The same fixed 16 ms steps as SpringAnimation, so both springs feel alike.
    const qint64 now = m_clock.elapsed();
    // At 50 ms since the last step this gives 3 steps and books 48 ms, leaving 2 ms for the next
    // tick. At least one step runs even if the timer fires early, and at most 8 after a stall, so
    // children do not leap.
    const int steps = std::clamp(int((now - m_lastStep) / 16), 1, 8);
    m_lastStep += qint64(steps) * 16;
    const double k = Motion::listSpring();
    const double c = Motion::listDamping();
    for (auto it = m_moving.begin(); it != m_moving.end();) {
        QQuickItem *child = it.key();
        QPointF p = child->position();
        for (int s = 0; s < steps; ++s) {
            // Velocity is updated before position, and the spring and damping factors apply per
            // step, not per second; changing the step length would change the feel.
            it->velocity = it->velocity + k * (it->target - p) - c * it->velocity;
            p += it->velocity * 0.016;
        }
        const QPointF left = it->target - p;
        // Both distance and speed must be small, since a child swinging through its target is
        // close but still fast.
        if (std::abs(left.x()) < 0.25 && std::abs(left.y()) < 0.25
            && std::abs(it->velocity.x()) < 0.25 && std::abs(it->velocity.y()) < 0.25) {
            child->setPosition(it->target);
            it = m_moving.erase(it);
        } else {
            child->setPosition(p);
            ++it;
        }
    }
    if (m_moving.isEmpty())
        m_stepTimer.stop();
}
