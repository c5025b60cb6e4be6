/*
 * Turns one section's names into the two row lists the view draws, shown and hidden. Signals of
 * the app model schedule a refresh, while a new section or search asks for one directly; rebuild()
 * then computes both lists anew, or only marks them stale while the column is inactive. Edits
 * travel the other way: the invokable methods hand a key to the app model and leave the rows
 * alone, which follow once the model signals its change. The add and move methods also leave a
 * note for the user.
 */
#include "namecolumnmodel.h"

#include "appmodel.h"
#include "format.h"
#include "plural.h"
#include "tagname.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Both lists use these roles. The row maps hold a "key" entry as well, which is not listed here;
// "nameKey" repeats its value as a role.
QStringList rowRoles()
{
    return {QStringLiteral("name"),      QStringLiteral("nameKey"),    QStringLiteral("shown"),
            QStringLiteral("count"),     QStringLiteral("countText"),  QStringLiteral("help"),
            QStringLiteral("countHelp"), QStringLiteral("group"),      QStringLiteral("canDelete"),
            QStringLiteral("deleteHelp")};
}

} // namespace

NameColumnModel::NameColumnModel(QObject *parent)
    : AppModelView(parent), m_shown(new KeyedListModel(rowRoles(), this)), m_hidden(new KeyedListModel(rowRoles(), this))
{
}



void NameColumnModel::attach(AppModel &model)
{
    // One loop can connect them all because these signals share one signature, so their pointers
    // have one type. A signal with other parameters needs a connect of its own.
    for (auto signal : {&AppModel::namesChanged, &AppModel::shownChanged, &AppModel::sectionOfChanged,
                        &AppModel::sortModesChanged, &AppModel::tagDefinitionsChanged,
                        &AppModel::tracksChanged, &AppModel::deletedSeedsChanged})
        connect(&model, signal, this, &NameColumnModel::scheduleRefresh);
}

void NameColumnModel::setSection(const QString &section)
{
    if (m_section == section)
        return;
    m_section = section;
    emit sectionChanged();
    refresh();
}

void NameColumnModel::setActive(bool active)
{
    if (m_active == active)
        return;
    // Set before the refresh below: rebuild() looks at this flag and would otherwise only mark the
    // rows stale again.
    m_active = active;
    emit activeChanged();
    // Each opening of the sheet starts without the note of an earlier one.
    if (m_active && !m_note.isEmpty())
        setNote(QString(), false);
    // The exchange reads and clears the flag in one step, so rows are built on activation only if
    // a rebuild was skipped in the meantime. Reopening a column whose rows are still current
    // builds nothing.
    if (m_active && std::exchange(m_stale, false))
        refresh();
}

void NameColumnModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}


// An empty search lets each name through; otherwise any part of the name may match, so "rock"
// finds "Hard Rock".
bool NameColumnModel::passes(const PaletteName &name) const
{
    return m_search.isEmpty() || name.name.contains(m_search, Qt::CaseInsensitive);
}

QString NameColumnModel::groupOf(const QString &key) const
{
    return m_model ? m_model->tagGroup(key).value_or(QString()) : QString();
}

// `inUse` is passed in so that one set, fetched once per rebuild, answers the delete question for
// all rows.
QVariantMap NameColumnModel::row(const PaletteName &name, bool shown, const QSet<NameKey> &inUse) const
{
    const QString key = name.id().rawValue();
    const bool tag = name.kind == PaletteName::Kind::tag;
    const bool deletable = m_model && m_model->canDelete(name.id(), inUse);
    // Stays empty for a name that can't be deleted. The hint about restoring is left out for names
    // the user made, as only starting names come back that way.
    QString deleteHelp;
    if (deletable) {
        deleteHelp = QStringLiteral("Delete ") + name.name + QStringLiteral(": no song uses it");
        if (!m_model->isUserDefined(name.id()))
            deleteHelp += QStringLiteral(" (Restore Starting Names brings it back)");
    }
    return {{QStringLiteral("key"), key},
            {QStringLiteral("name"), name.name},
            {QStringLiteral("nameKey"), key},
            {QStringLiteral("shown"), shown},
            {QStringLiteral("count"), name.count},
            {QStringLiteral("countText"), Format::count(name.count)},
            {QStringLiteral("help"), tag ? QString(QStringLiteral("Your tag, written to song Comments as +")
                                                   + TagName::compact(name.name) + QStringLiteral(";"))
                                         : QString(QStringLiteral("From your library's Genre field (")
                                                   + Format::count(name.count) + u' ' + Plural::word(name.count, QStringLiteral("song")) + QStringLiteral(")"))},
            {QStringLiteral("countHelp"), tag ? QStringLiteral("Songs tagged with this")
                                              : QStringLiteral("Songs with this genre")},
            {QStringLiteral("group"), groupOf(key)},
            {QStringLiteral("canDelete"), deletable},
            {QStringLiteral("deleteHelp"), deleteHelp}};
}

