/*
 * Presents the app model's filter to the filter panel as pill states, chips, banner texts and year
 * boxes, and turns clicks there into changes of that filter. The getters work from the app model
 * at the time of the call, while the chip rows are kept in m_chips. Signals of the app model and
 * its queue engine schedule a refresh, and rebuild() refills the chips and announces the change.
 * Ratings and year picks are known to the handlers by position only, and chips by a text key, so
 * the code that builds a list and the code that handles it must change together.
 */
#include "filterpanelmodel.h"

#include "appmodel.h"
#include "format.h"
#include "pillstate.h"
#include "plural.h"
#include "queueengine.h"
#include "ratingsource.h"
#include "stars.h"
#include "theme.h"
#include "userdefaults.h"
#include "yearmath.h"

#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const QString expandedKey = QStringLiteral("releasedAddedExpanded");
const QChar enDash(0x2013);

// An absent value is the pill's off state, so the three pill states come from an optional with two
// values.
int pillStateOf(const std::optional<TriState> &value)
{
    if (!value)
        return PillState::Off;
    return *value == TriState::include ? PillState::Include : PillState::Exclude;
}

QString starTitle(Stars stars)
{
    return stars == Stars::unrated ? QStringLiteral("Unrated") : QString::number(toRaw(stars)) + QStringLiteral(" ★");
}

// The dash is a parameter because the chips and the summary set it tight (1990–1999), while the
// year boxes put spaces around it (1990 – 1999).
QString rangeText(const YearRange &range, const QString &dash)
{
    return QString::number(range.lower) + dash + QString::number(range.upper);
}

QVariantMap pick(const QString &title, bool isOn)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("isOn"), isOn}};
}

// A QVariantMap takes only text keys, so each year becomes its decimal text and has to be looked
// up as "1994", not as a number.
QVariantMap countsMap(const QMap<int, int> &counts)
{
    QVariantMap map;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

} // namespace

FilterPanelModel::FilterPanelModel(QObject *parent)
    : AppModelView(parent),
      m_chips(new KeyedListModel({QStringLiteral("title"), QStringLiteral("color")}, this))
{
}



void FilterPanelModel::attach(AppModel &model)
{
    for (auto signal : {&AppModel::filterValueChanged, &AppModel::searchChanged, &AppModel::shownChanged,
                        &AppModel::displayNameChanged, &AppModel::releasedCountsChanged,
                        &AppModel::addedCountsChanged, &AppModel::noYearCountChanged,
                        &AppModel::releasedBoundsChanged, &AppModel::addedBoundsChanged})
        connect(&model, signal, this, &FilterPanelModel::scheduleRefresh);
    // The Guru label and the review flag belong to the engine and not to the app model. Without
    // these two connections the banner and the dimmed pills would not follow them.
    connect(model.engine(), &QueueEngine::guruLabelChanged, this, &FilterPanelModel::scheduleRefresh);
    connect(model.engine(), &QueueEngine::isReviewListChanged, this, &FilterPanelModel::scheduleRefresh);
}


void FilterPanelModel::rebuild()
{
    m_chips->setRows(chipRows());
    emit changed();
}

// Without a model the change is dropped, so callers that only modify the filter need no check of
// their own.
void FilterPanelModel::modify(const std::function<void(FilterState &)> &change)
{
    if (m_model)
        m_model->modifyFilter(change);
}

// ---- Title and rating blocks.

QString FilterPanelModel::ratingSource() const
{
    // Asks for the effective source, which the filter works out, whereas the source chip looks at
    // the stored field.
    return toRaw(m_model ? m_model->filter().effectiveRatingSource() : RatingSource::mine);
}

QVariantList FilterPanelModel::ratingSourceItems()
{
    QVariantList items;
    for (RatingSource source : allRatingSources)
        items.append(QVariantMap{{QStringLiteral("value"), toRaw(source)}, {QStringLiteral("label"), label(source)}});
    return items;
}

