/*
 * Lists names as sections of pills for the selected song. rebuild() takes the sectioned names from
 * the app model, fills one item model per section and then the list of sections; itemsOf() leads
 * from a section to its items. The app model's and vibe store's signals schedule that rebuild,
 * while the fold and all-genres switches live in stored key sets, so their toggles schedule it
 * themselves. A search lifts folding and the hidden marks without changing what is stored.
 */
#include "songnamesmodel.h"

#include "appmodel.h"
#include "namegroupsmodel.h"
#include "pillstate.h"
#include "tagname.h"
#include "tagnamerefusal.h"

namespace {

// Prefix of this panel's entries in the stored sets: folding Genre stores "song:Genre".
const QString scope = QStringLiteral("song:");
const QString genre = QStringLiteral("Genre");
const QString collapsedDefaults = QStringLiteral("collapsedSections");
const QString allGenresDefaults = QStringLiteral("allGenresShown");
const QStringList itemRoles{QStringLiteral("key"),       QStringLiteral("kind"),    QStringLiteral("nameKey"),
                            QStringLiteral("title"),     QStringLiteral("pillState"), QStringLiteral("help"),
                            QStringLiteral("accent"),    QStringLiteral("opacity")};

QString keyOf(const PaletteName &name)
{
    return name.id().rawValue();
}

} // namespace

SongNamesModel::SongNamesModel(QObject *parent)
    : AppModelView(parent),
      m_sections(new KeyedListModel({QStringLiteral("key"), QStringLiteral("section"), QStringLiteral("title"),
                                     QStringLiteral("help"), QStringLiteral("folded")},
                                    this))
{
}

void SongNamesModel::attach(AppModel &model)
{
    for (auto signal : {&AppModel::selectedTrackChanged, &AppModel::songMarksChanged, &AppModel::songOrderChanged,
                        &AppModel::namesChanged, &AppModel::shownChanged, &AppModel::searchChanged,
                        &AppModel::sectionOfChanged, &AppModel::visibleNamesChanged, &AppModel::tracksChanged})
        connect(&model, signal, this, &SongNamesModel::scheduleRefresh);
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &SongNamesModel::scheduleRefresh);
}

// Gives null for a section that no rebuild has filled yet, and adds no entry for it.
KeyedListModel *SongNamesModel::itemsOf(const QString &section) const
{
    return m_items.value(section);
}

// Creates a section's model on first use and keeps it for later rebuilds, so a pointer handed out
// by itemsOf() stays good. The reference into m_items is what stores the new model.
KeyedListModel *SongNamesModel::itemsFor(const QString &section)
{
    KeyedListModel *&items = m_items[section];
    if (!items)
        items = new KeyedListModel(itemRoles, this);
    return items;
}

bool SongNamesModel::isFolded(const QString &section) const
{
    const bool searching = m_model && !m_model->search().trimmed().isEmpty();
    return !searching && NameGroupsModel::readKeySet(collapsedDefaults).contains(scope + section);
}

bool SongNamesModel::showsAllGenres() const
{
    return NameGroupsModel::readKeySet(allGenresDefaults).contains(scope + QStringLiteral("on"));
}

// Keys of the song's extra palette names, which pill() marks as hidden. While all genres are
// shown, those in the Genre section are left out and so lose the mark.
QSet<QString> SongNamesModel::hiddenKeys() const
{
    QSet<QString> keys;
    if (!m_model || !m_model->search().trimmed().isEmpty())
        return keys;
    const bool allGenres = showsAllGenres();
    for (const PaletteName &n : m_model->songPaletteNames()) {
        const NameKey key = n.id();
        if (allGenres && m_model->sectionOf().value(key) == genre)
            continue;
        keys.insert(key.rawValue());
    }
    return keys;
}

// Empty when the name turns out to be valid. Only the forbidden-character case is worded here;
// other errors take the text of tagNameRefusal().
QString SongNamesModel::untaggableHelp(const QString &name)
{
    const auto valid = TagName::validate(name);
    if (valid)
        return {};
    if (valid.error().kind == TagName::ValidationError::Kind::forbiddenCharacter)
        return QStringLiteral("Contains + ~ ; [ or ], so it can't be written as a tag");
    return tagNameRefusal(valid.error());
}

QString SongNamesModel::claudeHelp(const QString &reason)
{
    static const QString click = QStringLiteral(" Click to make it your tag.");
    // One line: Claude's reason may come with line breaks or spaces around it.
    QString said = reason.simplified();
    if (said.isEmpty())
        return QStringLiteral("Suggested by Claude.") + click;
    // The reason is a phrase more often than a sentence: it gets its full stop, so that the
    // next sentence does not run on from it. Closing quotes and brackets after a stop count.
    qsizetype end = said.size();
    // Only the position moves; the closing marks stay in the text. For slow (live) it ends behind
    // "live", where no stop is found, so one is added after the bracket. For "So calm." in quotes
    // it finds the stop inside them and adds none.
    while (end > 0 && QStringLiteral("\"'\u201D\u2019)]").contains(said.at(end - 1)))
        --end;
    // end is 0 when the reason is nothing but closing marks; testing that first keeps at() from
    // reading index -1.
    if (end == 0 || !QStringLiteral(".!?\u2026").contains(said.at(end - 1)))
        said += u'.';
    return QStringLiteral("Suggested by Claude: ") + said + click;
}

