/*
 * Holds the options of a test run, prices it, starts it and turns what the runner has gathered
 * into rows, chips and texts for QML. Songs, answers and results stay in the runner; the texts and
 * tables here are worked out from them when read. The path is appeared(), which loads a pick of
 * songs, then the options, the confirmation and start(). Progress from the runner schedules a
 * refresh, and rebuild() then updates the song rows and emits changed() for the derived
 * properties.
 */
#include "vibepilotview.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "plural.h"
#include "servicekeys.h"
#include "vibesettingsstore.h"
#include "vibestore.h"
#include "vibemodel.h"
#include "vibetext.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Fixes the order of the result rows and of the cells in a song's row, whichever models are ticked
// for the next run.
constexpr std::array allModels{VibeModel::haiku, VibeModel::sonnet};
// The confidence levels a report is counted at. tableCells() and chips() look their counts up by
// these same values, so a level dropped here turns its cells into dashes.
const QList<VibeConfidence> thresholds{VibeConfidence::high, VibeConfidence::medium};

// These are the raw names setDetailModel() accepts back.
QString modelName(VibeModel model) { return model == VibeModel::haiku ? u"haiku"_s : u"sonnet"_s; }
} // namespace

VibePilotView::VibePilotView(QObject *parent)
    : AppModelView(parent)
    , m_runner(new VibePilotRunner(this))
    , m_songRows(new KeyedListModel({u"key"_s, u"title"_s, u"artist"_s, u"vibes"_s, u"vibesTone"_s, u"cells"_s}, this))
    , m_effort(VibeSettingsStore::shared().value().effort)
{
    connect(m_runner, &VibePilotRunner::progressChanged, this, &VibePilotView::scheduleRefresh);
}

// ---- Rules.

double VibePilotView::estimate(const QList<VibeModel> &models, VibeLookupSettings::Effort effort, bool search,
                               qint64 maxSearches, qsizetype songs)
{
    // Multipliers apply to the summed cost per song of the chosen models. No models or no songs
    // gives 0.
    double tokens = 0.0;
    for (const VibeModel model : models)
        tokens += estimatedCostPerSong(model);
    tokens *= effort == VibeLookupSettings::Effort::medium ? 1.8 : 1.0;
    double searches = 0.0;
    if (search) {
        tokens *= 1.67;
        // A limit below 1 counts as 1, as it does in start(). With a limit of 3 and two models
        // this is 3 × 0.67 × 2 = 4.02 times webSearchCost per song, before the token cost is
        // added.
        searches = double(std::max<qint64>(1, maxSearches)) * webSearchCost * 0.67 * double(models.size());
    }
    return (searches + tokens) * double(songs);
}

QString VibePilotView::percent(std::optional<double> ratio)
{
    if (!ratio)
        return u"–"_s;
    // std::round takes halves away from zero: 0.125 becomes 12.5 and then "13%".
    return QString::number(qint64(std::round(*ratio * 100.0))) + u'%';
}

QStringList VibePilotView::tableCells(VibeModel model, const VibePilot::Report &report)
{
    // Gives "agree / found" for one threshold. A threshold the report has no entry for shows two
    // dashes rather than zeros, which would read as a measured result.
    const auto pair = [&report](VibeConfidence threshold) {
        const auto counts = report.overall.constFind(threshold);
        if (counts == report.overall.constEnd())
            return u"– / –"_s;
        return QString(percent(counts->agree()) + u" / "_s + percent(counts->found()));
    };
    // The position of a text is its column, so a cell added or moved here has to move in the
    // table's headings too.
    return {label(model),
            QString::number(report.knowsSong),
            QString::number(report.artistOnly),
            QString::number(report.unknown),
            QString::number(report.controlKnown) + u" of "_s + QString::number(report.controlSongs),
            pair(VibeConfidence::high),
            pair(VibeConfidence::medium),
            VibeText::formatDollars(report.cost)};
}

// ---- Options.

void VibePilotView::option()
{
    // The option properties notify through optionsChanged, but the estimate, canRun and the chips
    // notify through changed(), which rebuild() emits; hence the refresh as well.
    emit optionsChanged();
    refresh();
}

