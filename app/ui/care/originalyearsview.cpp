/*
 * Shows the findings of the model's year fetcher as rows, and turns the user's choice of scope and
 * batch into a look-up run. Signals from the fetcher, the model and the queue all lead to a
 * refresh, where rebuild() counts the candidates and makes the rows again. A row carries only a
 * key, and itemOf() leads from that key back to the finding whenever a cell, a chip or a save
 * needs it. A run is asked for with lookUp() and started by confirmLookUp(); scope and batch are
 * locked until it ends. Saving runs as a coroutine that can outlive the view.
 */
#include "originalyearsview.h"

#include "plural.h"
#include "queueengine.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QSet>

#include <array>
#include <cmath>

namespace {

// The order here is the order in which scopes() offers the labels. setScopeText() searches the
// same list, so a scope left out of it can't be picked by its label.
const std::array allScopes{AppModel::YearScope::likely, AppModel::YearScope::upNext, AppModel::YearScope::filters,
                           AppModel::YearScope::library};

// The number is the finding's place in the fetcher's list, not the row's place on screen. A key
// therefore keeps its meaning, and a selection its row, while new findings are added at the end of
// that list.
QString rowKey(qsizetype index) { return QStringLiteral("r") + QString::number(index); }

} // namespace

OriginalYearsView::OriginalYearsView(QObject *parent)
    : CareSheet({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("yearWas"),
                 QStringLiteral("original"), QStringLiteral("status"), QStringLiteral("tone"), QStringLiteral("selected")},
                parent)
{
    keepOrder();
}

OriginalYearsView::~OriginalYearsView()
{
    // The destructor's body runs before the members and the base class go, so from here on no
    // fetcher signal can reach a half-destroyed view.
    for (const auto &connection : std::as_const(m_fetcherConnections))
        disconnect(connection);
}

QString OriginalYearsView::estimateText(int songs)
{
    // Reckons 1.15 seconds a song and cuts fractions off: 10 songs give 11.5, "about 11 s"; 78
    // give 89.7, "about 89 s"; 79 pass the 90 second mark and give "about 1 min"; 1000 give "about
    // 19 min".
    const double seconds = songs * 1.15;
    if (seconds < 90)
        return QStringLiteral("about ") + QString::number(qint64(seconds)) + QStringLiteral(" s");
    return QStringLiteral("about ") + QString::number(qint64(seconds / 60)) + QStringLiteral(" min");
}

void OriginalYearsView::attach(AppModel &model)
{
    // Drops the connections of an earlier attach, so one fetcher signal does not call the slot
    // twice and a former fetcher no longer drives this view.
    for (const auto &connection : std::as_const(m_fetcherConnections))
        disconnect(connection);
    m_fetcherConnections.clear();
    OriginalYearFetcher *fetcher = model.yearFetcher();
    // The braced list needs one common pointer type, so a signal with other parameters can't join
    // it and needs a connect of its own.
    for (auto signal : {&OriginalYearFetcher::stateChanged, &OriginalYearFetcher::progressChanged,
                        &OriginalYearFetcher::itemsChanged, &OriginalYearFetcher::checkedChanged,
                        &OriginalYearFetcher::logChanged})
        m_fetcherConnections << connect(fetcher, signal, this, &OriginalYearsView::scheduleRefresh);
    // Changes to the library, the filter or the queue can alter which songs a scope holds, so the
    // candidate count has to be taken again after them.
    for (auto signal : {&AppModel::tracksChanged, &AppModel::filterValueChanged})
        connect(&model, signal, this, &OriginalYearsView::scheduleRefresh);
    connect(model.engine(), &QueueEngine::upcomingChanged, this, &OriginalYearsView::scheduleRefresh);
}

void OriginalYearsView::rebuild()
{
    if (!m_model)
        return;
    // Kept in a member because batchCount() and the texts built on it read the number many times
    // between two refreshes.
    m_candidates = int(m_model->yearCandidates(m_scope).size());
    const QList<OriginalYearFetcher::Item> &items = m_model->yearFetcher()->items();
    QList<CareRow> rows;
    rows.reserve(items.size());
    // Walks backwards so that the newest finding comes first: three findings give the rows r2, r1,
    // r0. selectedUnsure() and saveSelected() rely on this order.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        CareRow row;
        row.id = rowKey(i);
        row.title = items[i].title;
        row.artist = items[i].artist;
        // Only the track's id is filled in, which is what playIDs() reads; the other fields of the
        // track keep their defaults.
        row.track.id = items[i].id;
        rows << row;
    }
    setSongs(std::move(rows));
}