// Needs m_model, which rebuild() checks before calling. The first help text that applies wins:
// hidden comes before untaggable, and Claude's reason before the Last.fm source. A name to which
// none applies gets an empty help.
QVariantMap SongNamesModel::pill(const PaletteName &name, const QSet<QString> &hidden, bool searching) const
{
    const QString key = keyOf(name);
    const NameKey nameKey = name.id();
    const bool isHidden = hidden.contains(key) && !searching;
    QString help;
    if (isHidden)
        help = QStringLiteral("Hidden in your shown list, but this song has it");
    else if (!name.isTaggable)
        help = untaggableHelp(name.name);
    else if (const auto suggestion = m_model->vibeSuggestion(nameKey))
        help = claudeHelp(suggestion->reason);
    else if (m_model->isSuggested(nameKey))
        help = QStringLiteral("Sourced from Last.fm; click to make it your tag");
    // The "pill:" prefix keeps a name's key apart from the fixed keys "marker" and "more" in the
    // same list.
    return {{QStringLiteral("key"), QString(QStringLiteral("pill:") + key)},
            {QStringLiteral("kind"), QStringLiteral("pill")},
            {QStringLiteral("nameKey"), key},
            {QStringLiteral("title"), name.name},
            {QStringLiteral("pillState"), int(m_model->pillState(nameKey))},
            {QStringLiteral("help"), help},
            {QStringLiteral("accent"), isHidden},
            {QStringLiteral("opacity"), name.isTaggable ? 1.0 : 0.5}};
}

void SongNamesModel::rebuild()
{
    if (!m_model) {
        m_songID.clear();
        m_sections->setRows({});
        return;
    }
    // Without a selected song the ID is empty, but the sections are still listed; toggle() then
    // ignores clicks.
    const std::optional<Track> shown = m_model->selectedTrack();
    m_songID = shown ? shown->id : QString();
    const bool searching = !m_model->search().trimmed().isEmpty();
    const QSet<QString> hidden = hiddenKeys();
    const QList<PaletteName> extra = m_model->songPaletteNames();
    QList<QVariantMap> open;
    QList<QVariantMap> folded;
    for (const auto &[section, names] : m_model->sectionedNames(extra)) {
        const bool isFolded = this->isFolded(section);
        QList<QVariantMap> items;
        QSet<QString> listed;
        for (const PaletteName &n : names) {
            listed.insert(keyOf(n));
            const QVariantMap p = pill(n, hidden, searching);
            // A folded section drops only its pills in the Off state, so the others stay visible.
            if (!isFolded || p.value(QStringLiteral("pillState")).toInt() != PillState::Off)
                items.append(p);
        }
        if (section == genre && !isFolded) {
            // The genres hidden in Edit, listed after a marker while the switch is on.
            QList<PaletteName> rest;
            for (const PaletteName &n : m_model->names(genre)) {
                if (!listed.contains(keyOf(n)))
                    rest.append(n);
            }
            if (!rest.isEmpty()) {
                // With three such genres, the switch off adds a single "+3" item; on, it adds the
                // marker, the three pills and "Fewer".
                const bool all = showsAllGenres();
                if (all) {
                    items.append({{QStringLiteral("key"), QStringLiteral("marker")},
                                  {QStringLiteral("kind"), QStringLiteral("marker")},
                                  {QStringLiteral("help"), QStringLiteral("Genres you've hidden in Edit start here")}});
                    for (const PaletteName &n : rest)
                        items.append(pill(n, hidden, searching));
                }
                items.append({{QStringLiteral("key"), QStringLiteral("more")},
                              {QStringLiteral("kind"), QStringLiteral("more")},
                              {QStringLiteral("title"), all ? QStringLiteral("Fewer") : QString(QStringLiteral("+") + QString::number(rest.size()))},
                              {QStringLiteral("help"), all ? QStringLiteral("Hide the genres you've hidden in Edit")
                                                           : QString(QStringLiteral("Show the ") + QString::number(rest.size())
                                                                     + QStringLiteral(" genres you've hidden in Edit"))}});
            }
        }
        // Filled before the section list changes, so a new section's items are already there when
        // a view asks for them.
        itemsFor(section)->setRows(items);
        const QVariantMap row{{QStringLiteral("key"), section},
                              {QStringLiteral("section"), section},
                              {QStringLiteral("title"), section.toUpper()},
                              {QStringLiteral("help"), isFolded ? QString(QStringLiteral("Show ") + section)
                                                                : QString(QStringLiteral("Fold ") + section + QStringLiteral(" away"))},
                              {QStringLiteral("folded"), isFolded}};
        (isFolded ? folded : open).append(row);
    }
    // Folded sections go below the open ones; within each group the app model's order is kept.
    m_sections->setRows(open + folded);
}

// togglePill() is given no song, so a click counts only while the selected song is still the one
// the pills were built for.
void SongNamesModel::toggle(const QString &nameKey)
{
    if (!m_model)
        return;
    const std::optional<Track> shown = m_model->selectedTrack();
    if (shown && shown->id == m_songID)
        m_model->togglePill(NameKey::fromRawValue(nameKey));
}

void SongNamesModel::toggleFold(const QString &section)
{
    QSet<QString> keys = NameGroupsModel::readKeySet(collapsedDefaults);
    // remove() returns false when the entry was missing, so one call both unfolds and tells
    // whether to fold. The rest of the set is written back unchanged.
    if (!keys.remove(scope + section))
        keys.insert(scope + section);
    NameGroupsModel::writeKeySet(collapsedDefaults, keys);
    scheduleRefresh();
}

// The switch is the single entry "song:on", whose presence means on.
void SongNamesModel::toggleAllGenres()
{
    QSet<QString> keys = NameGroupsModel::readKeySet(allGenresDefaults);
    if (!keys.remove(scope + QStringLiteral("on")))
        keys.insert(scope + QStringLiteral("on"));
    NameGroupsModel::writeKeySet(allGenresDefaults, keys);
    scheduleRefresh();
}