// Runs over the same list as the items, so each help text has the index of its button.
QStringList FilterPanelModel::ratingSourceHelps()
{
    QStringList helps;
    for (RatingSource source : allRatingSources)
        helps << help(source);
    return helps;
}

QColor FilterPanelModel::ratingSourceTint() const
{
    return ratingSource() == toRaw(RatingSource::mine) ? Theme::blue() : Theme::orange();
}

QColor FilterPanelModel::ratingSourceSelectedText() const
{
    return ratingSource() == toRaw(RatingSource::mine) ? Theme::text() : Theme::orange();
}

// The order is a contract with the helps, the states, the opacities and cycleRating(): first the
// stars as in allStars, then favourites, then disliked.
QStringList FilterPanelModel::ratingTitles()
{
    QStringList titles;
    for (Stars stars : allStars)
        titles << starTitle(stars);
    titles << QStringLiteral("♥") << QStringLiteral("👎");
    return titles;
}

QStringList FilterPanelModel::ratingHelps()
{
    QStringList helps;
    // Six empty texts, one for each star pill. The number must equal the size of allStars, or the
    // two helps below move to the wrong pills.
    for (int i = 0; i < 6; ++i)
        helps << QString();
    helps << QStringLiteral("Favourites: green = only favourites, red = leave them out")
          << QStringLiteral("Disliked: green = only disliked songs, red = leave them out");
    return helps;
}

QVariantList FilterPanelModel::ratingStates() const
{
    QVariantList states;
    const FilterState filter = m_model ? m_model->filter() : FilterState();
    for (Stars stars : allStars) {
        const auto it = filter.ratings.constFind(stars);
        // A rating missing from the map has no condition and becomes an off pill.
        states << pillStateOf(it == filter.ratings.cend() ? std::nullopt : std::optional<TriState>(*it));
    }
    states << pillStateOf(filter.favorite) << pillStateOf(filter.disliked);
    return states;
}

// While Guru chooses, only the red pills still apply, so they keep full opacity and the off and
// green ones fade to 0.45. Without Guru nothing is dimmed.
double FilterPanelModel::dimmedOpacity(bool guru, int pillState)
{
    return guru && pillState != PillState::Exclude ? 0.45 : 1.0;
}

QVariantList FilterPanelModel::ratingOpacities() const
{
    QVariantList opacities;
    const bool guru = guruActive();
    for (const QVariant &state : ratingStates())
        opacities << dimmedOpacity(guru, state.toInt());
    return opacities;
}

void FilterPanelModel::chooseRatingSource(const QString &raw)
{
    if (m_model)
        m_model->setRatingSource(raw);
}

// Positions below the size of allStars are stars, 6 is favourites and 7 disliked; another index
// does nothing. The star test comes first, so a longer allStars would take over position 6.
void FilterPanelModel::cycleRating(int index)
{
    if (!m_model)
        return;
    if (index >= 0 && index < int(allStars.size()))
        m_model->cycleFilter(allStars[std::size_t(index)]);
    else if (index == 6)
        modify([](FilterState &f) { f.cycleFavorite(); });
    else if (index == 7)
        modify([](FilterState &f) { f.cycleDisliked(); });
}

// ---- Guru banner.

bool FilterPanelModel::guruActive() const
{
    // Guru counts as active exactly while the engine has a label. A true result also promises a
    // model and a label, which the banner methods rely on when they dereference both without a
    // further check.
    return m_model && m_model->engine()->guruLabel().has_value();
}

QString FilterPanelModel::bannerLead() const
{
    if (!guruActive())
        return {};
    const QString label = *m_model->engine()->guruLabel();
    return m_model->engine()->isReviewList() ? QStringLiteral("Playing ") + label + QStringLiteral(".")
                                             : QStringLiteral("Guru is choosing: ") + label + QStringLiteral(".");
}

