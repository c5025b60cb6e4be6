/*
 * Turns the app model's sectioned names into one list of blocks, plus one list of items per block,
 * for a panel of pills. The setters, the app model's signals and the shared defaults hub ask for a
 * refresh, and rebuild works the rows out anew from the names, the filter, the search text and the
 * stored key sets. The toggle and cycle methods don't touch the rows: they write to the defaults
 * or to the app model and count on the resulting signal. Block keys are derived from the section,
 * so a block keeps its item model from one rebuild to the next.
 */
#include "namegroupsmodel.h"

#include "appmodel.h"
#include "format.h"
#include "palettesections.h"
#include "pillstate.h"
#include "plural.h"
#include "queueengine.h"
#include "theme.h"

#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

// These texts are the keys of saved settings: with a changed text, the sets saved so far would no
// longer be found.
const QString collapsedDefaults = QStringLiteral("collapsedSections");
const QString allGenresDefaults = QStringLiteral("allGenresShown");
// Section names are compared by exact text; the hidden-genre part and the No Vibe pill depend on
// these two matching the app model's sections.
const QString genre = QStringLiteral("Genre");
const QString vibe = QStringLiteral("Vibe");

// Instances tell each other when they rewrote one of the shared user defaults.
class DefaultsHub : public QObject
{
    Q_OBJECT
public:
    // One hub serves the whole process, built at the first call. As a Q_OBJECT class declared in a
    // .cpp file, it needs the .moc include near the end of the file.
    static DefaultsHub &instance()
    {
        static DefaultsHub hub;
        return hub;
    }
signals:
    void changed();
};

QString sortLabel(AppModel::SortOrder order)
{
    switch (order) {
    case AppModel::SortOrder::alphabetical: return QStringLiteral("A–Z");
    case AppModel::SortOrder::mostUsed: return QStringLiteral("Popular");
    case AppModel::SortOrder::custom: return QStringLiteral("Custom");
    }
    // Reached just for a value outside the enum. With no default case in the switch, the compiler
    // can warn when an order is added but not handled.
    return {};
}

// Goes round A–Z, Popular, Custom and back to A–Z. The cycler's help text and cycleSort both use
// it, so the order announced is the order a click sets.
AppModel::SortOrder nextOrder(AppModel::SortOrder order)
{
    switch (order) {
    case AppModel::SortOrder::alphabetical: return AppModel::SortOrder::mostUsed;
    case AppModel::SortOrder::mostUsed: return AppModel::SortOrder::custom;
    case AppModel::SortOrder::custom: return AppModel::SortOrder::alphabetical;
    }
    return AppModel::SortOrder::custom;
}

QString keyOf(const PaletteName &name)
{
    return name.id().rawValue();
}

} // namespace

NameGroupsModel::NameGroupsModel(QObject *parent)
    : AppModelView(parent),
      m_blocks(new KeyedListModel({QStringLiteral("kind"), QStringLiteral("section"), QStringLiteral("ruleAbove"),
                                   QStringLiteral("spaceBelow"), QStringLiteral("title"), QStringLiteral("help"),
                                   QStringLiteral("items")},
                                  this))
{
    // The writing instance hears this signal too, which is why the toggles don't ask for a refresh
    // themselves. With this object as receiver, Qt drops the connection when it is destroyed,
    // although the hub lives on.
    connect(&DefaultsHub::instance(), &DefaultsHub::changed, this, &NameGroupsModel::scheduleRefresh);
}



