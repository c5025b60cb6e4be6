/*
 * Strokes a dashed rounded outline that stays within the item's bounds. The setters ignore an
 * unchanged value, otherwise they store it and schedule the repaint in which paint() derives
 * dashes, inset and corners from the stored fields.
 */
#include "dashedcapsule.h"

#include <QPainter>
#include <QPen>

DashedCapsule::DashedCapsule(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DashedCapsule::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void DashedCapsule::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    update();
    emit changed();
}

void DashedCapsule::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    emit changed();
}

void DashedCapsule::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setDashPattern({4 / m_lineWidth, 3 / m_lineWidth}); // the pattern counts in line widths
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A stroke straddles its path, so half of it would be clipped at the edge without this inset.
    const qreal inset = m_lineWidth / 2;
    const QRectF r = boundingRect().adjusted(inset, inset, -inset, -inset);
    // With radius 6 and width 1.5 the path gets 5.25, which puts the stroke's outer edge at 6.
    const qreal radius = m_radius < 0 ? std::min(r.width(), r.height()) / 2 : std::max<qreal>(0, m_radius - inset);
    painter->drawRoundedRect(r, radius, radius);
}