void VibePilotView::setUseHaiku(bool on)
{
    if (on != m_useHaiku) {
        m_useHaiku = on;
        option();
    }
}

void VibePilotView::setUseSonnet(bool on)
{
    if (on != m_useSonnet) {
        m_useSonnet = on;
        option();
    }
}

void VibePilotView::setEffort(const QString &raw)
{
    // A raw value that names no effort leaves the current one in place.
    const auto effort = effortFromRaw(raw);
    if (effort && *effort != m_effort) {
        m_effort = *effort;
        option();
    }
}

void VibePilotView::setSearch(bool on)
{
    if (on != m_search) {
        m_search = on;
        option();
    }
}

QString VibePilotView::detailModel() const { return modelName(m_detailModel); }

void VibePilotView::setDetailModel(const QString &raw)
{
    // Unlike setEffort(), an unrecognised name is not ignored here: whatever isn't "sonnet"
    // selects haiku.
    const VibeModel model = raw == u"sonnet"_s ? VibeModel::sonnet : VibeModel::haiku;
    if (model != m_detailModel) {
        m_detailModel = model;
        option();
    }
}

QList<VibeModel> VibePilotView::models() const
{
    // Haiku comes first if both are on; the estimate, the confirmation and the run work from this
    // same list.
    QList<VibeModel> list;
    if (m_useHaiku)
        list.append(VibeModel::haiku);
    if (m_useSonnet)
        list.append(VibeModel::sonnet);
    return list;
}

qsizetype VibePilotView::taggedCount() const
{
    // What counts is that truth is set, not that it holds something: a song with an empty set of
    // vibes is still on the tagged side, and recentLine() takes the rest.
    return std::count_if(m_runner->songs().cbegin(), m_runner->songs().cend(),
                         [](const VibePilotRunner::Song &song) { return song.truth.has_value(); });
}

QString VibePilotView::taggedLine() const
{
    return Plural::count(taggedCount(), u"song"_s) + u" with your Vibe tags (one per artist first, highest rated first)"_s;
}

QString VibePilotView::recentLine() const
{
    return QString::number(m_runner->songs().size() - taggedCount())
        + u" released in the last year without Vibe tags, to check \"don't know\""_s;
}

double VibePilotView::estimate() const
{
    // The search limit is read from the settings at each call, which is why attach() listens to
    // their changes.
    return estimate(models(), m_effort, m_search, VibeSettingsStore::shared().value().maxSearches,
                    m_runner->songs().size());
}

QString VibePilotView::estimateText() const { return u"Estimated cost ≈ "_s + VibeText::formatDollars(estimate()); }

bool VibePilotView::running() const { return m_runner->state().kind == VibePilotRunner::State::Kind::running; }

bool VibePilotView::canRun() const { return !running() && !models().isEmpty() && !m_runner->songs().isEmpty(); }

void VibePilotView::setConfirming(bool on)
{
    // Setting the value it already has emits nothing, so a binding that writes back doesn't set
    // off another round.
    if (on == m_confirming)
        return;
    m_confirming = on;
    emit confirmingChanged();
}

QString VibePilotView::confirmMessage() const
{
    QStringList labels;
    for (const VibeModel model : models())
        labels.append(label(model));
    // Before a model is attached the month's cost reads as 0.
    const double month = m_model ? m_model->vibeStore()->data().month.cost : 0.0;
    return Plural::count(m_runner->songs().size(), u"song"_s) + u" × "_s + labels.join(u" and "_s) + u": ≈ "_s
        + VibeText::formatDollars(estimate()) + u". This month so far: "_s + VibeText::formatDollars(month)
        + u". Nothing is written to your library."_s;
}

// ---- Results.

std::optional<VibePilot::Report> VibePilotView::report(VibeModel model) const
{
    // Worked out anew from the runner's results at each call. A model without results gives
    // nullopt, which leaves out its table row.
    const auto results = m_runner->results().constFind(model);
    if (results == m_runner->results().constEnd())
        return std::nullopt;
    return VibePilot::report(*results, thresholds);
}

