/*
 * Keeps several derived tables in step with one list of palette names. Rebuilding or updating the
 * palette ends in applyPalette, which sets the names, derives display names and sections from
 * them, informs the engine and sorts the shown names again. The shown names of all sections share
 * one flat list, m_shown; a section's part is filtered out through m_sectionOf and written back by
 * replaceShown. Edits of names therefore change definitions and overrides first, rebuild the
 * palette next and schedule the save last. Sort modes, hand-made orders and the starting names
 * already seen are kept in the user defaults instead.
 */
#include "appmodel.h"

#include "palette.h"
#include "palettesections.h"
#include "seedfile.h"
#include "tagname.h"
#include "tagnamerefusal.h"
#include "textrules.h"
#include "userdefaults.h"

#include <QCollator>
#include <QSettings>

// The palette of names: its sections, the shown names and their order under each
// section's sort mode, adding, moving, deleting and restoring names.

namespace {

const QString sortModesKey = QStringLiteral("nameSortModes");
// Completed by the section's name, so each section has its own stored hand-made order.
const QString customOrderPrefix = QStringLiteral("customNameOrder.");
const QString seenStartingNamesKey = QStringLiteral("seenStartingNames");

// The localized, case-insensitive order of the alphabetical sort mode.
int localizedCompare(const QString &a, const QString &b)
{
    // Built once at the first comparison, so a later change of the default locale does not alter
    // the order.
    static const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b);
}

// When two palette names share a key the first one wins, the same rule applyPalette uses for
// display names.
QHash<NameKey, PaletteName> firstByKey(const QList<PaletteName> &names)
{
    QHash<NameKey, PaletteName> map;
    map.reserve(names.size());
    for (const PaletteName &name : names) {
        const NameKey key = name.id();
        if (!map.contains(key))
            map.insert(key, name);
    }
    return map;
}

} // namespace

namespace {
// A function's static is created at its first use, which avoids depending on the initialization
// order of globals. The path holds for the whole process, and an empty one means the default seed
// file.
QString &seedPathOverride()
{
    static QString path;
    return path;
}
} // namespace

void AppModel::setStartingNamesPath(const QString &path) { seedPathOverride() = path; }

// An unreadable seed gives nullopt, not an empty list. restoreStartingNames needs the difference,
// while startingDefinitions treats both as no names.
std::optional<QList<TagDefinition>> AppModel::loadStartingDefinitions()
{
    const auto seed = seedPathOverride().isEmpty() ? SeedFile::load() : SeedFile::load(seedPathOverride());
    if (!seed)
        return std::nullopt;
    return seed->definitions();
}

QList<TagDefinition> AppModel::startingDefinitions() { return loadStartingDefinitions().value_or(QList<TagDefinition>()); }

void AppModel::rebuildPalette() { applyPalette(Palette::names(indexedList(), m_tagDefinitions)); }

// Brings the palette up to date from the songs that changed, without reading the whole library.
// m_paletteBehind holds each changed song as the palette last counted it, and the loop replays the
// step from that state to the present one.
void AppModel::updatePalette()
{
    // Past a few dozen songs the one pass over the library costs less.
    constexpr qsizetype mostMoved = 32;
    // With 32 changed songs the steps are replayed; with 33 the palette is rebuilt.
    if (m_paletteStale || m_paletteBehind.size() > mostMoved)
        return rebuildPalette();
    QList<PaletteName> names = m_names;
    for (auto song = m_paletteBehind.cbegin(); song != m_paletteBehind.cend(); ++song) {
        const auto now = m_tracks.entries().constFind(song.key());
        std::optional<QList<PaletteName>> moved;
        // A song that has left the library has no present state to compare with, so moved stays
        // empty and the full rebuild takes over.
        if (now != m_tracks.entries().constEnd())
            moved = Palette::afterSongChange(names, m_tagDefinitions, *song, *now);
        if (!moved)
            return rebuildPalette();
        // The steps work on a local list, so giving up halfway leaves m_names as it was until the
        // rebuild.
        names = std::move(*moved);
    }
    applyPalette(names);
}

