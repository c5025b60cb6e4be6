#pragma once

#include <QString>

// The fonts embedded in the binary: the interface font (Inter, six weights) and the icon
// font. Loading is done once; later calls return the same families.
namespace UiFonts {

struct Families
{
    QString text;
    QString icons;
};

[[nodiscard]] const Families &load();

// Makes the interface font the application's default font.
void applyToApplication();

} // namespace UiFonts
