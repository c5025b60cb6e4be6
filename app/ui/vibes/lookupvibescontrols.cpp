#include "lookupvibescontrols.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "plural.h"
#include "servicekeys.h"
#include "vibesettingsstore.h"
#include "vibestore.h"
#include "vibetext.h"

#include <QDateTime>
#include <QLocale>

#include <array>

using namespace Qt::StringLiterals;

namespace {
constexpr std::array newnessOrder{VibeSelection::Newness::any, VibeSelection::Newness::releasedLastTwoYears,
                                  VibeSelection::Newness::addedLast90Days, VibeSelection::Newness::addedLastYear};
constexpr std::array ratingOrder{VibeSelection::MinRating::any, VibeSelection::MinRating::threeStars,
                                 VibeSelection::MinRating::fourStars, VibeSelection::MinRating::fiveStars};
VibeSelection firstSelection()
{
    VibeSelection selection;
    selection.newness = VibeSelection::Newness::any;
    selection.rating = VibeSelection::MinRating::fiveStars;
    selection.withoutVibe = true;
    selection.skipLookedUp = true;
    return selection;
}

} // namespace

LookUpVibesControls::LookUpVibesControls(QObject *parent)
    : AppModelView(parent)
    , m_runner(new LookUpVibesRunner(this))
    , m_vibeModel(VibeSettingsStore::shared().value().model)
    , m_dataRefresh(this, 250, [this] { scheduleRefresh(); })
{
    m_selection = firstSelection();
    connect(m_runner, &LookUpVibesRunner::progressChanged, this, &LookUpVibesControls::scheduleRefresh);
}

// ---- The estimate.

double LookUpVibesControls::Estimate::fromMemory() const { return double(count) * estimatedCostPerSong(model); }

double LookUpVibesControls::Estimate::withWeb() const
{
    return double(count) * (2.0 * estimatedCostPerSong(model) + double(searches()) * webSearchCost);
}

QString LookUpVibesControls::Estimate::text() const
{
    QString text = u"≈ "_s + VibeText::formatDollars(fromMemory()) + u" from memory"_s;
    if (search)
        text += u", up to "_s + VibeText::formatDollars(withWeb()) + u" if every song needs the web"_s;
    if (balanceLeft)
        text += u". Balance ≈ "_s + VibeText::formatDollars(*balanceLeft);
    return text + u'.';
}

LookUpVibesControls::Estimate LookUpVibesControls::estimate() const
{
    Estimate e;
    e.count = thisRun();
    e.model = m_vibeModel;
    e.search = m_search;
    e.maxSearches = VibeSettingsStore::shared().value().maxSearches;
    if (m_model)
        e.balanceLeft = m_model->vibeStore()->data().estimatedBalance();
    return e;
}

// ---- Texts.

QString LookUpVibesControls::label(VibeSelection::Newness newness)
{
    switch (newness) {
    case VibeSelection::Newness::any: return u"Any age"_s;
    case VibeSelection::Newness::releasedLastTwoYears: return u"Released this year or last"_s;
    case VibeSelection::Newness::addedLast90Days: return u"Added in the last 90 days"_s;
    case VibeSelection::Newness::addedLastYear: return u"Added in the last year"_s;
    }
    return {};
}

QString LookUpVibesControls::label(VibeSelection::MinRating rating)
{
    switch (rating) {
    case VibeSelection::MinRating::any: return u"Any rating"_s;
    case VibeSelection::MinRating::threeStars: return u"3★ and up"_s;
    case VibeSelection::MinRating::fourStars: return u"4★ and up"_s;
    case VibeSelection::MinRating::fiveStars: return u"5★"_s;
    }
    return {};
}

QString LookUpVibesControls::lookUpTitle(qint64 count)
{
    return u"Look Up "_s + QString::number(count) + (count == 1 ? u" Song…"_s : u" Songs…"_s);
}