// The order matters: the sections are computed from m_names, and the sorting at the end reads both
// the names with their counts and the sections.
void AppModel::applyPalette(const QList<PaletteName> &names)
{
    m_paletteBehind.clear();
    m_paletteStale = false;
    setNames(names);
    QHash<NameKey, QString> display;
    display.reserve(names.size());
    for (const PaletteName &name : names) {
        const NameKey key = name.id();
        if (!display.contains(key))
            display.insert(key, name.name);
    }
    setDisplayNames(display);
    setSectionOf(PaletteSections::sections(m_names, m_tagDefinitions, m_sectionOverrides));
    // Matching is recomputed only when a name changed its section, so a mere change of counts
    // spares the engine that work.
    if (m_engine->nameSections() != m_sectionOf) {
        m_engine->setNameSections(m_sectionOf);
        m_engine->recomputeMatches();
    }
    applySortModes();
}

// A key the palette does not know is shown by its raw value.
QString AppModel::displayName(const NameKey &key) const { return m_displayName.value(key, key.rawValue()); }

QList<PaletteName> AppModel::names(const QString &section) const
{
    QList<PaletteName> inSection;
    for (const PaletteName &name : m_names) {
        const auto found = m_sectionOf.constFind(name.id());
        // A name without an entry in m_sectionOf belongs to no section here, whereas
        // sectionedNames puts it under vibe.
        if (found != m_sectionOf.constEnd() && *found == section)
            inSection.append(name);
    }
    return inSection;
}

// Keeps the order of m_shown, which is the order within the section.
QList<NameKey> AppModel::shownNames(const QString &section) const
{
    QList<NameKey> keys;
    for (const NameKey &key : m_shown) {
        const auto found = m_sectionOf.constFind(key);
        if (found != m_sectionOf.constEnd() && *found == section)
            keys.append(key);
    }
    return keys;
}

void AppModel::setShown(const NameKey &key, bool on)
{
    if (on) {
        // A name already shown keeps its place; a new one goes to the end of the list.
        if (m_shown.contains(key))
            return;
        QList<NameKey> shown = m_shown;
        shown.append(key);
        setShown(shown);
        return;
    }
    QList<NameKey> shown = m_shown;
    shown.removeAll(key);
    setShown(shown);
}

// Rebuilds the flat list section by section in the palette's order, with the given keys in place
// of one section's. For sections X and Y and the list x1, y1, x2, replacing X by x2, x1 gives x2,
// x1, y1.
void AppModel::replaceShown(const QString &section, const QList<NameKey> &keys)
{
    QList<NameKey> shown;
    for (const QString &each : PaletteSections::order())
        shown.append(each == section ? keys : shownNames(each));
    setShown(shown);
}

// ---- Sort modes.

QMap<QString, AppModel::SortOrder> AppModel::loadSortModes()
{
    const QVariant stored = userDefaults().value(sortModesKey);
    // A stored value of another type counts as no modes. Within the map, an entry that is not text
    // or names no known mode is skipped and the others are kept.
    if (!stored.canConvert<QVariantMap>())
        return {};
    QMap<QString, SortOrder> modes;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            continue;
        if (const std::optional<SortOrder> mode = sortOrderFromRaw(it.value().toString()))
            modes.insert(it.key(), *mode);
    }
    return modes;
}

void AppModel::setSortMode(SortOrder mode, const QString &section)
{
    const auto current = m_sortModes.constFind(section);
    // A section without an entry counts as custom, so its order is also saved the first time it
    // gets an automatic mode.
    const bool wasCustom = current == m_sortModes.constEnd() || *current == SortOrder::custom;
    QSettings defaults = userDefaults();
    // The hand-made order is saved now, because sortShown is about to overwrite it in m_shown.
    // Between two automatic modes nothing is saved, or a sorted order would replace the hand-made
    // one.
    if (wasCustom && mode != SortOrder::custom) {
        QStringList order;
        for (const NameKey &key : shownNames(section))
            order.append(key.rawValue());
        UserDefaults::set(defaults, customOrderPrefix + section, order);
    }
    QMap<QString, SortOrder> modes = m_sortModes;
    modes.insert(section, mode);
    setSortModes(modes);
    QVariantMap stored;
    for (auto it = m_sortModes.cbegin(); it != m_sortModes.cend(); ++it)
        stored.insert(it.key(), toRaw(it.value()));
    UserDefaults::set(defaults, sortModesKey, stored);
    // The stored order returns only when the section comes from an automatic mode. Choosing custom
    // again ends in sortShown, which leaves custom sections alone.
    if (mode == SortOrder::custom && !wasCustom)
        restoreCustomOrder(section);
    else
        sortShown(section, mode);
}