QVariantList VibePilotView::tableRows() const
{
    QVariantList rows;
    // Goes over both models, not the ticked ones, so unticking a model after a run keeps its
    // results in the table.
    for (const VibeModel model : allModels) {
        if (const auto r = report(model))
            rows.append(QVariantMap{{u"cells"_s, tableCells(model, *r)}});
    }
    return rows;
}

QVariantList VibePilotView::chips() const
{
    if (!m_model)
        return {};
    const std::optional<VibePilot::Report> r = report(m_detailModel);
    QVariantList list;
    for (const TagDefinition &definition : m_model->vibeDefinitions()) {
        // A vibe the report doesn't mention, or a model without results, keeps these default
        // counts, so there is a chip for each defined vibe even before a run.
        VibePilot::Counts counts;
        if (r) {
            const auto perKey = r->perVibe.constFind(NameKey(definition.name));
            // The chips count at the medium threshold; the table shows both.
            if (perKey != r->perVibe.constEnd())
                counts = perKey->value(VibeConfidence::medium);
        }
        list.append(QVariantMap{{u"name"_s, definition.name},
                                {u"counts"_s, QStringLiteral("%1 ✓ %2 + %3 −").arg(counts.hits).arg(counts.extra).arg(counts.missed)}});
    }
    return list;
}

QList<QVariantMap> VibePilotView::songRowList() const
{
    if (!m_model)
        return {};
    const QList<TagDefinition> definitions = m_model->vibeDefinitions();
    QList<QVariantMap> rows;
    for (const VibePilotRunner::Song &song : m_runner->songs()) {
        QString vibes;
        QString vibesTone = u"primary"_s;
        // No truth means a recent release without tags, while an empty truth is a tagged song with
        // none of the vibes and shows a dash.
        if (!song.truth) {
            vibes = u"recent"_s;
            vibesTone = u"tertiary"_s;
        } else if (song.truth->isEmpty()) {
            vibes = u"–"_s;
        } else {
            QStringList names;
            // Going through the definitions gives the names in their order and spelling. A vibe in
            // truth that has no definition any more is not shown.
            for (const TagDefinition &definition : definitions) {
                if (song.truth->contains(NameKey(definition.name)))
                    names.append(definition.name);
            }
            vibes = names.join(u", "_s);
        }
        QVariantList cells;
        for (const VibeModel model : allModels) {
            // The defaults for tone and help; the branches below overwrite them where they differ.
            // A cell then carries either "text" or "pieces".
            QVariantMap cell{{u"tone"_s, u"primary"_s}, {u"help"_s, QString()}};
            // Errors are looked at before answers, so a song that has both for a model shows the
            // error.
            if (song.errors.contains(model)) {
                cell.insert(u"text"_s, song.errors.value(model));
                cell.insert(u"tone"_s, u"red"_s);
            } else if (!song.answers.contains(model)) {
                cell.insert(u"text"_s, u" "_s);
            } else {
                // value() returns a copy, and binding it to a const reference keeps it alive to
                // the end of this block.
                const VibeAnswer &answer = song.answers.value(model);
                if (answer.knows != VibeKnows::song) {
                    cell.insert(u"text"_s, answer.knows == VibeKnows::artistOnly ? u"knows artist only"_s : u"doesn't know"_s);
                    cell.insert(u"tone"_s, u"tertiary"_s);
                } else {
                    // One piece per vibe, coloured by whether the user has it: {text, tone}.
                    QVariantList pieces;
                    if (song.searched.contains(model))
                        pieces.append(QVariantMap{{u"text"_s, u"🌐 "_s}, {u"tone"_s, u"primary"_s}});
                    QStringList help;
                    for (const VibeAnswer::Vibe &vibe : answer.vibes) {
                        // A recent song has no tags to compare with, so its vibes stay neutral.
                        // For the others, NameKey is the comparison that songRowList() also uses
                        // for the user's own tags, and green and amber are the colours the idle
                        // status text explains.
                        const QString tone = !song.truth ? u"primary"_s
                            : song.truth->contains(NameKey(vibe.name)) ? u"green"_s
                                                                       : u"amber"_s;
                        pieces.append(QVariantMap{{u"text"_s, QString(vibe.name + u' ' + VibeText::dots(vibe.confidence) + u"  "_s)},
                                                  {u"tone"_s, tone}});
                        help.append(QString(vibe.name + u": "_s + vibe.reason));
                    }
                    cell.insert(u"pieces"_s, pieces);
                    cell.insert(u"help"_s, help.join(u'\n'));
                }
            }
            cells.append(cell);
        }
        // The song's ID is the key by which the list model matches a row with its earlier self.
        rows.append(QVariantMap{{u"key"_s, song.track.id},
                                {u"title"_s, song.track.title},
                                {u"artist"_s, song.track.artist},
                                {u"vibes"_s, vibes},
                                {u"vibesTone"_s, vibesTone},
                                {u"cells"_s, cells}});
    }
    return rows;
}