// Connects everything rebuild reads from the app model. A new input to rebuild needs its signal
// added here, or the rows go stale.
void NameGroupsModel::attach(AppModel &model)
{
    for (auto signal : {&AppModel::shownChanged, &AppModel::searchChanged, &AppModel::filterValueChanged,
                        &AppModel::sectionOfChanged, &AppModel::sortModesChanged, &AppModel::namesChanged,
                        &AppModel::displayNameChanged, &AppModel::songMarksChanged,
                        &AppModel::songsWithoutVibeCountChanged, &AppModel::visibleNamesChanged})
        connect(&model, signal, this, &NameGroupsModel::scheduleRefresh);
    // The Guru label lives in the queue engine, not in the app model; rebuild dims the pills while
    // there is one.
    connect(model.engine(), &QueueEngine::guruLabelChanged, this, &NameGroupsModel::scheduleRefresh);
    // These signals just drop the cached count; the next rebuild that shows the No Vibe pill
    // counts again. Filter clicks are left out on purpose of the cache, since they don't change
    // the count.
    for (auto signal : {&AppModel::indexedChanged, &AppModel::tracksChanged, &AppModel::sectionOfChanged,
                        &AppModel::songsWithoutVibeCountChanged})
        connect(&model, signal, this, [this] { m_noVibeCount.reset(); });
    // A count taken from a previously attached model must not carry over.
    m_noVibeCount.reset();
}

void NameGroupsModel::setFoldScope(const QString &scope)
{
    if (m_foldScope == scope)
        return;
    // Nothing stored is moved: the same defaults are now read with the new prefix, so fold states
    // and the all-genres mode can differ at once.
    m_foldScope = scope;
    emit settingsChanged();
    scheduleRefresh();
}

void NameGroupsModel::setCollapsible(bool on)
{
    if (m_collapsible == on)
        return;
    m_collapsible = on;
    emit settingsChanged();
    scheduleRefresh();
}

void NameGroupsModel::setNoVibePill(bool on)
{
    if (m_noVibePill == on)
        return;
    m_noVibePill = on;
    emit settingsChanged();
    scheduleRefresh();
}

// Blue needs both an empty fold scope and collapsible sections; with either condition missing the
// accent is green. Both inputs announce settingsChanged, the property's notify signal.
QColor NameGroupsModel::accent() const
{
    return !m_foldScope.isEmpty() || !m_collapsible ? Theme::green() : Theme::blue();
}

// Gives null for a key that no rebuild has used yet, and unlike itemsFor it never creates a model.
KeyedListModel *NameGroupsModel::itemsOf(const QString &blockKey) const
{
    return m_items.value(blockKey);
}

// Creates a block's item model on first use and then hands out the same one, so pointers given out
// earlier stay valid. The models are children of this object and stay in the hash even when their
// block is gone, ready for its return.
KeyedListModel *NameGroupsModel::itemsFor(const QString &blockKey)
{
    auto it = m_items.find(blockKey);
    if (it == m_items.end()) {
        it = m_items.insert(blockKey, new KeyedListModel({QStringLiteral("kind"), QStringLiteral("title"),
                                                          QStringLiteral("nameKey"), QStringLiteral("section"),
                                                          QStringLiteral("pillState"), QStringLiteral("count"),
                                                          QStringLiteral("help"), QStringLiteral("opacity"),
                                                          QStringLiteral("menuText"), QStringLiteral("first"),
                                                          QStringLiteral("folded"), QStringLiteral("symbol")},
                                                         this));
    }
    return *it;
}