void AppModel::sortShown(const QString &section, SortOrder mode)
{
    if (mode == SortOrder::custom)
        return;
    const QHash<NameKey, PaletteName> byKey = firstByKey(m_names);
    QList<NameKey> keys = shownNames(section);
    // A shown key that has left the palette gets an empty name and a count of 0, so the sort still
    // has something to compare.
    const auto nameOf = [&byKey](const NameKey &key) { return byKey.value(key, PaletteName{{}, PaletteName::Kind::tag, 0, false}); };
    if (mode == SortOrder::alphabetical) {
        // Stable, so names the collator takes as equal, such as two that differ only in case, keep
        // their present order.
        std::stable_sort(keys.begin(), keys.end(), [&](const NameKey &a, const NameKey &b) {
            return localizedCompare(nameOf(a).name, nameOf(b).name) < 0;
        });
    } else {
        std::stable_sort(keys.begin(), keys.end(), [&](const NameKey &a, const NameKey &b) {
            const PaletteName first = nameOf(a);
            const PaletteName second = nameOf(b);
            // Larger counts come first and ties go by name: Rock 12, Jazz 5, Blues 5 becomes Rock,
            // Blues, Jazz.
            if (first.count != second.count)
                return first.count > second.count;
            return first.name < second.name;
        });
    }
    replaceShown(section, keys);
}

void AppModel::restoreCustomOrder(const QString &section)
{
    const QVariant stored = userDefaults().value(customOrderPrefix + section);
    // Without a stored order the names stay as they stand.
    if (!stored.isValid())
        return;
    const QList<NameKey> current = shownNames(section);
    QList<NameKey> order;
    // Stored names that are no longer shown, and repeated ones, are dropped; names shown since the
    // order was saved go to the end. Stored a, b, c with d, c, a shown gives a, c, d.
    for (const QString &text : stored.toStringList()) {
        const NameKey key(text);
        if (current.contains(key) && !order.contains(key))
            order.append(key);
    }
    for (const NameKey &key : current) {
        if (!order.contains(key))
            order.append(key);
    }
    replaceShown(section, order);
}

void AppModel::moveShown(const QString &section, const QSet<int> &fromOffsets, int toOffset)
{
    const auto mode = m_sortModes.constFind(section);
    if (mode != m_sortModes.constEnd() && *mode != SortOrder::custom)
        setSortMode(SortOrder::custom, section);
    const QList<NameKey> keys = shownNames(section);
    QList<NameKey> moved;
    QList<NameKey> rest;
    int before = 0; // moved elements that stood before the destination
    // toOffset counts positions in the list before anything is taken out, so each moved name that
    // stood ahead of it shifts the target by one. Moving offset 0 of a, b, c, d to 3 gives before
    // = 1 and rest = b, c, d, and inserting at 2 yields b, c, a, d.
    for (int i = 0; i < keys.size(); ++i) {
        if (fromOffsets.contains(i)) {
            moved.append(keys.at(i));
            before += i < toOffset;
        } else {
            rest.append(keys.at(i));
        }
    }
    // The clamp keeps a destination outside the list at its start or end.
    const int at = std::clamp(toOffset - before, 0, int(rest.size()));
    // The moved names go in side by side and keep their order among themselves.
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(at + i, moved.at(i));
    replaceShown(section, rest);
}

// Compares two names by the same rules as sortShown. A section in custom order has no rule for
// pairs, so it falls back to counts here.
bool AppModel::sortsBefore(const PaletteName &a, const PaletteName &b, const QString &section) const
{
    if (m_sortModes.value(section, SortOrder::custom) == SortOrder::alphabetical)
        return localizedCompare(a.name, b.name) < 0;
    if (a.count != b.count)
        return a.count > b.count;
    return a.name < b.name;
}

// Run after each palette change, since new counts, names or sections can make an automatic order
// wrong. Custom sections are skipped.
void AppModel::applySortModes()
{
    const QMap<QString, SortOrder> modes = m_sortModes;
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        if (it.value() != SortOrder::custom)
            sortShown(it.key(), it.value());
    }
}

// ---- Lists for the views.