const OriginalYearFetcher::Item *OriginalYearsView::itemOf(const QString &key) const
{
    // Gives null without a model, for a key not starting with "r", for one with no number after it
    // ("r" alone) and for an index past the end. The result points into the fetcher's own list, so
    // use it at once and copy whatever must last.
    if (!m_model || !key.startsWith(u'r'))
        return nullptr;
    bool ok = false;
    const qsizetype index = key.mid(1).toLongLong(&ok);
    const QList<OriginalYearFetcher::Item> &items = m_model->yearFetcher()->items();
    return ok && index >= 0 && index < items.size() ? &items[index] : nullptr;
}

QVariantMap OriginalYearsView::extraCells(const CareRow &row) const
{
    const OriginalYearFetcher::Item *item = itemOf(row.id);
    if (!item)
        return {};
    // Whether savedTo is set decides both status and tone, so the two always agree. A song that
    // had no year shows a dash.
    return {{QStringLiteral("yearWas"), item->year ? QString::number(*item->year) : QStringLiteral("\u2013")},
            {QStringLiteral("original"), QString::number(item->original)},
            {QStringLiteral("status"), item->savedTo ? QString(QStringLiteral("Saved to ") + *item->savedTo)
                                                     : QStringLiteral("Not sure: save?")},
            {QStringLiteral("tone"), item->savedTo ? QStringLiteral("green") : QStringLiteral("orange")}};
}

void OriginalYearsView::setScope(AppModel::YearScope scope)
{
    // Refused during a run, paused or not, so the scope on show stays the one the run was started
    // with.
    if (scope == m_scope || isBusy())
        return;
    m_scope = scope;
    refresh();
}

QString OriginalYearsView::scopeText() const { return AppModel::toRaw(m_scope); }

void OriginalYearsView::setScopeText(const QString &label)
{
    for (AppModel::YearScope scope : allScopes) {
        if (AppModel::toRaw(scope) == label)
            setScope(scope);
    }
}

QStringList OriginalYearsView::scopes() const
{
    QStringList labels;
    for (AppModel::YearScope scope : allScopes)
        labels << AppModel::toRaw(scope);
    return labels;
}

void OriginalYearsView::setBatch(int batch)
{
    // Takes only the sizes that batches() offers; any other number is ignored without a signal.
    // The candidates don't depend on the batch, so a plain changed() is enough here and no rebuild
    // is needed.
    if (batch == m_batch || isBusy() || (batch != 10 && batch != 100 && batch != 1000))
        return;
    m_batch = batch;
    emit changed();
}

QVariantList OriginalYearsView::batches() const
{
    QVariantList list;
    for (int n : {10, 100, 1000})
        list << QVariantMap{{QStringLiteral("value"), n}, {QStringLiteral("label"), QLocale().toString(n)}};
    return list;
}

QString OriginalYearsView::fetcherState() const
{
    return m_model ? m_model->yearFetcher()->stateRaw() : QStringLiteral("idle");
}

bool OriginalYearsView::isBusy() const
{
    if (!m_model)
        return false;
    const auto state = m_model->yearFetcher()->state();
    // A paused run counts as busy too: it can still be resumed, so no other run may start and the
    // choices stay locked.
    return state == OriginalYearFetcher::State::running || state == OriginalYearFetcher::State::paused;
}

// Names what will really be looked up, the smaller of batch and candidates: a batch of 100 with 37
// candidates reads "Look Up 37".
QString OriginalYearsView::lookUpTitle() const { return QStringLiteral("Look Up ") + QLocale().toString(batchCount()); }

QString OriginalYearsView::lookUpHelp() const
{
    return QStringLiteral("Look up the next ") + QLocale().toString(batchCount()) + u' ' + Plural::word(batchCount(), QStringLiteral("song"))
        + QStringLiteral(" on MusicBrainz (Return)");
}

QString OriginalYearsView::statusLine() const
{
    if (isBusy()) {
        // m_model needs no check of its own here, since isBusy() is false without a model.
        const QStringList &log = m_model->yearFetcher()->log();
        return log.isEmpty() ? QStringLiteral("Looking up…") : log.last();
    }
    return QLocale().toString(m_candidates) + u' ' + Plural::word(m_candidates, QStringLiteral("song"))
        + QStringLiteral(" here still to look up \u00b7 about 1 song a second (MusicBrainz's limit)");
}