// Starts with a space because it is appended directly to the lead. For a review list it leaves out
// the remark on red pills.
QString FilterPanelModel::bannerRest() const
{
    if (!guruActive())
        return {};
    return m_model->engine()->isReviewList()
        ? QStringLiteral(" Your filters are paused; change one to go back to them.")
        : QStringLiteral(" Your filters are paused (red pills still apply); change one to go back to them.");
}

QString FilterPanelModel::bannerRich() const
{
    if (!guruActive())
        return {};
    // The parts are escaped before the bold tags go around the lead. A label such as "R&B" could
    // otherwise be read as markup, and escaping the joined text would show the tags themselves.
    return QStringLiteral("<b>") + bannerLead().toHtmlEscaped() + QStringLiteral("</b>") + bannerRest().toHtmlEscaped();
}

QString FilterPanelModel::endButtonTitle() const
{
    if (!guruActive())
        return {};
    // A review list whose label begins with "Guru" still gets "End Guru", so the wording hangs on
    // the label's text as well as on the flag.
    const bool review = m_model->engine()->isReviewList()
        && !m_model->engine()->guruLabel()->startsWith(QStringLiteral("Guru"));
    return review ? QStringLiteral("End review") : QStringLiteral("End Guru");
}

void FilterPanelModel::endGuru()
{
    if (m_model)
        m_model->engine()->endGuru();
}

// ---- Header controls and chips.

bool FilterPanelModel::clearAllEnabled() const
{
    return m_model && !m_model->filter().isCleared();
}

void FilterPanelModel::clearAll()
{
    // Hands over a newly made filter, so the rating source and the year options are replaced along
    // with the pills.
    if (m_model)
        m_model->setFilter(FilterState());
}

void FilterPanelModel::selectAllGenres()
{
    if (m_model)
        m_model->selectAllGenres();
}

void FilterPanelModel::unselectAllGenres()
{
    if (m_model)
        m_model->unselectAllGenres();
}

void FilterPanelModel::invertGenres()
{
    if (m_model)
        m_model->invertGenres();
}

// One chip for each condition that is set, in a fixed order: source, names, stars, favourites,
// disliked, released, added. The key of each chip is what clearChip() takes apart, so a new kind
// of chip needs a branch there too.
QList<QVariantMap> FilterPanelModel::chipRows() const
{
    QList<QVariantMap> rows;
    if (!m_model)
        return rows;
    const FilterState &f = m_model->filter();
    auto add = [&rows](const QString &key, const QString &title, const QColor &color) {
        rows.append({{QStringLiteral("key"), key}, {QStringLiteral("title"), title}, {QStringLiteral("color"), color}});
    };
    const auto colorOf = [](TriState t) { return t == TriState::include ? Theme::green() : Theme::red(); };
    const QString notPrefix = QStringLiteral("Not ");

    // The user's own ratings are the normal case and get no chip.
    if (f.ratingSource == RatingSource::discover)
        add(QStringLiteral("source"), QStringLiteral("Crowd picks · songs you haven't rated"), Theme::orange());
    else if (f.ratingSource == RatingSource::both)
        add(QStringLiteral("source"), QStringLiteral("Both · my stars, crowd where unrated"), Theme::orange());

    // Names by display name in plain code-point order of the composed text.
    QList<std::pair<QString, NameKey>> names;
    // Composed form makes an accented letter sort the same whether it was stored as one character
    // or as a letter with a combining mark. The composed text serves the sorting only; the chip's
    // title takes the display name as it is.
    for (auto it = f.names.cbegin(); it != f.names.cend(); ++it)
        names.append({m_model->displayName(it.key()).normalized(QString::NormalizationForm_C), it.key()});
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
        // Two names that read the same are ordered by key, so their chips don't change places
        // between rebuilds.
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    const QList<NameKey> &shown = m_model->shown();
    for (const auto &[display, key] : names) {
        const TriState t = f.names.value(key);
        QString title = (t == TriState::exclude ? notPrefix : QString()) + m_model->displayName(key);
        // A hidden name has no pill among the shown ones, yet its condition stays in the filter;
        // the chip says so and gives a way to remove it.
        if (!shown.contains(key))
            title += QStringLiteral(" (hidden)");
        add(QStringLiteral("name:") + key.rawValue(), title, colorOf(t));
    }
    for (auto it = f.ratings.cbegin(); it != f.ratings.cend(); ++it) {
        add(QStringLiteral("stars:") + starsToKey(it.key()),
            (*it == TriState::exclude ? notPrefix : QString()) + starTitle(it.key()), colorOf(*it));
    }
    if (f.favorite) {
        add(QStringLiteral("favorite"),
            *f.favorite == TriState::include ? QStringLiteral("Favourites") : QStringLiteral("Not favourites"),
            colorOf(*f.favorite));
    }
    if (f.disliked) {
        add(QStringLiteral("disliked"),
            *f.disliked == TriState::include ? QStringLiteral("Disliked") : QStringLiteral("Not disliked"),
            colorOf(*f.disliked));
    }
    // The no-year choice goes before a range: if both were set, only this chip would appear.
    if (f.onlyNoYear.value_or(false)) {
        add(QStringLiteral("onlyNoYear"), QStringLiteral("Released: no year"), Theme::blue());
    } else if (f.released) {
        add(QStringLiteral("released"),
            QStringLiteral("Released ") + rangeText(*f.released, QString(enDash))
                + (f.includeNoYear ? QStringLiteral(" + no year") : QString()),
            Theme::blue());
    }
    if (f.added)
        add(QStringLiteral("added"), QStringLiteral("Added ") + rangeText(*f.added, QString(enDash)), Theme::blue());
    return rows;
}

