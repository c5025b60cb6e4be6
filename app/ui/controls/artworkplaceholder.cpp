/*
 * Paints a rounded gradient tile with centred initials, both derived from one text through
 * PlaceholderArt. The setters store a value, schedule a repaint and emit the one changed signal
 * that the properties share, so a new text also refreshes bindings to the initials.
 */
#include "artworkplaceholder.h"

#include "placeholderart.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

ArtworkPlaceholder::ArtworkPlaceholder(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArtworkPlaceholder::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
    emit changed();
}

void ArtworkPlaceholder::setCornerRadius(qreal radius)
{
    // The comparison is relative, so going from 0 to any other radius counts as a change.
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    update();
    emit changed();
}

QString ArtworkPlaceholder::initials() const
{
    return PlaceholderArt::initials(m_text);
}

void ArtworkPlaceholder::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = boundingRect();
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, PlaceholderArt::topColor(m_text));
    gradient.setColorAt(1, PlaceholderArt::bottomColor(m_text));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(r, m_cornerRadius, m_cornerRadius);

    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    font.setBold(true);
    painter->setFont(font);
    QColor ink(Qt::white);
    ink.setAlphaF(0.9f);
    // Text is drawn with the pen, which was off so that the tile got no outline.
    painter->setPen(ink);
    painter->drawText(r, Qt::AlignCenter, initials());
}