QString LookUpVibesControls::searchHelp(qint64 maxSearches)
{
    const qint64 s = std::max<qint64>(1, maxSearches);
    return u"Search the web for songs Claude doesn't know: up to "_s + QString::number(s)
        + (maxSearches >= 2 ? u" searches"_s : u" search"_s) + u" per song, about 1¢ each. Needed for new releases."_s;
}

QString LookUpVibesControls::searchHelp() const { return searchHelp(VibeSettingsStore::shared().value().maxSearches); }

QString LookUpVibesControls::summary() const
{
    const qint64 matching = m_matching.size();
    return QLocale().toString(matching) + (matching == 1 ? u" song matches"_s : u" songs match"_s)
        + u" · newest first · this run: "_s
        + QString::number(thisRun()) + u" · "_s + estimateText();
}

QString LookUpVibesControls::lookUpHelp() const
{
    return m_hasKey ? estimateText() : u"Add your Anthropic API key first (Settings › Accounts)"_s;
}

QVariantList LookUpVibesControls::newnessItems()
{
    QVariantList items;
    for (const auto newness : newnessOrder)
        items.append(QVariantMap{{u"value"_s, toRaw(newness)}, {u"label"_s, label(newness)}});
    return items;
}

QVariantList LookUpVibesControls::ratingItems()
{
    QVariantList items;
    for (const auto rating : ratingOrder)
        items.append(QVariantMap{{u"value"_s, toRaw(rating)}, {u"label"_s, label(rating)}});
    return items;
}

QVariantList LookUpVibesControls::batchItems()
{
    QVariantList items;
    for (const int n : {10, 50, 100, 500})
        items.append(QVariantMap{{u"value"_s, n}, {u"label"_s, QString::number(n)}});
    return items;
}

QVariantList LookUpVibesControls::modelItems()
{
    return {QVariantMap{{u"value"_s, u"haiku"_s}, {u"label"_s, ::label(VibeModel::haiku)}},
            QVariantMap{{u"value"_s, u"sonnet"_s}, {u"label"_s, ::label(VibeModel::sonnet)}}};
}

// ---- The choice.

QString LookUpVibesControls::vibeModel() const { return m_vibeModel == VibeModel::haiku ? u"haiku"_s : u"sonnet"_s; }

void LookUpVibesControls::choose()
{
    emit choiceChanged();
    refresh();
}

void LookUpVibesControls::setNewness(const QString &raw)
{
    const auto newness = newnessFromRaw(raw);
    if (!newness || *newness == m_selection.newness)
        return;
    m_selection.newness = *newness;
    choose();
}

void LookUpVibesControls::setRating(const QString &raw)
{
    const auto rating = minRatingFromRaw(raw);
    if (!rating || *rating == m_selection.rating)
        return;
    m_selection.rating = *rating;
    choose();
}

void LookUpVibesControls::setWithoutVibe(bool on)
{
    if (on == m_selection.withoutVibe)
        return;
    m_selection.withoutVibe = on;
    choose();
}

void LookUpVibesControls::setSkipLookedUp(bool on)
{
    if (on == m_selection.skipLookedUp)
        return;
    m_selection.skipLookedUp = on;
    choose();
}

void LookUpVibesControls::setBatch(int batch)
{
    if (batch == m_batch || batch < 1)
        return;
    m_batch = batch;
    choose();
}

void LookUpVibesControls::setVibeModel(const QString &raw)
{
    const VibeModel model = raw == u"sonnet"_s ? VibeModel::sonnet : VibeModel::haiku;
    if (model == m_vibeModel || (raw != u"sonnet"_s && raw != u"haiku"_s))
        return;
    m_vibeModel = model;
    choose();
}

void LookUpVibesControls::setSearch(bool on)
{
    if (on == m_search)
        return;
    m_search = on;
    choose();
}

bool LookUpVibesControls::running() const { return m_runner->state().kind == LookUpVibesRunner::State::Kind::running; }

void LookUpVibesControls::setShowingKeySheet(bool on)
{
    if (on == m_showingKeySheet)
        return;
    m_showingKeySheet = on;
    emit showingKeySheetChanged();
}

