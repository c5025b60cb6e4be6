/*
 * Lets the user decide on the model's pending rating proposals, as one card or a table. The
 * proposals stay in the model; the sheet keeps only the sort order, the chosen stars and the
 * ticks, the latter two by song id. Rows, titles and counts are computed on each read, and the one
 * changed signal, sent by local edits and by the model's ratingProposalsChanged, tells the view to
 * read them again. Ticks can outlast their proposals, so counts and actions go through
 * tickedShown().
 */
#include "ratingreviewsheet.h"

#include "plural.h"
#include "textrules.h"

#include <QMetaEnum>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

RatingReviewSheet::RatingReviewSheet(QObject *parent)
    : QObject(parent)
{
}

void RatingReviewSheet::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    // Without this the former model's proposals would go on triggering changed. A model already
    // destroyed has cleared the QPointer, and Qt has dropped its connections.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &AppModel::ratingProposalsChanged, this, &RatingReviewSheet::changed);
    emit modelChanged();
    // The rows and titles come from the model, so a new one changes them all.
    emit changed();
}

QList<AppModel::RatingProposal> RatingReviewSheet::sortedProposals() const
{
    QList<AppModel::RatingProposal> proposals = m_model ? m_model->ratingProposals() : QList<AppModel::RatingProposal>();
    // Songs that compare equal keep the model's order in both directions, because descending swaps
    // the arguments instead of reversing the list. Scores 3.6, 4.2, 3.6 descending give 4.2, then
    // the first 3.6, then the second. Negating less would make equal songs come before each other,
    // which std::stable_sort does not allow.
    std::stable_sort(proposals.begin(), proposals.end(), [this](const auto &a, const auto &b) {
        const auto less = [this](const AppModel::RatingProposal &x, const AppModel::RatingProposal &y) {
            switch (m_sort) {
            case SortColumn::artist:
                return TextRules::plainTextLess(x.artist, y.artist);
            case SortColumn::song:
                return TextRules::plainTextLess(x.title, y.title);
            case SortColumn::score:
                break;
            }
            return x.score < y.score;
        };
        return m_ascending ? less(a, b) : less(b, a);
    });
    return proposals;
}

int RatingReviewSheet::chosenStars(const AppModel::RatingProposal &proposal) const
{
    // Choices are kept by id, so they survive sorting and a fresh list of proposals from the
    // model.
    return m_stars.value(proposal.id, proposal.stars);
}

QVariantList RatingReviewSheet::rows() const
{
    QVariantList rows;
    for (const AppModel::RatingProposal &p : sortedProposals()) {
        // This rounds to one decimal, so 3.96 reads "4.0"; the proposed stars come from p.stars
        // and not from this text.
        const QString score = QString::asprintf("%.1f", p.score);
        rows.append(QVariantMap{{u"id"_s, p.id},
                                {u"title"_s, p.title},
                                {u"artist"_s, p.artist},
                                {u"score"_s, score},
                                {u"crowdChip"_s, QString(u"Crowd "_s + score)},
                                {u"proposedChip"_s, QString(u"Proposed "_s + QString(std::max(p.stars, 0), QChar(0x2605)))},
                                {u"proposed"_s, p.stars},
                                {u"chosen"_s, chosenStars(p)},
                                {u"ticked"_s, m_ticked.contains(p.id)}});
    }
    return rows;
}

// False for an empty list, which therefore takes the table's texts. True also means that there is
// a model and a first proposal, which the callers below use without a further test.
bool RatingReviewSheet::single() const { return m_model && m_model->ratingProposals().size() == 1; }

QString RatingReviewSheet::title() const
{
    if (single())
        return u"Rate this song?"_s;
    return u"Rate these "_s + Plural::count(m_model ? m_model->ratingProposals().size() : 0, u"song"_s) + u"?"_s;
}

QString RatingReviewSheet::subtitle() const
{
    if (single()) {
        const AppModel::RatingProposal &p = m_model->ratingProposals().first();
        return u"\u201C"_s + p.title + u"\u201D \u00B7 "_s + p.artist;
    }
    return u"Proposed stars are the crowd score rounded down (3.6 = ★★★). Click the stars to set your own, tick the songs to rate, then Accept."_s;
}

int RatingReviewSheet::tableHeight() const
{
    const int n = m_model ? int(m_model->ratingProposals().size()) : 0;
    // Three rows give 340, raised to 360; five give 400; thirteen reach 640 exactly, and longer
    // lists stay there.
    return std::clamp(30 * n + 250, 360, 640);
}

QSet<QString> RatingReviewSheet::tickedShown() const
{
    // The ticks narrowed to songs still proposed: with a, b and c ticked and only b and d pending,
    // this gives b.
    QSet<QString> shown;
    if (!m_model)
        return shown;
    for (const AppModel::RatingProposal &p : m_model->ratingProposals()) {
        if (m_ticked.contains(p.id))
            shown.insert(p.id);
    }
    return shown;
}