// Removes the one condition a chip stands for. A key of no known form changes nothing.
void FilterPanelModel::clearChip(const QString &key)
{
    if (!m_model)
        return;
    // The source is set back to the user's own ratings, the value for which no chip is made,
    // through the same path as the source buttons.
    if (key == QLatin1String("source")) {
        chooseRatingSource(toRaw(RatingSource::mine));
    } else if (key.startsWith(QLatin1String("name:"))) {
        // 5 is the length of "name:", so "name:abc" leaves "abc"; the stars branch cuts 6
        // characters for "stars:" in the same way.
        const NameKey name = NameKey::fromRawValue(key.mid(5));
        modify([name](FilterState &f) { f.names.remove(name); });
    } else if (key.startsWith(QLatin1String("stars:"))) {
        // The text after the prefix may not name a rating; then the filter is left alone.
        if (const auto stars = starsFromKey(key.mid(6)))
            modify([stars](FilterState &f) { f.ratings.remove(*stars); });
    } else if (key == QLatin1String("favorite")) {
        modify([](FilterState &f) { f.favorite.reset(); });
    } else if (key == QLatin1String("disliked")) {
        modify([](FilterState &f) { f.disliked.reset(); });
    } else if (key == QLatin1String("onlyNoYear")) {
        modify([](FilterState &f) { f.onlyNoYear.reset(); });
    } else if (key == QLatin1String("released")) {
        // Only the range goes; whether songs without a year are included stays as it was set.
        modify([](FilterState &f) { f.released.reset(); });
    } else if (key == QLatin1String("added")) {
        modify([](FilterState &f) { f.added.reset(); });
    }
}

// ---- Name search.

QString FilterPanelModel::search() const
{
    return m_model ? m_model->search() : QString();
}

QString FilterPanelModel::searchHelp() const
{
    const QString text = search();
    return text.isEmpty() ? QStringLiteral("Find any genre or tag")
                          : QStringLiteral("Searching for “") + text + QStringLiteral("”");
}

void FilterPanelModel::commitSearch(const QString &draft)
{
    // An unchanged draft is not passed on, so committing the same text twice sets the search once.
    if (m_model && draft != m_model->search())
        m_model->setSearch(draft);
}

void FilterPanelModel::clearSearch()
{
    if (m_model)
        m_model->setSearch(QString());
}

