#pragma once

#include "namekey.h"

#include <QString>

// One pill of the palette: a name with the number of songs that carry it.
struct PaletteName
{
    // A genre found in the library, or a tag: a defined name or one found only in tag blocks.
    enum class Kind { genre, tag };

    QString name; // as shown
    Kind kind = Kind::tag;
    int count = 0;
    bool isTaggable = false; // may be written into a tag block

    // Two palette names with the same name key are the same name.
    [[nodiscard]] NameKey id() const { return NameKey(name); }

    friend bool operator==(const PaletteName &, const PaletteName &) = default;
};

[[nodiscard]] inline size_t qHash(PaletteName::Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}
