#pragma once

#include "namekey.h"
#include "tagmark.h"

#include <QString>

// One entry of a tag block. The name is kept in compact form.
struct TagEntry
{
    TagEntry() = default;
    // Stores the compact form of the given name.
    TagEntry(const QString &name, TagMark mark);

    QString name;
    TagMark mark = TagMark::has;

    // Entries with the same key are the same name, whatever their case.
    [[nodiscard]] NameKey key() const { return NameKey(name); }

    // Names compare by canonical equivalence.
    [[nodiscard]] bool operator==(const TagEntry &other) const;
};