void NameColumnModel::rebuild()
{
    if (!m_active) {
        m_stale = true;
        return;
    }
    // Without a model or a section both lists stay empty and are still handed over below, which
    // clears the old rows.
    QList<QVariantMap> shownRows;
    QList<QVariantMap> hiddenRows;
    if (m_model && !m_section.isEmpty()) {
        const QSet<NameKey> inUse = m_model->namesInUse();
        const QList<PaletteName> names = m_model->names(m_section);
        QHash<NameKey, PaletteName> byKey;
        for (const PaletteName &n : names) {
            // If a key occurs twice in the section, its first entry is kept.
            if (!byKey.contains(n.id()))
                byKey.insert(n.id(), n);
        }
        const QList<NameKey> shownKeys = m_model->shownNames(m_section);
        QSet<NameKey> shownSet(shownKeys.begin(), shownKeys.end());
        // Walking the keys rather than the names keeps the pill order. A shown key with no name in
        // this section is skipped.
        for (const NameKey &key : shownKeys) {
            const auto it = byKey.constFind(key);
            if (it != byKey.cend() && passes(*it))
                shownRows.append(row(*it, true, inUse));
        }
        QList<PaletteName> hidden;
        for (const PaletteName &n : names) {
            if (!shownSet.contains(n.id()))
                hidden.append(n);
        }
        // Stable, so names that the section's order treats as equal keep the order in which the
        // model listed them.
        std::stable_sort(hidden.begin(), hidden.end(), [this](const PaletteName &a, const PaletteName &b) {
            return m_model->sortsBefore(a, b, m_section);
        });
        for (const PaletteName &n : hidden) {
            if (passes(n))
                hiddenRows.append(row(n, false, inUse));
        }
    }
    m_shown->setRows(shownRows);
    m_hidden->setRows(hiddenRows);
    // Comes after both lists are filled, because the count text bound to this signal reads the
    // number of rows in m_shown.
    emit rowsChanged();
}

// Counts the rows left after the search: with ten shown names of which three match, it says "3
// shown".
QString NameColumnModel::shownCountText() const
{
    return QString::number(m_shown->count()) + QStringLiteral(" shown");
}

// A section without an entry in the sort modes counts as custom.
QString NameColumnModel::sortMode() const
{
    if (!m_model)
        return AppModel::toRaw(AppModel::SortOrder::custom);
    return AppModel::toRaw(m_model->sortModes().value(m_section, AppModel::SortOrder::custom));
}

QString NameColumnModel::hiddenHeader() const
{
    const bool alphabetical = m_model
        && m_model->sortModes().value(m_section, AppModel::SortOrder::custom) == AppModel::SortOrder::alphabetical;
    return QStringLiteral("Hidden · ") + (alphabetical ? QStringLiteral("A–Z") : QStringLiteral("most used first"));
}

QString NameColumnModel::addPrompt() const
{
    return QStringLiteral("New ") + m_section.toLower();
}

QStringList NameColumnModel::moveTargets() const
{
    QStringList targets = AppModel::sectionOrder();
    targets.removeAll(m_section);
    return targets;
}

// Text and error flag share one signal, so both are set before it goes out; a binding then never
// sees the new text with the old flag.
void NameColumnModel::setNote(const QString &text, bool isError)
{
    m_note = text;
    m_noteIsError = isError;
    emit noteChanged();
}

void NameColumnModel::setShown(const QString &key, bool on)
{
    if (m_model)
        m_model->setShown(NameKey::fromRawValue(key), on);
}

void NameColumnModel::chooseSortMode(const QString &raw)
{
    if (!m_model)
        return;
    if (const auto mode = AppModel::sortOrderFromRaw(raw))
        m_model->setSortMode(*mode, m_section);
}

void NameColumnModel::moveShown(const QString &draggedKey, const QString &beforeKey)
{
    // Dragging is refused during a search, when the visible rows are only part of the order.
    if (!m_model || !dragEnabled() || draggedKey == beforeKey)
        return;
    if (m_model->sortModes().value(m_section, AppModel::SortOrder::custom) != AppModel::SortOrder::custom)
        m_model->setSortMode(AppModel::SortOrder::custom, m_section);
    const QList<NameKey> order = m_model->shownNames(m_section);
    const int from = int(order.indexOf(NameKey::fromRawValue(draggedKey)));
    if (from < 0)
        return;
    // A place in the order as it is before the dragged name is taken out. In A B C D, dropping B
    // before D gives from 1 and to 3, and ends as A C B D. A target key that is not found means
    // the end.
    int to = beforeKey.isEmpty() ? int(order.size()) : int(order.indexOf(NameKey::fromRawValue(beforeKey)));
    if (to < 0)
        to = int(order.size());
    // Both places leave the name where it is: before itself, or before its next neighbour. With B
    // at 1 in A B C, dropping it before C gives to 2, which is from + 1.
    if (to == from || to == from + 1)
        return;
    m_model->moveShown(m_section, {from}, to);
}

// Only a refused name, or a missing model, returns false, so the typed text stays for correction.
// A name that already existed counts as success and gets a note saying what happened to it.
bool NameColumnModel::add(const QString &typed)
{
    if (!m_model)
        return false;
    const AppModel::AddNameOutcome outcome = m_model->addName(typed, m_section);
    switch (outcome.kind) {
    case AppModel::AddNameOutcome::Kind::invalid:
        setNote(outcome.message, true);
        return false;
    case AppModel::AddNameOutcome::Kind::added:
        setNote(outcome.name + QStringLiteral(" added and shown."), false);
        break;
    case AppModel::AddNameOutcome::Kind::shown:
        setNote(outcome.name + QStringLiteral(" is already in ") + m_section + QStringLiteral("; it's now shown."),
                false);
        break;
    case AppModel::AddNameOutcome::Kind::moved:
        setNote(outcome.name + QStringLiteral(" already existed in ") + outcome.from + QStringLiteral("; moved to ")
                    + m_section + QStringLiteral(" and shown."),
                false);
        break;
    }
    return true;
}

void NameColumnModel::moveTo(const QString &key, const QString &targetSection)
{
    if (!m_model)
        return;
    const NameKey name = NameKey::fromRawValue(key);
    const QString display = m_model->displayName(name);
    m_model->moveName(name, targetSection);
    setNote(display + QStringLiteral(" moved to ") + targetSection + QStringLiteral("."), false);
}

void NameColumnModel::deleteName(const QString &key)
{
    if (m_model)
        m_model->deleteName(NameKey::fromRawValue(key));
}
