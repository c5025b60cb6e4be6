#include "yearquestionsheet.h"

#include "theme.h"

#include <algorithm>

namespace {

const QString dash = QStringLiteral("\u2013");

QString orDash(const std::optional<int> &year) { return year ? QString::number(*year) : dash; }

} // namespace

YearQuestionSheet::YearQuestionSheet(QObject *parent) : AppModelView(parent) {}

int YearQuestionSheet::tableHeightFor(int questions) { return std::clamp(30 * questions + 230, 340, 620); }

QString YearQuestionSheet::levelName(YearConfidence confidence)
{
    switch (confidence) {
    case YearConfidence::low: return QStringLiteral("Low");
    case YearConfidence::medium: return QStringLiteral("Medium");
    case YearConfidence::high: return QStringLiteral("High");
    }
    return {};
}

QColor YearQuestionSheet::cardColour(YearConfidence confidence)
{
    switch (confidence) {
    case YearConfidence::low: return Theme::red();
    case YearConfidence::medium: return Theme::orange();
    case YearConfidence::high: return Theme::green();
    }
    return {};
}

QString YearQuestionSheet::explanation(const AppModel::YearQuestion &q)
{
    const QString sameName = QStringLiteral("it may be a different song with the same name.");
    switch (q.confidence) {
    case YearConfidence::high: return QStringLiteral("Several releases agree on %1.").arg(q.year);
    case YearConfidence::medium:
        return QStringLiteral("The next version is ") + (q.next ? QString::number(*q.next) : QStringLiteral("close"))
            + QStringLiteral(", so it's probably right.");
    case YearConfidence::low:
        return q.next ? QStringLiteral("The next version is %1, far off, so ").arg(*q.next) + sameName : sameName;
    }
    return {};
}

QVariantList YearQuestionSheet::rows() const
{
    QVariantList list;
    for (const auto &q : m_questions) {
        const auto found = m_model ? m_model->tracks().constFind(q.id) : AppModel::TrackMap::const_iterator();
        const bool inLibrary = m_model && found != m_model->tracks().cend();
        const bool medium = q.confidence == YearConfidence::medium;
        list << QVariantMap{
            {QStringLiteral("id"), q.id},
            {QStringLiteral("artist"), inLibrary ? found->artist : QString()},
            {QStringLiteral("title"), q.title},
            {QStringLiteral("current"), orDash(q.current)},
            {QStringLiteral("lookup"), QString::number(q.year)},
            {QStringLiteral("next"), orDash(q.next)},
            {QStringLiteral("level"), levelName(q.confidence)},
            {QStringLiteral("levelColour"), q.confidence == YearConfidence::low ? Theme::textTertiary()
                                            : medium                           ? Theme::orange()
                                                                               : Theme::green()},
            {QStringLiteral("levelHelp"),
             q.confidence == YearConfidence::low
                 ? QStringLiteral("Only one release shows this year and the next is far off, or the title differs: "
                                  "maybe a different song")
             : medium ? QStringLiteral("One release shows this year, and the next version is close (within 2 years)")
                      : QStringLiteral("Several releases show this year")},
            {QStringLiteral("ticked"), m_ticked.contains(q.id)},
        };
    }
    return list;
}

QVariantMap YearQuestionSheet::card() const
{
    if (!isCard())
        return {};
    const auto &q = m_questions.first();
    const auto found = m_model ? m_model->tracks().constFind(q.id) : AppModel::TrackMap::const_iterator();
    const bool inLibrary = m_model && found != m_model->tracks().cend();
    const bool playing = m_model && m_model->nowPlaying() && m_model->nowPlaying()->id == q.id;
    return {
        {QStringLiteral("title"), q.title},
        {QStringLiteral("artist"), inLibrary ? found->artist : QString()},
        {QStringLiteral("hasArtist"), inLibrary},
        {QStringLiteral("year"), QString::number(q.year)},
        {QStringLiteral("current"), q.current ? QString::number(*q.current) : QStringLiteral("Empty")},
        {QStringLiteral("next"), orDash(q.next)},
        {QStringLiteral("level"), QString(levelName(q.confidence) + QStringLiteral(" confidence"))},
        {QStringLiteral("colour"), cardColour(q.confidence)},
        {QStringLiteral("explanation"), explanation(q)},
        {QStringLiteral("showsArtwork"), playing && m_model->artwork().has_value()},
        {QStringLiteral("saveTitle"), QStringLiteral("Save %1").arg(q.year)},
    };
}

