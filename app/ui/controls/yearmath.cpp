/*
 * Maps years to places on a canvas or slider and back, without any state. knobPosition() and
 * yearAt() are inverses apart from rounding and clamping, so a change to one needs the same change
 * in the other. The non-static methods at the end hand the static ones to QML.
 */
#include "yearmath.h"

#include <algorithm>
#include <cmath>

QList<YearMath::Bar> YearMath::bars(const QMap<int, int> &counts, int lower, int upper, int selectionLower,
                                    int selectionUpper, qreal width, qreal height)
{
    QList<Bar> result;
    if (upper < lower || width <= 0 || height <= 0)
        return result;
    // Both bounds count: 1950 to 2026 makes 77 slots, each 5 wide on a canvas of 385.
    const int n = upper - lower + 1;
    const qreal slot = width / n;
    // The scale comes from the years in range alone, so the tallest bar shown fills the height
    // whatever lies outside the bounds.
    int maximum = 0;
    for (auto it = counts.lowerBound(lower); it != counts.end() && it.key() <= upper; ++it)
        maximum = std::max(maximum, it.value());
    if (maximum <= 0)
        return result;
    // A slot of 5 gives a bar of 3.5. The floor of 1 keeps bars visible in very narrow slots,
    // where neighbours may then touch or overlap.
    const qreal barWidth = std::max<qreal>(slot > 4 ? slot - 1.5 : slot - 0.5, 1);
    for (auto it = counts.lowerBound(lower); it != counts.end() && it.key() <= upper; ++it) {
        const int c = it.value();
        if (c <= 0)
            continue;
        // The square root lifts small counts: 1 song against a maximum of 100 on a height of 50
        // gives 5, not 0.5.
        const qreal h = std::max(std::sqrt(double(c) / maximum) * height, 2.0);
        Bar bar;
        bar.year = it.key();
        bar.rect = QRectF((it.key() - lower) * slot, height - h, barWidth, h);
        bar.radius = std::min<qreal>(barWidth / 2, 2.5);
        bar.selected = it.key() >= selectionLower && it.key() <= selectionUpper;
        result.append(bar);
    }
    return result;
}

qreal YearMath::knobPosition(double year, int lower, int upper, qreal width, qreal knob)
{
    const qreal track = width - knob;
    // Equal bounds would otherwise divide by zero.
    const int span = std::max(upper - lower, 1);
    // With a width of 220 and a knob of 20 the track is 200, so 1975 between 1950 and 2000 sits at
    // 100.
    return (year - lower) / span * track;
}

std::optional<int> YearMath::yearAt(double pointerX, int lower, int upper, qreal width, qreal knob)
{
    const qreal track = width - knob;
    // Checked before the arithmetic because clamp lets NaN through, and converting that to int is
    // undefined.
    if (!std::isfinite(pointerX) || !std::isfinite(track) || !std::isfinite(knob) || track <= 0)
        return std::nullopt;
    const int span = std::max(upper - lower, 1);
    // The pointer counts as the knob's centre, hence the half knob: with the same slider, 110
    // gives 0.5 and so 1975.
    const double f = std::clamp((pointerX - knob / 2) / track, 0.0, 1.0);
    // std::round rounds halves away from zero. Bounds of one year count a span of 1,
    // which must not carry the year past the bounds.
    return std::clamp(lower + int(std::round(span * f)), lower, std::max(lower, upper));
}

QList<int> YearMath::axisYears(int lower, int upper)
{
    QList<int> years;
    // Multiplying before dividing makes the last year exactly upper; the ones between are cut to
    // whole years, so a span of 10 gives steps at 0, 2, 5, 7 and 10.
    for (int i = 0; i <= 4; ++i)
        years.append(lower + (upper - lower) * i / 4);
    return years;
}

QStringList YearMath::axisLabels(int lower, int upper, bool released)
{
    QStringList labels;
    const QList<int> years = axisYears(lower, upper);
    for (int i = 0; i < years.size(); ++i) {
        QString text = QString::number(years[i]);
        if (i == 0 && released && years[i] == lower)
            text.prepend(QChar(0x2264));
        labels.append(text);
    }
    return labels;
}

QList<YearMath::Decade> YearMath::decades(int cap)
{
    QList<Decade> result;
    for (int decade = 1960; decade <= 2020; decade += 10) {
        // Padding to two digits turns 2000 into "00s" rather than "0s".
        result.append({QStringLiteral("%1s").arg(decade % 100, 2, 10, QLatin1Char('0')), decade,
                       std::min(decade + 9, cap)});
    }
    return result;
}

qreal YearMath::position(double year, int lower, int upper, qreal width, qreal knob) const
{
    return knobPosition(year, lower, upper, width, knob);
}

QVariant YearMath::yearFor(double pointerX, int lower, int upper, qreal width, qreal knob) const
{
    if (const auto year = yearAt(pointerX, lower, upper, width, knob))
        return *year;
    return {};
}

QStringList YearMath::axis(int lower, int upper, bool released) const
{
    return axisLabels(lower, upper, released);
}
