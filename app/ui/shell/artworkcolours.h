#pragma once

#include <QColor>
#include <QImage>
#include <QList>

// Colours for a backdrop from a song's artwork: up to four vivid colours found on a
// 24 × 24 reduction of the picture, and the nine colours of a 3 × 3 mesh around them
// with dark corners. Pure functions; they never fail.
namespace ArtworkColours {

// Most vivid colour of each of the twelve 30° hue sectors that hold at least 4 pixels
// saturated above 0.25 and brighter than 0.2, strongest sectors first, at most four;
// saturation raised by a tenth, brightness kept within 0.55...0.95.
[[nodiscard]] QList<QColor> artworkPalette(const QImage &image);

// Row by row: base, p[1], base / p[2], p[0], p[3] / base, p[1], base (indices mod the
// palette's size), with blue, green and indigo when the artwork has no colours of its own.
[[nodiscard]] QList<QColor> backdropColours(const QImage &image);

} // namespace ArtworkColours