int OriginalYearsView::unsavedCount() const
{
    // savedChip() is the row count less this number, so the chips add up: 5 rows with 2 unsaved
    // give "5 looked up", "3 saved" and "2 not sure".
    int n = 0;
    for (const CareRow &row : songs()) {
        const auto *item = itemOf(row.id);
        n += item && !item->savedTo ? 1 : 0;
    }
    return n;
}

QString OriginalYearsView::lookedUpChip() const { return QString::number(count()) + QStringLiteral(" looked up"); }

QString OriginalYearsView::savedChip() const { return QString::number(count() - unsavedCount()) + QStringLiteral(" saved"); }

QString OriginalYearsView::notSureChip() const { return QString::number(unsavedCount()) + QStringLiteral(" not sure"); }

QString OriginalYearsView::selectedChip() const
{
    return selection().isEmpty() ? QString() : QString::number(selection().size()) + QStringLiteral(" selected");
}

QList<OriginalYearFetcher::Item> OriginalYearsView::selectedUnsure() const
{
    QList<OriginalYearFetcher::Item> list;
    // Goes through the rows rather than the selection, which gives the list the rows' newest-first
    // order. Selected rows that already have a saved year drop out. The findings are copied, so
    // the list outlasts changes in the fetcher.
    for (const CareRow &row : songs()) {
        const auto *item = itemOf(row.id);
        if (item && !item->savedTo && selection().contains(row.id))
            list << *item;
    }
    return list;
}

QString OriginalYearsView::saveTitle() const
{
    if (m_saving)
        return QStringLiteral("Saving…");
    return QStringLiteral("Save Selected (") + QString::number(selectedUnsure().size()) + QLatin1Char(')');
}

bool OriginalYearsView::canSave() const { return !m_saving && !selectedUnsure().isEmpty(); }

QStringList OriginalYearsView::playIDs() const
{
    QStringList ids;
    QSet<QString> seen;
    for (const CareRow &row : songs()) {
        // An empty selection stands for all rows. With the rows A, B, A and nothing selected, the
        // result is A, B.
        if (!selection().isEmpty() && !selection().contains(row.id))
            continue;
        if (!seen.contains(row.track.id)) {
            seen.insert(row.track.id);
            ids << row.track.id;
        }
    }
    return ids;
}

QString OriginalYearsView::playTitle() const
{
    if (!selection().isEmpty())
        return QStringLiteral("Play ") + QString::number(selection().size()) + QStringLiteral(" Selected");
    return QStringLiteral("Play These ") + QString::number(count());
}

QVariantMap OriginalYearsView::footerStatus() const
{
    if (!m_model)
        return {};
    const OriginalYearFetcher &fetcher = *m_model->yearFetcher();
    const QString done = QString::number(fetcher.done());
    const QString total = QString::number(fetcher.total());
    switch (fetcher.state()) {
    case OriginalYearFetcher::State::running:
        return {{QStringLiteral("kind"), QStringLiteral("working")},
                {QStringLiteral("title"), QString(QStringLiteral("Looking up ") + done + QStringLiteral(" of ") + total)}};
    case OriginalYearFetcher::State::paused:
        return {{QStringLiteral("kind"), QStringLiteral("warning")},
                {QStringLiteral("title"), QString(QStringLiteral("Paused at ") + done + QStringLiteral(" of ") + total)}};
    case OriginalYearFetcher::State::finished:
        return {{QStringLiteral("kind"), QStringLiteral("success")},
                {QStringLiteral("title"), QString(QStringLiteral("Looked up ") + done + u' ' + Plural::word(fetcher.done(), QStringLiteral("song")))}};
    case OriginalYearFetcher::State::idle:
        break;
    }
    return {};
}

QString OriginalYearsView::footerHelp() const
{
    return m_model && !m_model->yearFetcher()->log().isEmpty() ? m_model->yearFetcher()->log().last() : QString();
}

double OriginalYearsView::progress() const
{
    // A total of zero would make the division below meaningless, so there is no progress before a
    // run has songs. 40 done of 100 gives 0.4.
    if (!m_model || m_model->yearFetcher()->total() < 1)
        return 0.0;
    return double(m_model->yearFetcher()->done()) / double(m_model->yearFetcher()->total());
}

bool OriginalYearsView::progressShown() const
{
    return isBusy() || (m_model && m_model->yearFetcher()->state() == OriginalYearFetcher::State::finished);
}

