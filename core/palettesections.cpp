/*
 * Gives each palette name its section by hash lookups. sections() first turns the definitions into
 * two tables through sectionsOf(), one of the user-defined ones and one of all, then tries the
 * rules for each name in turn. Sections from definitions are normalised on the way into the
 * tables, while overrides are checked against order() and otherwise passed over.
 */
#include "palettesections.h"

namespace {

// Definition sections by key, the first definition of a key counting.
template<typename Keep>
QHash<NameKey, QString> sectionsOf(const QList<TagDefinition> &definitions, Keep keep)
{
    QHash<NameKey, QString> result;
    for (const TagDefinition &definition : definitions) {
        const NameKey key = definition.id();
        // keep is asked before the key is claimed, so a definition it refuses cannot block a later
        // one: a "Rock" that is not user-defined, ahead of one that is, still leaves the user's in
        // the userDefined table.
        if (keep(definition) && !result.contains(key))
            result.insert(key, PaletteSections::normalise(definition.section));
    }
    return result;
}

} // namespace

namespace PaletteSections {

const QStringList &order()
{
    static const QStringList sections{genre.toString(), vibe.toString(), origin.toString()};
    return sections;
}

QString normalise(const QString &section)
{
    if (section == genre || section == origin)
        return section;
    return vibe.toString();
}

QHash<NameKey, QString> sections(const QList<PaletteName> &names,
                                 const QList<TagDefinition> &definitions,
                                 const QHash<NameKey, QString> &overrides)
{
    const QHash<NameKey, QString> userDefined =
        sectionsOf(definitions, [](const TagDefinition &d) { return d.isUserDefined; });
    const QHash<NameKey, QString> defined =
        sectionsOf(definitions, [](const TagDefinition &) { return true; });

    QHash<NameKey, QString> result;
    for (const PaletteName &name : names) {
        const NameKey key = name.id();
        const auto moved = overrides.constFind(key);
        // A move to any other text, even "genre", falls through to the next rules.
        if (moved != overrides.cend() && order().contains(*moved))
            result.insert(key, *moved);
        else if (const auto user = userDefined.constFind(key); user != userDefined.cend())
            result.insert(key, *user);
        else if (name.kind == PaletteName::Kind::tag)
            result.insert(key, defined.value(key, vibe.toString()));
        else
            result.insert(key, genre.toString());
    }
    return result;
}

} // namespace PaletteSections