QVariantMap VibePilotView::status() const
{
    using Kind = VibePilotRunner::State::Kind;
    switch (m_runner->state().kind) {
    case Kind::idle:
        return {{u"kind"_s, u"idle"_s},
                {u"text"_s, u"Green = you have it too · amber = Claude only. Hover for Claude's reasons."_s}};
    case Kind::running:
        return {{u"kind"_s, u"running"_s},
                {u"text"_s, QString(QString::number(m_runner->done()) + u" of "_s + QString::number(m_runner->total()))}};
    case Kind::done:
        return {{u"kind"_s, u"done"_s}, {u"text"_s, QString(u"Done. "_s + Plural::count(m_runner->done(), u"lookup"_s) + u"."_s)}};
    case Kind::stopped: return {{u"kind"_s, u"stopped"_s}, {u"text"_s, m_runner->state().text}};
    }
    return {};
}

// ---- Actions.

void VibePilotView::appeared()
{
    if (!m_model)
        return;
    // The pick depends on the current time, so coming back on screen later can give other songs.
    m_runner->load(VibePilot::pick(m_model->songVibes(), 50, 10, QDateTime::currentDateTime()));
    // Set before refresh(), as rebuild() reads the flag to choose between a reset and an update in
    // place.
    m_newPick = true;
    readKey();
    refresh();
}

void VibePilotView::start()
{
    // The confirmation closes even if the run can't start. canRun() is asked again because the
    // state may have changed while the question was open, and it also keeps a second run from
    // starting beside the first.
    setConfirming(false);
    if (!canRun() || !m_model)
        return;
    // 0 tells the runner not to search. With search on at least one is allowed, matching the
    // estimate the user confirmed.
    const qint64 searches = m_search ? std::max<qint64>(1, VibeSettingsStore::shared().value().maxSearches) : 0;
    // Nobody awaits the task: a QCoro coroutine goes on after its Task object is gone, and its
    // progress comes back through progressChanged.
    QCoro::Task<> task = m_runner->run(models(), m_effort, searches, m_model->vibeHost());
    Q_UNUSED(task)
}

// Raises the flag and returns; the status shown still follows the runner's own state.
void VibePilotView::cancel() { m_runner->setCancelled(true); }

void VibePilotView::readKey()
{
    // The rows don't depend on the key, so changed() is enough and no rebuild is needed. m_hasKey
    // starts as true, so the missing key isn't reported before the first reading.
    const bool stored = ServiceKeys::shared().claudeKeyStored();
    if (stored == m_hasKey)
        return;
    m_hasKey = stored;
    emit changed();
}

void VibePilotView::attach(AppModel &model)
{
    // The store supplies the month's cost in the confirmation and the settings supply the search
    // limit in the estimate.
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &VibePilotView::scheduleRefresh);
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &VibePilotView::scheduleRefresh);
    connect(&ServiceKeys::shared(), &ServiceKeys::claudeKeyStoredChanged, this, &VibePilotView::readKey);
    // The signal reports later changes only, so the present state is read once here.
    readKey();
}

void VibePilotView::rebuild()
{
    // A new pick is a new list, shown from its top; answers and errors change their own
    // rows only.
    if (std::exchange(m_newPick, false))
        m_songRows->resetRows(songRowList());
    else
        m_songRows->setRows(songRowList());
    // Emitted after the rows are in place, so whoever reads the derived properties now finds both
    // in step.
    emit changed();
}