// ---- Years.

bool FilterPanelModel::yearsExpanded() const
{
    // Read from the stored settings at each call, with collapsed as the state when nothing is
    // stored yet. The toggle therefore writes the setting first and signals afterwards.
    return QSettings().value(expandedKey, false).toBool();
}

QString FilterPanelModel::yearsHelp() const
{
    return yearsExpanded() ? QStringLiteral("Hide the year sliders") : QStringLiteral("Show the year sliders");
}

void FilterPanelModel::toggleYearsExpanded()
{
    UserDefaults::set(QSettings(), expandedKey, !yearsExpanded());
    emit yearsExpandedChanged();
}

// Puts both year conditions in one line, for example "Released 1990–1999 + no year · added any
// time". The no-year choice again goes before a range, as in the chips.
QString FilterPanelModel::yearSummary() const
{
    const FilterState f = m_model ? m_model->filter() : FilterState();
    QString released;
    if (f.onlyNoYear.value_or(false))
        released = QStringLiteral("Released: no year");
    else if (!f.released)
        released = QStringLiteral("Released any year");
    else
        released = QStringLiteral("Released ") + rangeText(*f.released, QString(enDash))
            + (f.includeNoYear ? QStringLiteral(" + no year") : QString());
    const QString added = f.added ? QStringLiteral("Added ") + rangeText(*f.added, QString(enDash))
                                  : QStringLiteral("added any time");
    return released + QStringLiteral(" · ") + added;
}

bool FilterPanelModel::yearSummaryActive() const
{
    return m_model && (m_model->filter().released || m_model->filter().added);
}

// No range means no limit. With 2 songs in 1985, 3 in 1991 and 4 in 1995, the range 1990–1999
// gives 7 and no range gives 9.
int FilterPanelModel::songsInRange(const QMap<int, int> &counts, const std::optional<YearRange> &range)
{
    int sum = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (!range || range->contains(it.key()))
            sum += it.value();
    }
    return sum;
}

// The positions are those pickReleased() expects: 0 any, 1 none, 2 oldies, and the decades from 3
// on. A pick lights up only when the range equals its own exactly, so a slider range of the same
// years lights it too, and one that is a year off does not.
QVariantList FilterPanelModel::releasedPicks() const
{
    QVariantList picks;
    if (!m_model)
        return picks;
    const FilterState &f = m_model->filter();
    // While only songs without a year are wanted, this keeps the other picks dark, whatever range
    // the filter holds.
    const bool noYear = f.onlyNoYear.value_or(false);
    const YearRange bounds = m_model->releasedBounds();
    picks << pick(QStringLiteral("Any"), !f.released && !noYear);
    picks << pick(QStringLiteral("None"), noYear);
    picks << pick(QStringLiteral("Oldies"), !noYear && f.released == YearRange{bounds.lower, 1959});
    for (const auto &decade : YearMath::decades(bounds.upper))
        picks << pick(decade.label, !noYear && f.released == YearRange{decade.lower, decade.upper});
    return picks;
}

void FilterPanelModel::pickReleased(int index)
{
    if (!m_model)
        return;
    const YearRange bounds = m_model->releasedBounds();
    if (index == 0) {
        modify([](FilterState &f) { f.onlyNoYear.reset(); });
        modify([](FilterState &f) { f.released.reset(); });
    } else if (index == 1) {
        // Range and no-year choice exclude each other here, so setting one always resets the
        // other, and "Any" resets both.
        modify([](FilterState &f) { f.released.reset(); });
        modify([](FilterState &f) { f.onlyNoYear = true; });
    } else {
        std::optional<YearRange> range;
        if (index == 2) {
            range = YearRange{bounds.lower, 1959};
        } else {
            const auto decades = YearMath::decades(bounds.upper);
            // Position 3 is the first decade. Past the end of the list the range stays empty, and
            // the return below leaves the filter untouched.
            if (index - 3 < decades.size())
                range = YearRange{decades[index - 3].lower, decades[index - 3].upper};
        }
        if (!range)
            return;
        modify([](FilterState &f) { f.onlyNoYear.reset(); });
        modify([range](FilterState &f) { f.released = range; });
    }
}

