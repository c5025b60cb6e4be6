/*
 * Converts a palette name to and from a JSON object; fromJson gives nothing when a required key is
 * missing or has the wrong type.
 */
#include "tagdefinition.h"

QJsonObject TagDefinition::toJson() const
{
    QJsonObject object{
        {u"name"_qs, name},
        {u"section"_qs, section},
        {u"definition"_qs, definition},
        {u"isUserDefined"_qs, isUserDefined},
    };
    if (group)
        object.insert(u"group"_qs, *group);
    return object;
}

std::optional<TagDefinition> TagDefinition::fromJson(const QJsonValue &value)
{
    // A value that is no object gives an empty one here, so the look-ups below are all undefined
    // and the definition is refused.
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name");
    const QJsonValue section = object.value(u"section");
    const QJsonValue definition = object.value(u"definition");
    const QJsonValue isUserDefined = object.value(u"isUserDefined");
    const QJsonValue group = object.value(u"group");
    if (!value.isObject() || !name.isString() || !section.isString() || !definition.isString()
        || !isUserDefined.isBool())
        return std::nullopt;
    // An explicit null counts as no group; a number, say, refuses the whole definition.
    if (!group.isUndefined() && !group.isNull() && !group.isString())
        return std::nullopt;
    return TagDefinition{
        name.toString(),
        section.toString(),
        definition.toString(),
        isUserDefined.toBool(),
        group.isString() ? std::optional(group.toString()) : std::nullopt,
    };
}
