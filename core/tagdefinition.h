#pragma once

#include "namekey.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A defined palette name: where it belongs, what it means, and whether the user made it.
// Starting names come from the seed file; the names the user adds are stored in the
// settings file ("userTags").
struct TagDefinition
{
    QString name;       // as shown
    QString section;    // "Genre", "Vibe" or "Origin"; the sections treat any other text as "Vibe"
    QString definition; // empty for a name the user added
    bool isUserDefined = false;
    std::optional<QString> group; // within the section, shown when names are edited

    // Two definitions with the same name key are the same name.
    [[nodiscard]] NameKey id() const { return NameKey(name); }

    friend bool operator==(const TagDefinition &, const TagDefinition &) = default;

    // {"name", "section", "definition", "isUserDefined", "group"}; "group" is left out
    // when there is none.
    [[nodiscard]] QJsonObject toJson() const;
    // The first four keys are required and typed; "group" may be missing or null.
    [[nodiscard]] static std::optional<TagDefinition> fromJson(const QJsonValue &value);
};