void FilterPanelModel::setReleased(int lower, int upper)
{
    if (!m_model)
        return;
    // The two ends may arrive crossed: 2005 and 1990 become 1990–2005.
    const YearRange r{std::min(lower, upper), std::max(lower, upper)};
    // A range over the full bounds is stored as no range, so dragging the sliders out to both ends
    // is the same as "Any". Kept as a range, it would show a chip and stay behind when the bounds
    // grow.
    const bool whole = r == m_model->releasedBounds();
    modify([](FilterState &f) { f.onlyNoYear.reset(); });
    modify([r, whole](FilterState &f) { f.released = whole ? std::nullopt : std::optional<YearRange>(r); });
}

QVariantMap FilterPanelModel::releasedBox() const
{
    if (!m_model)
        return {};
    const FilterState &f = m_model->filter();
    const bool noYear = f.onlyNoYear.value_or(false);
    const YearRange bounds = m_model->releasedBounds();
    // Without a range the slider ends rest on the bounds.
    const YearRange range = f.released.value_or(bounds);
    const QString value = noYear ? QStringLiteral("No year")
        : !f.released            ? QStringLiteral("Any year")
                                 : rangeText(*f.released, QString(QStringLiteral(" ") + enDash + QStringLiteral(" ")));
    // Songs without a year are not in the counts by year and are added separately. If the years in
    // range hold 7 songs and 2 have no year, the box says 9 with them included and 7 without; with
    // no range they always count, and with the no-year choice only those 2 do.
    int songs = noYear ? m_model->noYearCount() : songsInRange(m_model->releasedCounts(), f.released);
    if (!noYear && (!f.released || f.includeNoYear))
        songs += m_model->noYearCount();
    return {{QStringLiteral("title"), QStringLiteral("Released")},
            {QStringLiteral("value"), value},
            {QStringLiteral("songs"), songs},
            {QStringLiteral("songsText"), QString(Format::count(songs) + u' ' + Plural::word(songs, QStringLiteral("song")))},
            {QStringLiteral("counts"), countsMap(m_model->releasedCounts())},
            {QStringLiteral("boundsLower"), bounds.lower},
            {QStringLiteral("boundsUpper"), bounds.upper},
            {QStringLiteral("rangeLower"), range.lower},
            {QStringLiteral("rangeUpper"), range.upper},
            {QStringLiteral("active"), bool(f.released.has_value() || noYear)},
            {QStringLiteral("axis"), YearMath::axisLabels(bounds.lower, bounds.upper, true)},
            {QStringLiteral("picks"), releasedPicks()}};
}

// The positions and the years must match the switch in pickAdded(), or a click would set a range
// that lights another pick or none.
QVariantList FilterPanelModel::addedPicks() const
{
    QVariantList picks;
    if (!m_model)
        return picks;
    const auto &added = m_model->filter().added;
    const YearRange b = m_model->addedBounds();
    picks << pick(QStringLiteral("Any"), !added);
    // Both ends belong to the range, hence one less than the title says: with 2024 as the last
    // year, "5 years" is 2020–2024. The ten years stop at the first year of the library, so bounds
    // of 2018–2024 give 2018–2024 and not 2015–2024.
    const QList<std::pair<QString, YearRange>> ranges{
        {QStringLiteral("This year"), {b.upper, b.upper}},
        {QStringLiteral("2 years"), {b.upper - 1, b.upper}},
        {QStringLiteral("5 years"), {b.upper - 4, b.upper}},
        {QStringLiteral("10 years"), {std::max(b.lower, b.upper - 9), b.upper}}};
    for (const auto &[title, range] : ranges)
        picks << pick(title, added == range);
    return picks;
}