QList<PaletteName> AppModel::visibleNames() const
{
    const QString text = TextRules::trimmedSpacesAndTabs(m_search);
    QList<PaletteName> visible;
    // A search looks through the whole palette, hidden names included, and lists matches in
    // palette order. Text of only spaces and tabs counts as no search, and then the shown names
    // appear in their own order.
    if (!text.isEmpty()) {
        for (const PaletteName &name : m_names) {
            if (name.name.contains(text, Qt::CaseInsensitive))
                visible.append(name);
        }
        return visible;
    }
    const QHash<NameKey, PaletteName> byKey = firstByKey(m_names);
    for (const NameKey &key : m_shown) {
        const auto found = byKey.constFind(key);
        // A shown key whose name is not in the palette is passed over but stays in m_shown.
        if (found != byKey.constEnd())
            visible.append(*found);
    }
    return visible;
}

QList<std::pair<QString, QList<PaletteName>>> AppModel::sectionedNames(const QList<PaletteName> &extra) const
{
    QMap<QString, QList<PaletteName>> groups;
    const auto add = [&](const PaletteName &name) {
        // A name without a section is listed under vibe, so it does not vanish from the view.
        groups[m_sectionOf.value(name.id(), PaletteSections::vibe.toString())].append(name);
    };
    for (const PaletteName &name : visibleNames())
        add(name);
    for (const PaletteName &name : extra)
        add(name);
    QList<std::pair<QString, QList<PaletteName>>> sectioned;
    for (const QString &section : PaletteSections::order()) {
        // Taking the group out of the map leaves only sections outside the fixed order behind.
        // Those follow at the end, sorted by their names.
        if (groups.contains(section))
            sectioned.append({section, groups.take(section)});
    }
    QStringList others = groups.keys();
    std::sort(others.begin(), others.end(), TextRules::plainTextLess);
    for (const QString &section : std::as_const(others))
        sectioned.append({section, groups.value(section)});
    return sectioned;
}

// Gives the selected song's marks and genre that visibleNames does not already list, so that the
// view can add them. Without a selected song the list is empty.
QList<PaletteName> AppModel::songPaletteNames() const
{
    const std::optional<Track> shown = selectedTrack();
    if (!shown)
        return {};
    QList<NameKey> keys = m_songMarks.keys();
    // The keys come from a hash in no fixed order. Sorting them here gives equal names a steady
    // order, which the stable sort below preserves.
    std::sort(keys.begin(), keys.end());
    if (!shown->genre.isEmpty())
        keys.append(NameKey(shown->genre));
    // Starts with the names already visible and then grows with each key used, so a genre that is
    // also a mark appears once.
    QSet<NameKey> skip;
    for (const PaletteName &name : visibleNames())
        skip.insert(name.id());
    const QHash<NameKey, PaletteName> byKey = firstByKey(m_names);
    QList<PaletteName> names;
    for (const NameKey &key : std::as_const(keys)) {
        if (skip.contains(key))
            continue;
        skip.insert(key);
        const auto found = byKey.constFind(key);
        // A mark the palette does not know still gets an entry, built from its key with a count of
        // 0.
        names.append(found != byKey.constEnd() ? *found : PaletteName{displayName(key), PaletteName::Kind::tag, 0, true});
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const PaletteName &a, const PaletteName &b) { return TextRules::plainTextLess(a.name, b.name); });
    return names;
}

// ---- Adding and moving names.

AppModel::AddNameOutcome AppModel::addName(const QString &name, const QString &section)
{
    const QString trimmed = TextRules::trimmedSpacesAndTabs(name);
    if (const auto valid = TagName::validate(trimmed); !valid)
        return {AddNameOutcome::Kind::invalid, {}, {}, tagNameRefusal(valid.error())};
    const NameKey key(trimmed);
    // The look-up is by key, so text that leads to an existing key does not create a second name;
    // the outcome returns the spelling already in the palette.
    if (const auto existing = m_displayName.constFind(key); existing != m_displayName.constEnd()) {
        // A known name without a section is taken to be in the requested one, and so is only
        // shown, not moved.
        const QString current = m_sectionOf.value(key, section);
        const QString shownAs = *existing;
        if (current == section) {
            setShown(key, true);
            return {AddNameOutcome::Kind::shown, shownAs, {}, {}};
        }
        moveName(key, section);
        return {AddNameOutcome::Kind::moved, shownAs, current, {}};
    }
    QList<TagDefinition> definitions = m_tagDefinitions;
    definitions.append(TagDefinition{trimmed, section, QString(), true, std::nullopt});
    // The definition must be in place before the rebuild, which derives the names and their
    // sections from it.
    setTagDefinitions(definitions);
    rebuildPalette();
    setShown(key, true);
    scheduleSettingsSave();
    return {AddNameOutcome::Kind::added, trimmed, {}, {}};
}