QString OriginalYearsView::confirmTitle() const
{
    return QStringLiteral("Look up ") + Plural::count(batchCount(), QStringLiteral("song"))
        + QStringLiteral(" and save their original years?");
}

void OriginalYearsView::startAfresh()
{
    // Sets the members directly because setScope() and setBatch() refuse while a run is busy, and
    // reopening the window must reset the choices even then. The refresh comes last, so the
    // candidates are counted for the reset scope.
    m_scope = AppModel::YearScope::likely;
    m_batch = 100;
    setConfirming(false);
    setStatus(std::nullopt);
    clearSelection();
    refresh();
}

void OriginalYearsView::lookUp()
{
    if (!isBusy() && batchCount() > 0)
        setConfirming(true);
}

void OriginalYearsView::confirmLookUp()
{
    setConfirming(false);
    // Checked again because the state may have changed while the question was open.
    if (m_model && !isBusy()) {
        setStatus(std::nullopt); // the run's own capsule takes the footer
        m_model->findOriginalYears(m_scope, m_batch); // the batch itself is the limit
    }
}

void OriginalYearsView::pause()
{
    if (m_model && m_model->yearFetcher()->state() == OriginalYearFetcher::State::running)
        m_model->yearFetcher()->pause();
}

void OriginalYearsView::resume()
{
    // Resuming goes through the model, while pausing speaks to the fetcher directly. Both do
    // nothing unless the fetcher is in the matching state, so a late click has no effect.
    if (m_model && m_model->yearFetcher()->state() == OriginalYearFetcher::State::paused)
        m_model->resumeOriginalYears();
}

void OriginalYearsView::saveSelected()
{
    if (!m_model || !canSave())
        return;
    // One save per song: a song listed twice is written once, with its newest finding.
    QList<OriginalYearFetcher::Item> items;
    QSet<QString> seen;
    for (const OriginalYearFetcher::Item &item : selectedUnsure()) {
        // The list is newest first, so the first finding met for a song is its newest: with r5 and
        // r2 for the same song, r5 is kept.
        if (!seen.contains(item.id)) {
            seen.insert(item.id);
            items << item;
        }
    }
    // Must be set before the coroutine is called: that runs at once up to its first real wait and,
    // with nothing to wait for, may reach its end, which clears the flag. Until then canSave()
    // blocks a second save.
    m_saving = true;
    setStatus(std::nullopt);
    emit changed();
    // Captures nothing on purpose of lifetime: the lambda object is gone when saveSelected()
    // returns, while parameters live on in the coroutine. The QPointers turn null if the model or
    // the view is destroyed during a wait.
    auto body = [](QPointer<AppModel> model, QPointer<OriginalYearsView> view,
                   QList<OriginalYearFetcher::Item> items) -> QCoro::Task<> {
        // A song that left the library (a rescan since its finding) has nothing to write
        // to: it is named in the result line instead of passing without a word.
        QStringList left;
        for (const OriginalYearFetcher::Item &item : std::as_const(items)) {
            // Tested for each song, since the model may have gone during the wait before. Leaving
            // the loop, not the coroutine, still lets the view clear its saving flag.
            if (!model)
                break;
            if (!model->tracks().contains(item.id)) {
                left << item.title;
                continue;
            }
            // Songs are written one after another. Closing the view does not stop the rest, as
            // only the model is needed here.
            co_await model->saveOriginalYear(item.original, item.id);
        }
        // The flag is cleared before the refresh so that the button's text and state are right
        // again, and savedSelected() comes last so that its listeners find the view settled.
        if (view) {
            view->m_saving = false;
            if (!left.isEmpty())
                view->setStatus(leftLibraryText(left));
            view->refresh();
            emit view->savedSelected();
        }
    };
    // The returned task is dropped, which does not cancel it: the coroutine runs on by itself.
    body(m_model, this, items);
}

QString OriginalYearsView::leftLibraryText(const QStringList &titles)
{
    // One song is named by its title; several are only counted, which keeps the line short.
    if (titles.size() == 1)
        return QStringLiteral("Couldn't save \u201c") + titles.first() + QStringLiteral("\u201d: it is no longer in your library.");
    return QStringLiteral("Couldn't save ") + QString::number(titles.size())
        + QStringLiteral(" songs: they are no longer in your library.");
}

void OriginalYearsView::play()
{
    if (!m_model || !canPlay())
        return;
    // The ids are gathered before the window is asked to close, so whatever closing does to the
    // selection can't change what is played.
    m_model->playReviewList(playIDs(), QStringLiteral("original years"));
    emit closeRequested();
}
