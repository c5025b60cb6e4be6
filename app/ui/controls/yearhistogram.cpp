/*
 * Draws one bar per year that has songs and lets callers ask about single bars. Every setter
 * stores its value and ends in changed(), which asks for a repaint and announces the bars. Neither
 * the painting nor the queries keep a bar list: each calls YearMath::bars() with the current
 * fields and size, so they agree as long as they pass the same arguments.
 */
#include "yearhistogram.h"

#include "theme.h"
#include "yearmath.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

YearHistogram::YearHistogram(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &YearHistogram::changed);
    connect(this, &QQuickItem::heightChanged, this, &YearHistogram::changed);
}

// Keeps the map as given for the getter and a parsed copy, sorted by year, for the arithmetic.
// Keys that are no whole number are dropped; a value that is no number becomes 0 and so gets no
// bar.
void YearHistogram::setCounts(const QVariantMap &counts)
{
    m_countsVariant = counts;
    m_counts.clear();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        bool ok = false;
        const int year = it.key().toInt(&ok);
        if (ok)
            m_counts.insert(year, it.value().toInt());
    }
    emit countsChanged();
    changed();
}

// Bounds are set one at a time; while lower lies above upper, bars() returns an empty list and
// nothing is drawn.
void YearHistogram::setLower(int year)
{
    if (m_lower == year)
        return;
    m_lower = year;
    emit boundsChanged();
    changed();
}

void YearHistogram::setUpper(int year)
{
    if (m_upper == year)
        return;
    m_upper = year;
    emit boundsChanged();
    changed();
}

void YearHistogram::setSelectionLower(int year)
{
    if (m_selectionLower == year)
        return;
    m_selectionLower = year;
    emit selectionChanged();
    changed();
}

void YearHistogram::setSelectionUpper(int year)
{
    if (m_selectionUpper == year)
        return;
    m_selectionUpper = year;
    emit selectionChanged();
    changed();
}

void YearHistogram::changed()
{
    update();
    emit barsChanged();
}

int YearHistogram::barCount() const
{
    return int(YearMath::bars(m_counts, m_lower, m_upper, m_selectionLower, m_selectionUpper, width(), height())
                   .size());
}

qreal YearHistogram::barHeight(int year) const
{
    for (const auto &bar : YearMath::bars(m_counts, m_lower, m_upper, m_selectionLower, m_selectionUpper,
                                          width(), height())) {
        if (bar.year == year)
            return bar.rect.height();
    }
    return 0;
}

// False both for a bar outside the selection and for a year without a bar.
bool YearHistogram::barSelected(int year) const
{
    for (const auto &bar : YearMath::bars(m_counts, m_lower, m_upper, m_selectionLower, m_selectionUpper,
                                          width(), height())) {
        if (bar.year == year)
            return bar.selected;
    }
    return false;
}

qreal YearHistogram::barWidth(int year) const
{
    for (const auto &bar : YearMath::bars(m_counts, m_lower, m_upper, m_selectionLower, m_selectionUpper,
                                          width(), height())) {
        if (bar.year == year)
            return bar.rect.width();
    }
    return 0;
}

void YearHistogram::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // Without this the painter's default pen would outline each bar.
    painter->setPen(Qt::NoPen);
    const qreal h = height();
    for (const auto &bar : YearMath::bars(m_counts, m_lower, m_upper, m_selectionLower, m_selectionUpper,
                                          width(), h)) {
        const QRectF r = bar.rect;
        const qreal radius = bar.radius;
        QPainterPath path;
        // Runs from the bottom left up, across and down again. The corner itself is the control
        // point of each curve, so only the top is rounded and the bar stands square on the bottom
        // edge. The radius is at most half the bar's width, which keeps the two curves from
        // crossing.
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        if (bar.selected) {
            // The gradient spans the whole canvas, so a short bar shows its deeper part.
            QLinearGradient gradient(r.center().x(), 0, r.center().x(), h);
            // On a canvas 40 high, a bar 10 high covers the stops from 0.75 to 1, while the
            // tallest bar runs through all three colours.
            gradient.setColorAt(0, QColor(94, 174, 255));
            gradient.setColorAt(0.5, Theme::blue());
            gradient.setColorAt(1, QColor(58, 58, 208));
            painter->setBrush(gradient);
        } else {
            painter->setBrush(Theme::alpha(Qt::white, 0.10));
        }
        painter->drawPath(path);
    }
}