void LookUpVibesControls::setConfirming(bool on)
{
    if (on == m_confirming)
        return;
    m_confirming = on;
    emit confirmingChanged();
}

LookUpConfirmSheet LookUpVibesControls::confirmValues() const
{
    const Estimate e = estimate();
    LookUpConfirmSheet sheet;
    sheet.count = e.count;
    sheet.modelName = ::label(m_vibeModel);
    sheet.search = m_search;
    sheet.fromMemory = e.fromMemory();
    sheet.withWeb = e.withWeb();
    sheet.balance = e.balanceLeft;
    sheet.month = m_model ? m_model->vibeStore()->data().month.cost : 0.0;
    sheet.cap = VibeSettingsStore::shared().value().monthlyCap;
    return sheet;
}

// ---- Runs.

void LookUpVibesControls::beginLookUp()
{
    if (!canLookUp())
        return;
    const VibeLookupSettings &settings = VibeSettingsStore::shared().value();
    if (!m_search && settings.confirmOver != 0.0 && estimate().fromMemory() <= settings.confirmOver) {
        startRun(m_matching.mid(0, thisRun()));
        return;
    }
    setConfirming(true);
}

void LookUpVibesControls::confirmStart()
{
    setConfirming(false);
    startRun(m_matching.mid(0, thisRun()));
}

void LookUpVibesControls::startRun(QList<Track> tracks) { startRunBody(std::move(tracks)); }

QCoro::Task<> LookUpVibesControls::startRunBody(QList<Track> tracks)
{
    QPointer<LookUpVibesControls> self(this);
    QPointer<AppModel> model = m_model;
    if (!model)
        co_return;
    // A key removed since the gate last looked starts nothing and shows the gate.
    const std::optional<QString> key = co_await model->claude()->storedKey();
    if (!self || !model)
        co_return;
    if (!key) {
        setHasKey(false);
        co_return;
    }
    const qint64 searches = m_search ? std::max<qint64>(1, VibeSettingsStore::shared().value().maxSearches) : 0;
    co_await m_runner->run(std::move(tracks), m_vibeModel, searches, model->vibeHost());
}

void LookUpVibesControls::stop()
{
    m_runner->setCancelled(true);
    emit changed(); // "Stopping…" at once
}

void LookUpVibesControls::startAfresh()
{
    m_selection = firstSelection();
    m_batch = defaultBatch;
    m_vibeModel = VibeSettingsStore::shared().value().model;
    m_search = true;
    setConfirming(false);
    setShowingKeySheet(false);
    m_runner->reset();
    readKey();
    emit choiceChanged();
    refresh();
}

void LookUpVibesControls::keySheetClosed()
{
    setShowingKeySheet(false);
    readKey();
}

void LookUpVibesControls::readKey() { setHasKey(ServiceKeys::shared().claudeKeyStored()); }

void LookUpVibesControls::setHasKey(bool on)
{
    if (on == m_hasKey)
        return;
    m_hasKey = on;
    emit changed();
}

// ---- The model.

void LookUpVibesControls::attach(AppModel &model)
{
    connect(model.vibeStore(), &VibeStore::dataChanged, this, [this] { m_dataRefresh.request(); });
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this,
            &LookUpVibesControls::scheduleRefresh);
    connect(&model, &AppModel::tracksChanged, this, [this] { m_dataRefresh.request(); });
    connect(&ServiceKeys::shared(), &ServiceKeys::claudeKeyStoredChanged, this, &LookUpVibesControls::readKey);
    m_hasKey = ServiceKeys::shared().claudeKeyStored();
}

void LookUpVibesControls::rebuild()
{
    m_dataRefresh.updated();
    if (!m_model) {
        m_matching.clear();
    } else {
        QSet<NameKey> vibeKeys;
        for (const TagDefinition &definition : m_model->vibeDefinitions())
            vibeKeys.insert(definition.id());
        m_matching = m_selection.songs(m_model->indexed(), vibeKeys, m_model->vibeStore()->data(),
                                       QDateTime::currentDateTime());
    }
    emit changed();
}