void FilterPanelModel::pickAdded(int index)
{
    if (!m_model)
        return;
    const YearRange b = m_model->addedBounds();
    std::optional<YearRange> range;
    switch (index) {
    // Leaves the range empty, which removes the condition below. An index not listed here returns
    // before the filter is touched.
    case 0: break;
    case 1: range = YearRange{b.upper, b.upper}; break;
    case 2: range = YearRange{b.upper - 1, b.upper}; break;
    case 3: range = YearRange{b.upper - 4, b.upper}; break;
    case 4: range = YearRange{std::max(b.lower, b.upper - 9), b.upper}; break;
    default: return;
    }
    modify([range](FilterState &f) { f.added = range; });
}

void FilterPanelModel::setAdded(int lower, int upper)
{
    if (!m_model)
        return;
    const YearRange r{std::min(lower, upper), std::max(lower, upper)};
    // As with the released years, the full bounds are stored as no range.
    const bool whole = r == m_model->addedBounds();
    modify([r, whole](FilterState &f) { f.added = whole ? std::nullopt : std::optional<YearRange>(r); });
}

QVariantMap FilterPanelModel::addedBox() const
{
    if (!m_model)
        return {};
    const FilterState &f = m_model->filter();
    const YearRange bounds = m_model->addedBounds();
    const YearRange range = f.added.value_or(bounds);
    // Unlike the released box, this one has no extra term for songs without a year.
    const int songs = songsInRange(m_model->addedCounts(), f.added);
    return {{QStringLiteral("title"), QStringLiteral("Added to library")},
            {QStringLiteral("value"), f.added ? rangeText(*f.added, QString(QStringLiteral(" ") + enDash + QStringLiteral(" ")))
                                              : QStringLiteral("Any time")},
            {QStringLiteral("songs"), songs},
            {QStringLiteral("songsText"), QString(Format::count(songs) + u' ' + Plural::word(songs, QStringLiteral("song")))},
            {QStringLiteral("counts"), countsMap(m_model->addedCounts())},
            {QStringLiteral("boundsLower"), bounds.lower},
            {QStringLiteral("boundsUpper"), bounds.upper},
            {QStringLiteral("rangeLower"), range.lower},
            {QStringLiteral("rangeUpper"), range.upper},
            {QStringLiteral("active"), f.added.has_value()},
            {QStringLiteral("axis"), YearMath::axisLabels(bounds.lower, bounds.upper, false)},
            {QStringLiteral("picks"), addedPicks()}};
}

// Reads as on while there is no model.
bool FilterPanelModel::includeNoYear() const
{
    return !m_model || m_model->filter().includeNoYear;
}

bool FilterPanelModel::useOriginalYear() const
{
    // The field is absent unless the option is on, and absent reads as off.
    return m_model && m_model->filter().useOriginalYear.value_or(false);
}

QString FilterPanelModel::includeNoYearLabel() const
{
    return QStringLiteral("Include no year (") + Format::count(m_model ? m_model->noYearCount() : 0)
        + QStringLiteral(")");
}

QString FilterPanelModel::addedFooter() const
{
    if (!m_model)
        return {};
    // The lower bound of the added years is taken as the year of the first import. With 2016 and
    // 12 songs the text is "2016: 12 songs (first import)"; a year missing from the counts gives
    // 0.
    const int first = m_model->addedBounds().lower;
    return QString::number(first) + QStringLiteral(": ") + Format::count(m_model->addedCounts().value(first, 0)) + u' ' + Plural::word(m_model->addedCounts().value(first, 0), QStringLiteral("song"))
        + QStringLiteral(" (first import)");
}

void FilterPanelModel::setIncludeNoYear(bool on)
{
    modify([on](FilterState &f) { f.includeNoYear = on; });
}

void FilterPanelModel::setUseOriginalYear(bool on)
{
    // Off is stored as the field's absence, never as false.
    modify([on](FilterState &f) { f.useOriginalYear = on ? std::optional<bool>(true) : std::nullopt; });
}