QStringList YearQuestionSheet::tickedList() const
{
    QStringList list;
    for (const auto &q : m_questions) {
        if (m_ticked.contains(q.id))
            list << q.id;
    }
    return list;
}

QString YearQuestionSheet::selectAllTitle() const
{
    const bool all = !m_questions.isEmpty() && m_ticked.size() == m_questions.size();
    return all ? QStringLiteral("Select None") : QStringLiteral("Select All");
}

QString YearQuestionSheet::acceptSelectedTitle() const
{
    return QStringLiteral("Accept Selected (%1)").arg(m_ticked.size());
}

QStringList YearQuestionSheet::allIDs() const
{
    QStringList ids;
    for (const auto &q : m_questions)
        ids << q.id;
    return ids;
}

void YearQuestionSheet::setTicked(const QString &id, bool on)
{
    const bool changedNow = on ? !m_ticked.contains(id) : m_ticked.contains(id);
    if (!changedNow || !allIDs().contains(id))
        return;
    if (on)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
    emit changed();
}

void YearQuestionSheet::selectAllOrNone()
{
    if (!m_questions.isEmpty() && m_ticked.size() == m_questions.size())
        m_ticked.clear();
    else {
        const QStringList ids = allIDs();
        m_ticked = QSet<QString>(ids.cbegin(), ids.cend());
    }
    emit changed();
}

void YearQuestionSheet::rejectSelected()
{
    if (!m_model || m_ticked.isEmpty())
        return;
    const QSet<QString> ids = std::exchange(m_ticked, {});
    m_model->dismissYearQuestions(ids);
    refresh();
}

void YearQuestionSheet::acceptSelected()
{
    if (!m_model || m_ticked.isEmpty())
        return;
    const QSet<QString> ids = std::exchange(m_ticked, {});
    m_model->saveYearQuestions(ids);
    refresh();
}

void YearQuestionSheet::acceptAll()
{
    if (!m_model)
        return;
    const QStringList ids = allIDs();
    m_model->saveYearQuestions(QSet<QString>(ids.cbegin(), ids.cend()));
    refresh();
}

void YearQuestionSheet::close()
{
    if (!m_model || m_questions.isEmpty())
        return;
    m_model->answerYearQuestions(false, true);
    refresh();
}

void YearQuestionSheet::save()
{
    if (!m_model || !isCard())
        return;
    m_model->saveYearQuestions({m_questions.first().id});
    refresh();
}

void YearQuestionSheet::attach(AppModel &model)
{
    for (auto signal : {&AppModel::yearQuestionsChanged, &AppModel::tracksChanged, &AppModel::nowPlayingValueChanged,
                        &AppModel::artworkChanged})
        connect(&model, signal, this, &YearQuestionSheet::scheduleRefresh);
}

void YearQuestionSheet::rebuild()
{
    m_questions = m_model ? m_model->yearQuestions() : QList<AppModel::YearQuestion>();
    if (m_questions.isEmpty()) {
        // The sheet closes; its ticks go with it.
        m_ticked.clear();
        m_defaultTicksApplied = false;
    } else {
        const QStringList ids = allIDs();
        for (auto it = m_ticked.begin(); it != m_ticked.end();)
            it = ids.contains(*it) ? std::next(it) : m_ticked.erase(it);
        if (m_questions.size() > 1 && !m_defaultTicksApplied) {
            m_defaultTicksApplied = true;
            for (const auto &q : m_questions) {
                if (q.confidence != YearConfidence::low)
                    m_ticked.insert(q.id);
            }
        }
    }
    emit changed();
}
