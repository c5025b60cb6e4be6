#include "appmodel.h"

#include "palettesections.h"

// What the Edit Names sheet reads of the sections beyond the palette: their fixed order
// and the group of a tag.

const QStringList &AppModel::sectionOrder()
{
    return PaletteSections::order();
}

std::optional<QString> AppModel::tagGroup(const QString &key) const
{
    for (const TagDefinition &definition : m_tagDefinitions) {
        if (definition.id().rawValue() == key)
            return definition.group;
    }
    return std::nullopt;
}

QVariant AppModel::tagGroupOf(const QString &key) const
{
    const std::optional<QString> group = tagGroup(key);
    return group ? QVariant(*group) : QVariant();
}