void AppModel::moveName(const NameKey &key, const QString &section)
{
    QHash<NameKey, QString> overrides = m_sectionOverrides;
    overrides.remove(key);
    // Computes where the name would stand without its own override. An override is stored only
    // when the target differs: a name whose natural section is genre gets one when moved to vibe
    // and loses it when moved back.
    const QString natural = PaletteSections::sections(m_names, m_tagDefinitions, overrides).value(key);
    if (natural != section)
        overrides.insert(key, section);
    setSectionOverrides(overrides);
    rebuildPalette();
    setShown(key, true);
    scheduleSettingsSave();
}

bool AppModel::isUserDefined(const NameKey &key) const
{
    return std::any_of(m_tagDefinitions.cbegin(), m_tagDefinitions.cend(),
                       [&key](const TagDefinition &definition) { return definition.isUserDefined && definition.id() == key; });
}

QStringList AppModel::vibeNames() const
{
    QStringList vibes;
    for (const PaletteName &name : m_names) {
        if (m_sectionOf.value(name.id()) == PaletteSections::vibe)
            vibes.append(name.name);
    }
    return vibes;
}

// ---- Vibe lists.

QList<TagDefinition> AppModel::vibeDefinitions() const
{
    QList<TagDefinition> vibes;
    for (const TagDefinition &definition : m_tagDefinitions) {
        // Goes by the section written in the definition, not by m_sectionOf as vibeNames does, so
        // section overrides have no effect here.
        if (definition.section == PaletteSections::vibe)
            vibes.append(definition);
    }
    return vibes;
}

QList<std::pair<Track, QSet<NameKey>>> AppModel::songVibes() const
{
    QSet<NameKey> vibeKeys;
    for (const TagDefinition &definition : vibeDefinitions())
        vibeKeys.insert(definition.id());
    QList<std::pair<Track, QSet<NameKey>>> songs;
    for (const IndexedTrack &song : m_tracks.entries()) {
        // Songs that cannot be played are left out. A playable song without vibes stays in the
        // list with an empty set.
        if (!song.track().isPlayable)
            continue;
        QSet<NameKey> has;
        for (const IndexedTrack::TaggedName &tagged : song.taggedNames()) {
            if (tagged.mark == TagMark::has && vibeKeys.contains(tagged.key))
                has.insert(tagged.key);
        }
        songs.append({song.track(), has});
    }
    return songs;
}

// Collects the song's vibes whatever their mark, while songVibes takes only those marked as has.
// An unknown song gives an empty set.
QSet<NameKey> AppModel::vibeKeys(const QString &songID) const
{
    const auto song = m_tracks.entries().constFind(songID);
    if (song == m_tracks.entries().constEnd())
        return {};
    QSet<NameKey> vibeKeys;
    for (const TagDefinition &definition : vibeDefinitions())
        vibeKeys.insert(definition.id());
    QSet<NameKey> keys;
    for (const IndexedTrack::TaggedName &tagged : song->taggedNames()) {
        if (vibeKeys.contains(tagged.key))
            keys.insert(tagged.key);
    }
    return keys;
}

// ---- Starting names.