// A missing setting gives an empty set, and empty pieces are skipped, so "a,,b" reads as a and b.
// The comma is the separator, so a key must not contain one.
QSet<QString> NameGroupsModel::readKeySet(const QString &defaultsKey)
{
    const QStringList pieces = QSettings().value(defaultsKey, QString()).toString().split(QLatin1Char(','),
                                                                                          Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

void NameGroupsModel::writeKeySet(const QString &defaultsKey, const QSet<QString> &keys)
{
    // A QSet has no fixed order; sorting makes the same set give the same stored text.
    QStringList sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    UserDefaults::set(QSettings(), defaultsKey, sorted.join(QLatin1Char(',')));
    // Sent after the write, so that instances reading the defaults in response find the new value.
    emit DefaultsHub::instance().changed();
}

// Empty means "not searching" to isFolded and rebuild, so a search of blanks alone leaves folds
// and cyclers in place.
QString NameGroupsModel::trimmedSearch() const
{
    return m_model ? m_model->search().trimmed() : QString();
}

QSet<QString> NameGroupsModel::collapsedKeys() const
{
    return readKeySet(collapsedDefaults);
}

// A search opens the folded sections for as long as it lasts; the stored keys are left alone, so
// the folds return afterwards. The stored key is the scope followed by the section: with scope
// "x", Genre is kept as "xGenre".
bool NameGroupsModel::isFolded(const QString &section) const
{
    return m_collapsible && trimmedSearch().isEmpty() && collapsedKeys().contains(m_foldScope + section);
}

// The mode counts as on when the key is present; there is no "off" entry. With an empty scope the
// key is plain "on".
bool NameGroupsModel::showsAllGenres() const
{
    return readKeySet(allGenresDefaults).contains(m_foldScope + QStringLiteral("on"));
}

int NameGroupsModel::pillStateOf(const QString &key) const
{
    if (!m_model)
        return PillState::Off;
    const NameKey name = NameKey::fromRawValue(key);
    // With an empty scope the state comes straight from the filter, where a name without an entry
    // is Off and an entry that isn't include counts as exclude. With a scope, the app model
    // decides the state.
    if (m_foldScope.isEmpty()) {
        const auto it = m_model->filter().names.constFind(name);
        if (it == m_model->filter().names.cend())
            return PillState::Off;
        return *it == TriState::include ? PillState::Include : PillState::Exclude;
    }
    return int(m_model->pillState(name)); // same order of cases
}

bool NameGroupsModel::isActive(const QString &key) const
{
    return pillStateOf(key) != PillState::Off;
}

bool NameGroupsModel::isShownKey(const QString &key) const
{
    return m_model && m_model->shown().contains(NameKey::fromRawValue(key));
}

// Collects the genres that are neither in besides nor shown. Callers pass the names they already
// list, so that no genre gets a second pill in the same section.
QList<PaletteName> NameGroupsModel::hiddenGenres(const QList<PaletteName> &besides) const
{
    QList<PaletteName> result;
    if (!m_model)
        return result;
    QSet<NameKey> skip;
    for (const PaletteName &n : besides)
        skip.insert(n.id());
    const QList<NameKey> &shown = m_model->shown();
    for (const PaletteName &n : m_model->names(genre)) {
        const NameKey key = n.id();
        if (!skip.contains(key) && !shown.contains(key))
            result.append(n);
    }
    // A stable sort keeps genres that sortsBefore ranks equal in the order the model lists them,
    // so they don't swap places between rebuilds.
    std::stable_sort(result.begin(), result.end(), [this](const PaletteName &a, const PaletteName &b) {
        return m_model->sortsBefore(a, b, genre);
    });
    return result;
}

// The "pill:" prefix keeps a name's key apart from the fixed item keys such as "more" or "cycler"
// in the same flow. In the help text, a count of 1 takes "has", while 0 and 2 take "have".
QVariantMap NameGroupsModel::pillItem(const PaletteName &name, const QString &section, double opacity) const
{
    const QString key = keyOf(name);
    const bool shown = isShownKey(key);
    return {{QStringLiteral("key"), QString(QStringLiteral("pill:") + key)},
            {QStringLiteral("kind"), QStringLiteral("pill")},
            {QStringLiteral("title"), name.name},
            {QStringLiteral("nameKey"), key},
            {QStringLiteral("section"), section},
            {QStringLiteral("pillState"), pillStateOf(key)},
            {QStringLiteral("count"), name.count},
            {QStringLiteral("help"), QString(Format::count(name.count) + u' ' + Plural::word(name.count, QStringLiteral("song"))
                                         + (name.count == 1 ? QStringLiteral(" has ") : QStringLiteral(" have ")) + name.name
                                         + QStringLiteral(" (including any Music can't play: Library › Unavailable Songs…)"))},
            {QStringLiteral("opacity"), opacity},
            {QStringLiteral("menuText"), QString((shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + name.name)}};
}

// Serves both the inline title of a folded unit and, through rebuild, the title and help of an
// open row. An open row's header always has "first" set; an inline one has it just when the caller
// passes it.
QVariantMap NameGroupsModel::headerItem(const QString &section, bool inlineUnit, bool first) const
{
    const bool folded = isFolded(section);
    QString help;
    if (folded)
        help = QStringLiteral("Show ") + section;
    else
        help = QStringLiteral("Fold ") + section
            + (m_foldScope.isEmpty() ? QStringLiteral(" away (its pills keep filtering; see the chips at the top)")
                                     : QStringLiteral(" away"));
    return {{QStringLiteral("key"), QString(QStringLiteral("header:") + section)},
            {QStringLiteral("kind"), QStringLiteral("header")},
            {QStringLiteral("title"), section.toUpper()},
            {QStringLiteral("section"), section},
            {QStringLiteral("help"), help},
            {QStringLiteral("first"), bool(first || !inlineUnit)},
            {QStringLiteral("folded"), folded}};
}

// A folded section still shows what it does to the filter: its header is followed by the pills
// that aren't Off.
QList<QVariantMap> NameGroupsModel::foldedUnit(const QString &section, const QList<PaletteName> &names,
                                                 bool first) const
{
    QList<QVariantMap> items{headerItem(section, true, first)};
    QList<PaletteName> candidates = names;
    // A hidden genre can be in the filter too, so hidden genres join the candidates; otherwise an
    // active one would vanish when the section folds.
    if (section == genre && m_collapsible)
        candidates += hiddenGenres(names);
    for (const PaletteName &n : candidates) {
        if (isActive(keyOf(n)))
            items.append(pillItem(n, section, 1.0));
    }
    const bool trailingInUse = m_noVibePill && section == vibe && m_model && m_model->filter().none
        && m_model->filter().none->contains(vibe);
    // The No Vibe item is built in rebuild, so an empty map marks its place here. Results of this
    // method must go through withTrailing, or the empty map would end up as a row.
    if (trailingInUse)
        items.append(QVariantMap()); // placeholder replaced below by the caller's trailing pill
    return items;
}


// Works in two steps: it gathers the block rows and their items in two parallel lists, then fills
// the item models and publishes the blocks. For sections A folded, B open, C folded and D open,
// the blocks are a leading flow with A, a row for B that ends with C's unit, and a row for D with
// a rule above.
void NameGroupsModel::rebuild()
{
    if (!m_model) {
        m_blocks->setRows({});
        return;
    }
    const bool guru = m_model->engine()->guruLabel().has_value();
    // While there is a Guru label, pills that are Off or included fade to 0.45; excluded ones stay
    // at full opacity.
    const auto dim = [guru](int state) { return guru && state != PillState::Exclude ? 0.45 : 1.0; };
    const bool searching = !trimmedSearch().isEmpty();

    QVariantMap noVibe;
    if (m_noVibePill) {
        if (!m_noVibeCount)
            m_noVibeCount = m_model->songsWithoutVibeCount();
        const int noVibeCount = *m_noVibeCount;
        int state = PillState::Off;
        // The filter's "none" part is optional and keyed by section; with no entry for Vibe the
        // pill stays Off.
        if (const auto &none = m_model->filter().none; none && none->contains(vibe))
            state = none->value(vibe) == TriState::include ? PillState::Include : PillState::Exclude;
        noVibe = {{QStringLiteral("key"), QStringLiteral("novibe")},
                  {QStringLiteral("kind"), QStringLiteral("noVibe")},
                  {QStringLiteral("title"), QStringLiteral("No Vibe")},
                  {QStringLiteral("section"), vibe},
                  {QStringLiteral("pillState"), state},
                  {QStringLiteral("count"), noVibeCount},
                  {QStringLiteral("help"), QStringLiteral("Green: songs without any vibe (with other green vibes: "
                                                          "those or no vibe). Red: leave songs without a vibe out.")},
                  {QStringLiteral("opacity"), dim(state)}};
    }
    // Swaps foldedUnit's empty placeholder for the finished No Vibe item. The placeholder appears
    // only with m_noVibePill on, and then noVibe has been filled above.
    const auto withTrailing = [&noVibe](QList<QVariantMap> items) {
        for (QVariantMap &item : items) {
            if (item.isEmpty())
                item = noVibe;
        }
        return items;
    };

    const auto groups = m_model->sectionedNames({});
    QList<QVariantMap> blockRows;
    QList<std::pair<QString, QList<QVariantMap>>> blockItems;
    QList<QVariantMap> leading;
    int openIndex = -1;
    bool anyOpen = false;
    // Found out before the main loop so that the leading flow's key and spacing can depend on it.
    for (const auto &group : groups)
        anyOpen = anyOpen || !isFolded(group.first);

    for (const auto &[section, names] : groups) {
        if (isFolded(section)) {
            // No open row yet, so the unit joins the leading flow; the first unit there finds the
            // list empty and gets "first".
            if (openIndex < 0) {
                leading += withTrailing(foldedUnit(section, names, leading.isEmpty()));
            } else {
                // An openIndex of 0 or more means a row was appended, so last() exists. The
                // leading flow is prepended after the loop and can't be mistaken for it.
                auto &items = blockItems.last().second;
                items += withTrailing(foldedUnit(section, names, false));
            }
            continue;
        }
        ++openIndex;
        QList<QVariantMap> items;
        const bool genreExtras = section == genre && !searching && m_collapsible;
        const bool all = genreExtras && showsAllGenres();
        QList<PaletteName> regular;
        // In all-genres mode, names that aren't shown are held back here and listed after the
        // marker instead.
        for (const PaletteName &n : names) {
            if (!all || isShownKey(keyOf(n)))
                regular.append(n);
        }
        for (const PaletteName &n : regular)
            items.append(pillItem(n, section, dim(pillStateOf(keyOf(n)))));
        if (genreExtras) {
            // Say there are 20 genres, 10 of them shown, and names holds those 10 and 2 others.
            // Normally 20 - 12 = 8 are left, giving "8 MORE"; in all-genres mode regular holds 10,
            // so the other 10 follow the marker.
            const QList<PaletteName> hidden = hiddenGenres(all ? regular : names);
            if (all) {
                if (!hidden.isEmpty()) {
                    items.append({{QStringLiteral("key"), QStringLiteral("marker")},
                                  {QStringLiteral("kind"), QStringLiteral("marker")},
                                  {QStringLiteral("help"), QStringLiteral("Genres you've hidden in Edit start here")}});
                }
                for (const PaletteName &n : hidden) {
                    const int state = pillStateOf(keyOf(n));
                    // An unused hidden genre is drawn at 0.7 to set it apart; one in use follows
                    // the same dimming as the regular pills.
                    items.append(pillItem(n, section, state != PillState::Off ? dim(state) : 0.7));
                }
            }
            // In all-genres mode the button stays even with no hidden genre left, as it is the way
            // back out of the mode.
            if (all || !hidden.isEmpty()) {
                const QString count = QString::number(hidden.size());
                items.append({{QStringLiteral("key"), QStringLiteral("more")},
                              {QStringLiteral("kind"), QStringLiteral("more")},
                              {QStringLiteral("title"), all ? QStringLiteral("SHOW LESS") : QString(count + QStringLiteral(" MORE"))},
                              {QStringLiteral("symbol"), all ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right")},
                              {QStringLiteral("help"), all ? QStringLiteral("Hide the genres you've hidden in Edit")
                                                           : QString(QStringLiteral("Also show the ") + count
                                                                 + QStringLiteral(" genres you've hidden in Edit"))}});
            }
        }
        if (m_noVibePill && section == vibe)
            items.append(noVibe);
        if (!searching) {
            // A section without a stored sort mode counts as custom, here as in cycleSort and
            // toggleShown.
            const auto order = m_model->sortModes().value(section, AppModel::SortOrder::custom);
            items.append({{QStringLiteral("key"), QStringLiteral("cycler")},
                          {QStringLiteral("kind"), QStringLiteral("cycler")},
                          {QStringLiteral("section"), section},
                          {QStringLiteral("title"), sortLabel(order)},
                          {QStringLiteral("help"), QString(section + QStringLiteral(" order: ") + sortLabel(order)
                                                       + QStringLiteral(". Click for ") + sortLabel(nextOrder(order))
                                                       + QStringLiteral("."))}});
        }
        const QVariantMap header = headerItem(section, false, true);
        // The rule is drawn from the second open row on: openIndex is 0 for the first. Folded
        // units in between don't count.
        blockRows.append({{QStringLiteral("key"), QString(QStringLiteral("row:") + section)},
                          {QStringLiteral("kind"), QStringLiteral("row")},
                          {QStringLiteral("section"), section},
                          {QStringLiteral("ruleAbove"), bool(openIndex >= 1)},
                          {QStringLiteral("spaceBelow"), 0},
                          {QStringLiteral("title"), header.value(QStringLiteral("title"))},
                          {QStringLiteral("help"), header.value(QStringLiteral("help"))}});
        blockItems.append({QString(QStringLiteral("row:") + section), items});
    }
    // With open rows below, the flow is called "leading" and leaves a space of 14; when everything
    // is folded it is "folded", stands alone and needs no space.
    if (!leading.isEmpty()) {
        const QString key = anyOpen ? QStringLiteral("leading") : QStringLiteral("folded");
        blockRows.prepend({{QStringLiteral("key"), key},
                           {QStringLiteral("kind"), QStringLiteral("flow")},
                           {QStringLiteral("ruleAbove"), false},
                           {QStringLiteral("spaceBelow"), anyOpen ? 14 : 0}});
        // Prepended to both lists, since the loop below pairs rows and items by index.
        blockItems.prepend({key, leading});
    }
    for (int i = 0; i < blockRows.size(); ++i) {
        KeyedListModel *items = itemsFor(blockItems[i].first);
        // The items are filled before the blocks are published, so a block never appears with its
        // former contents.
        items->setRows(blockItems[i].second);
        blockRows[i].insert(QStringLiteral("items"), QVariant::fromValue<QObject *>(items));
    }
    m_blocks->setRows(blockRows);
}

// remove() reports whether the key was there: a folded section is unfolded by it, and otherwise
// the key is added. Keys of other scopes in the same set are written back untouched.
void NameGroupsModel::toggleFold(const QString &section)
{
    QSet<QString> keys = collapsedKeys();
    const QString key = m_foldScope + section;
    if (!keys.remove(key))
        keys.insert(key);
    writeKeySet(collapsedDefaults, keys);
}

void NameGroupsModel::toggleAllGenres()
{
    QSet<QString> keys = readKeySet(allGenresDefaults);
    const QString key = m_foldScope + QStringLiteral("on");
    if (!keys.remove(key))
        keys.insert(key);
    writeKeySet(allGenresDefaults, keys);
}

void NameGroupsModel::cycleName(const QString &key)
{
    if (m_model)
        m_model->cycleFilter(NameKey::fromRawValue(key));
}

void NameGroupsModel::cycleNoVibe()
{
    if (m_model)
        m_model->modifyFilter([](FilterState &f) { f.cycleNone(vibe); });
}

void NameGroupsModel::toggleShown(const QString &key)
{
    if (!m_model)
        return;
    const NameKey name = NameKey::fromRawValue(key);
    if (m_model->shown().contains(name)) {
        m_model->setShown(name, false);
        return;
    }
    // The name has to be in the shown list before that list is sorted. A name without a section is
    // shown but nothing is sorted.
    m_model->setShown(name, true);
    if (const auto it = m_model->sectionOf().constFind(name); it != m_model->sectionOf().cend())
        m_model->sortShown(*it, m_model->sortModes().value(*it, AppModel::SortOrder::custom));
}

// A section with no stored mode starts from custom, so its first click gives A–Z.
void NameGroupsModel::cycleSort(const QString &section)
{
    if (!m_model)
        return;
    m_model->setSortMode(nextOrder(m_model->sortModes().value(section, AppModel::SortOrder::custom)), section);
}

#include "namegroupsmodel.moc"
#include "userdefaults.h"