QString RatingReviewSheet::selectedText() const
{
    return QString::number(tickedShown().size()) + u" of "_s + QString::number(m_model ? m_model->ratingProposals().size() : 0)
        + u" selected"_s;
}

QString RatingReviewSheet::selectAllTitle() const
{
    const qsizetype n = m_model ? m_model->ratingProposals().size() : 0;
    // Without the test for n > 0 an empty list would match zero ticks and offer "Select None".
    return n > 0 && tickedShown().size() == n ? u"Select None"_s : u"Select All"_s;
}

QString RatingReviewSheet::acceptAllTitle() const
{
    return u"Accept All Remaining ("_s + QString::number(m_model ? m_model->ratingProposals().size() : 0) + u")"_s;
}

QString RatingReviewSheet::acceptSelectedTitle() const
{
    return u"Accept Selected ("_s + QString::number(tickedShown().size()) + u")"_s;
}

QString RatingReviewSheet::rateTitle() const
{
    // The table has no single rate button to name, so its title is empty.
    if (!single())
        return {};
    return u"Rate "_s + QString(chosenStars(m_model->ratingProposals().first()), QChar(0x2605));
}

void RatingReviewSheet::sortBy(SortColumn column, bool ascending)
{
    m_sort = column;
    m_ascending = ascending;
    emit changed();
}

QString RatingReviewSheet::sortColumnName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<SortColumn>().valueToKey(int(m_sort)));
}

void RatingReviewSheet::sortByHeader(const QString &column)
{
    bool known = false;
    // An unknown name leaves known false and the value is not used. The sheet starts on score,
    // descending, so a first click on "score" turns it ascending, while a first click on "artist"
    // sorts that column ascending.
    const auto chosen = SortColumn(QMetaEnum::fromType<SortColumn>().keyToValue(column.toLatin1().constData(), &known));
    if (known)
        sortBy(chosen, chosen == m_sort ? !m_ascending : true);
}

void RatingReviewSheet::setStars(const QString &id, int stars)
{
    m_stars.insert(id, stars);
    // The single card shows no check box, and rate() doesn't look at the ticks.
    if (!single())
        m_ticked.insert(id);
    emit changed();
}

void RatingReviewSheet::setTicked(const QString &id, bool on)
{
    if (on)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
    emit changed();
}

void RatingReviewSheet::selectAllOrNone()
{
    if (!m_model)
        return;
    // tickedShown() holds only pending ids, so equal sizes mean that every song is ticked.
    // Clearing then also drops ticks left from songs no longer pending.
    if (tickedShown().size() == m_model->ratingProposals().size()) {
        m_ticked.clear();
    } else {
        for (const AppModel::RatingProposal &p : m_model->ratingProposals())
            m_ticked.insert(p.id);
    }
    emit changed();
}

QHash<QString, int> RatingReviewSheet::chosenFor(const QList<AppModel::RatingProposal> &proposals) const
{
    // Maps each song to its final stars, the form applyRatingProposals takes: a song proposed 3
    // and set to 5 here goes in as 5.
    QHash<QString, int> chosen;
    for (const AppModel::RatingProposal &p : proposals)
        chosen.insert(p.id, chosenStars(p));
    return chosen;
}

void RatingReviewSheet::close()
{
    if (!m_model)
        return;
    // Closing counts as skipping: whatever is still pending is dropped. The ids are gathered
    // first, so the loop is over before the model is told to drop anything.
    QSet<QString> all;
    for (const AppModel::RatingProposal &p : m_model->ratingProposals())
        all.insert(p.id);
    m_model->dropRatingProposals(all);
}

void RatingReviewSheet::skipSelected()
{
    if (!m_model)
        return;
    // The ticks are read for this call before the next line clears them.
    m_model->dropRatingProposals(tickedShown());
    m_ticked.clear();
    emit changed();
}

void RatingReviewSheet::acceptAllRemaining()
{
    // Ticks play no part here; songs the user never touched get their proposed stars.
    if (m_model)
        m_model->applyRatingProposals(chosenFor(m_model->ratingProposals()));
}

void RatingReviewSheet::acceptSelected()
{
    if (!m_model)
        return;
    // Collected in full before the ticks are cleared, so clearing them ahead of the model call
    // loses nothing, and a signal sent during that call already finds the sheet without ticks.
    QList<AppModel::RatingProposal> selected;
    const QSet<QString> ticked = tickedShown();
    for (const AppModel::RatingProposal &p : m_model->ratingProposals()) {
        if (ticked.contains(p.id))
            selected.append(p);
    }
    m_ticked.clear();
    m_model->applyRatingProposals(chosenFor(selected));
    emit changed();
}

void RatingReviewSheet::skip()
{
    // single() also covers a missing model, so no separate test is needed.
    if (single())
        m_model->dropRatingProposals({m_model->ratingProposals().first().id});
}

void RatingReviewSheet::rate()
{
    // Uses the stars clicked on the card, or the proposed ones when none were clicked, the same
    // number that rateTitle() shows.
    if (single())
        m_model->applyRatingProposals(chosenFor({m_model->ratingProposals().first()}));
}