void AppModel::noteStartingNames(const QList<TagDefinition> &definitions, bool hadSettings)
{
    QList<NameKey> starting;
    for (const TagDefinition &definition : definitions)
        starting.append(definition.id());
    QSettings defaults = userDefaults();
    const QVariant seen = defaults.value(seenStartingNamesKey);
    // On a very first load, with neither settings nor a record of seen names, nothing is added
    // here and the shown names stay as chosen by the caller. The names are only recorded below.
    if (seen.isValid() || hadSettings) {
        QSet<NameKey> seenKeys;
        for (const QString &text : seen.toStringList())
            seenKeys.insert(NameKey::fromRawValue(text));
        QList<NameKey> shown = m_shown;
        for (const NameKey &key : std::as_const(starting)) {
            // Shows just the starting names that are new to this user. With a and b seen, b hidden
            // since, and c new in the seed, only c is added. Settings without any record make
            // every starting name count as new, except deleted ones.
            if ((!seen.isValid() || !seenKeys.contains(key)) && !shown.contains(key) && !m_deletedSeeds.contains(key))
                shown.append(key);
        }
        if (shown != m_shown)
            setShown(shown);
    }
    // Names seen before stay seen, also while the seed file cannot be read, so that a
    // name the user hid is never offered again.
    QStringList raw = seen.toStringList();
    for (const NameKey &key : std::as_const(starting)) {
        if (!raw.contains(key.rawValue()))
            raw.append(key.rawValue());
    }
    UserDefaults::set(defaults, seenStartingNamesKey, raw);
}

// ---- Deleting and restoring names.

QStringList AppModel::songIDs(const NameKey &taggedWith) const
{
    QStringList ids;
    for (const IndexedTrack &song : m_tracks.entries()) {
        const SongNameState state = song.nameState(taggedWith);
        // A mark that denies the name counts as well as one that gives it, because both are stored
        // on the song.
        if (state == SongNameState::has || state == SongNameState::isNot)
            ids.append(song.id());
    }
    return ids;
}

// A name can be deleted when a definition exists and no song has it as genre or carries a mark for
// or against it. A genre known only from songs has no definition and is refused.
bool AppModel::canDelete(const NameKey &key) const
{
    const bool defined = std::any_of(m_tagDefinitions.cbegin(), m_tagDefinitions.cend(),
                                     [&key](const TagDefinition &definition) { return definition.id() == key; });
    return defined && std::none_of(m_tracks.entries().cbegin(), m_tracks.entries().cend(), [&key](const IndexedTrack &song) {
        const SongNameState state = song.nameState(key);
        return song.genreKey() == key || state == SongNameState::has || state == SongNameState::isNot;
    });
}

// Gathers the names of all songs in one pass. Handing the set to the second canDelete spares a
// pass over the library for every name tested.
QSet<NameKey> AppModel::namesInUse() const
{
    QSet<NameKey> names;
    for (const IndexedTrack &song : m_tracks.entries()) {
        names.insert(song.genreKey());
        for (const IndexedTrack::TaggedName &tag : song.taggedNames())
            names.insert(tag.key);
    }
    return names;
}

bool AppModel::canDelete(const NameKey &key, const QSet<NameKey> &inUse) const
{
    return !inUse.contains(key)
        && std::any_of(m_tagDefinitions.cbegin(), m_tagDefinitions.cend(),
                       [&key](const TagDefinition &definition) { return definition.id() == key; });
}

void AppModel::deleteName(const NameKey &key)
{
    if (!canDelete(key))
        return;
    const auto first = std::find_if(m_tagDefinitions.cbegin(), m_tagDefinitions.cend(),
                                    [&key](const TagDefinition &definition) { return definition.id() == key; });
    if (first == m_tagDefinitions.cend())
        return;
    // A starting name must be remembered as deleted, because each library load reads the seed
    // again and would bring it back. A user's own name exists only in the definitions and needs no
    // such note.
    if (!first->isUserDefined) {
        QSet<NameKey> deleted = m_deletedSeeds;
        deleted.insert(key);
        setDeletedSeeds(deleted);
    }
    QList<TagDefinition> definitions = m_tagDefinitions;
    definitions.removeIf([&key](const TagDefinition &definition) { return definition.id() == key; });
    setTagDefinitions(definitions);
    QHash<NameKey, QString> overrides = m_sectionOverrides;
    overrides.remove(key);
    setSectionOverrides(overrides);
    QList<NameKey> shown = m_shown;
    shown.removeAll(key);
    setShown(shown);
    // The name also leaves the filter, where it would otherwise go on narrowing the selection with
    // no pill left to change it.
    modifyFilter([&key](FilterState &filter) { filter.names.remove(key); });
    // Comes after the changes to definitions and overrides, since the new palette is computed from
    // both.
    rebuildPalette();
    if (selectedTrack())
        reloadSongMarks();
    scheduleSettingsSave();
}

