/*
 * Reduces a picture to a small grid, sorts its vivid pixels by hue and hands back a short palette,
 * which the second function lays out as a mesh with the theme's background in the corners. No
 * state is kept between calls, so a caller that wants to avoid repeating the work has to store the
 * result.
 */
#include "artworkcolours.h"

#include "theme.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace ArtworkColours {

QList<QColor> artworkPalette(const QImage &image)
{
    // An empty list means "no colours found"; backdropColours() answers it with its fallback
    // palette.
    if (image.isNull())
        return {};
    constexpr int side = 24;
    // Premultiplied RGBA, drawn over transparent black: a transparent pixel reads black.
    QImage small(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull())
        return {};
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), image);
    }

    struct Sector
    {
        int count = 0;
        float hue = 0, saturation = 0, brightness = 0, score = -1;
    };
    std::array<Sector, 12> sectors{};
    for (int y = 0; y < side; ++y) {
        const uchar *row = small.constScanLine(y);
        for (int x = 0; x < side; ++x) {
            const uchar *p = row + x * 4;
            const QColor colour = QColor::fromRgbF(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
            float h = 0, s = 0, v = 0;
            colour.getHsvF(&h, &s, &v);
            if (!(s > 0.25f && v > 0.2f))
                continue;
            h = std::max(h, 0.f); // achromatic reads -1; not reached past the saturation test
            // Hue runs from 0 to 1, so 0.6 gives 7.2 and sector 7; the modulo folds a hue of
            // exactly 1 back into sector 0.
            Sector &sector = sectors[std::size_t(int(h * 12) % 12)];
            ++sector.count;
            const float score = s * v;
            // The count is carried over, as the whole sector is replaced by its new most vivid
            // pixel.
            if (score > sector.score)
                sector = {sector.count, h, s, v, score};
        }
    }

    std::vector<const Sector *> kept;
    for (const Sector &sector : sectors) {
        if (sector.count >= 4)
            kept.push_back(&sector);
    }
    // Size and vividness weigh together: 100 pixels scoring 0.3 (30) come before 20 scoring 0.9
    // (18).
    std::stable_sort(kept.begin(), kept.end(), [](const Sector *a, const Sector *b) {
        return float(a->count) * a->score > float(b->count) * b->score;
    });
    QList<QColor> palette;
    for (const Sector *sector : kept) {
        if (palette.size() == 4)
            break;
        palette << QColor::fromHsvF(sector->hue, std::min(1.f, sector->saturation * 1.1f),
                                    std::clamp(sector->brightness, 0.55f, 0.95f));
    }
    return palette;
}

QList<QColor> backdropColours(const QImage &image)
{
    const QColor base = Theme::background();
    QList<QColor> p = artworkPalette(image);
    if (p.isEmpty())
        p = {Theme::blue(), Theme::green(), QColor(94, 92, 230)};
    // Wraps short palettes: with the three fallback colours at(3) is blue again, and a single
    // colour fills every place outside the base.
    const auto at = [&p](int i) { return p[i % p.size()]; };
    return {base, at(1), base, at(2), at(0), at(3), base, at(1), base};
}

} // namespace ArtworkColours
