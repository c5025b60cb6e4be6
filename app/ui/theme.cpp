/*
 * Softens a copied colour, clamping opacity to 0–1, so 1.5 gives opaque.
 */
#include "theme.h"

#include <algorithm>

QColor Theme::alpha(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return result;
}