int AppModel::restoreStartingNames()
{
    const std::optional<QList<TagDefinition>> starting = loadStartingDefinitions();
    if (!starting) {
        // Without the starting names nothing can come back: the deleted ones stay
        // deleted rather than being forgotten.
        qCWarning(appLog, "The starting names could not be read; nothing was restored");
        return 0;
    }
    QList<TagDefinition> restored;
    for (const TagDefinition &definition : *starting) {
        const NameKey key = definition.id();
        const bool defined = std::any_of(m_tagDefinitions.cbegin(), m_tagDefinitions.cend(),
                                         [&key](const TagDefinition &each) { return each.id() == key; });
        // A deleted name that the user has meanwhile defined anew is not restored, which would
        // give its key two definitions.
        if (m_deletedSeeds.contains(key) && !defined)
            restored.append(definition);
    }
    // The whole record of deletions is emptied, including names that the present seed no longer
    // contains.
    setDeletedSeeds({});
    setTagDefinitions(m_tagDefinitions + restored);
    rebuildPalette();
    QList<NameKey> shown = m_shown;
    for (const TagDefinition &definition : std::as_const(restored)) {
        // Restored names go to the end of the shown list, and one that is already there is not
        // repeated.
        if (!shown.contains(definition.id()))
            shown.append(definition.id());
    }
    setShown(shown);
    scheduleSettingsSave();
    return int(restored.size());
}

// ---- For QML.

QVariantList AppModel::namesIn(const QString &section) const
{
    QVariantList list;
    for (const PaletteName &name : names(section))
        list.append(paletteNameMap(name, section));
    return list;
}

QStringList AppModel::shownNamesIn(const QString &section) const
{
    QStringList keys;
    for (const NameKey &key : shownNames(section))
        keys.append(key.rawValue());
    return keys;
}

void AppModel::setSortMode(const QString &mode, const QString &section)
{
    // An unknown mode is ignored, and neither the order nor the stored modes change.
    if (const std::optional<SortOrder> value = sortOrderFromRaw(mode))
        setSortMode(*value, section);
}

void AppModel::moveShownNames(const QString &section, const QList<int> &fromOffsets, int toOffset)
{
    // The set drops repeated offsets and their order: the names move in the order they have in the
    // list.
    moveShown(section, QSet<int>(fromOffsets.cbegin(), fromOffsets.cend()), toOffset);
}

QVariantList AppModel::sectionedNamesList(const QVariantList &extra) const
{
    QList<PaletteName> extraNames;
    for (const QVariant &item : extra) {
        const QVariantMap map = item.toMap();
        // Missing fields get defaults: any kind but genre becomes a tag, the count becomes 0, and
        // the name counts as taggable.
        extraNames.append({map.value(QStringLiteral("name")).toString(),
                           map.value(QStringLiteral("kind")).toString() == u"genre" ? PaletteName::Kind::genre
                                                                                    : PaletteName::Kind::tag,
                           map.value(QStringLiteral("count")).toInt(), map.value(QStringLiteral("isTaggable"), true).toBool()});
    }
    QVariantList groups;
    for (const auto &[section, names] : sectionedNames(extraNames)) {
        QVariantList list;
        for (const PaletteName &name : names)
            list.append(paletteNameMap(name, section));
        groups.append(QVariantMap{{QStringLiteral("section"), section}, {QStringLiteral("names"), list}});
    }
    return groups;
}

QVariantList AppModel::songPaletteNamesList() const
{
    QVariantList list;
    for (const PaletteName &name : songPaletteNames())
        list.append(paletteNameMap(name, m_sectionOf.value(name.id())));
    return list;
}

QVariantMap AppModel::addNameNow(const QString &name, const QString &section)
{
    // Indexed by the outcome's kind, so the texts must stand in the order of the values of
    // AddNameOutcome::Kind. A new kind needs its text at the same position.
    static const QStringList outcomes{QStringLiteral("added"), QStringLiteral("shown"), QStringLiteral("moved"),
                                      QStringLiteral("invalid")};
    const AddNameOutcome outcome = addName(name, section);
    return {{QStringLiteral("outcome"), outcomes.at(int(outcome.kind))},
            {QStringLiteral("name"), outcome.name},
            {QStringLiteral("from"), outcome.from},
            {QStringLiteral("message"), outcome.message}};
}
