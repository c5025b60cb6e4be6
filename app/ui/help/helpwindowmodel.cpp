/*
 * Keeps the Help window's page, search and heading in step, and turns the topic list into sidebar
 * rows. A new query rebuilds the rows; a new page leaves them alone and only has the selection
 * read again. Navigation, sidebar choices and requests from the app model all end in the same page
 * setter, which also stores the page for the next launch. Where a heading comes with a page, the
 * heading is set first.
 */
#include "helpwindowmodel.h"

#include "appmodel.h"
#include "scenes.h"
#include "userdefaults.h"

#include <QHash>
#include <QSettings>

namespace {

// The search texts of every topic, worked out once: the search runs on every keystroke.
const QHash<QString, QString> &searchTexts()
{
    // Filled on the first search and not refreshed afterwards, so the topics must not change while
    // the app runs.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> map;
        for (const HelpTopic &topic : HelpTopic::all())
            map.insert(topic.id, topic.searchText());
        return map;
    }();
    return texts;
}

// Blanks around the query go; line breaks stay, as the search field holds one line anyway.
QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    // For a query of blanks alone, start runs up to end and the result is empty, which the filter
    // treats as no search. A line break stops the trimming at that side.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The "id" key is what selectedRow() looks up later, so the two must stay in step.
QVariantMap row(const HelpTopic &topic)
{
    return {{QStringLiteral("id"), topic.id}, {QStringLiteral("title"), topic.title},
            {QStringLiteral("icon"), topic.icon}, {QStringLiteral("color"), topic.color}};
}

} // namespace

// The stored page goes straight into the member, so nothing is written back or signalled. An id
// that no longer names a topic is kept as it is, and topicFor() then shows the first topic.
HelpWindowModel::HelpWindowModel(QObject *parent)
    : AppModelView(parent)
    , m_page(QSettings().value(pageKey, QStringLiteral("welcome")).toString())
{
    rebuild();
}

QList<HelpGroup> HelpWindowModel::filteredGroups(const QString &query)
{
    const QString q = trimmedBlanks(query).toLower();
    if (q.isEmpty())
        return HelpGroup::all();
    QList<HelpGroup> result;
    for (const HelpGroup &group : HelpGroup::all()) {
        // A copy with the title and no topics yet; it joins the result only if a topic matches, so
        // no bare group title appears.
        HelpGroup kept{group.title, {}};
        for (const HelpTopic &topic : group.topics) {
            if (searchTexts().value(topic.id).contains(q))
                kept.topics << topic;
        }
        if (!kept.topics.isEmpty())
            result << kept;
    }
    return result;
}

std::pair<std::optional<HelpTopic>, std::optional<HelpTopic>> HelpWindowModel::neighbours(const QString &page)
{
    const QList<HelpTopic> &all = HelpTopic::all();
    if (all.isEmpty())
        return {};
    // With topics A, B, C: A gives none and B, B gives A and C, C gives B and none. The dashboard
    // is not found among them, so it falls through and its next topic is A.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).id == page) {
            std::optional<HelpTopic> previous = i > 0 ? std::optional(all.at(i - 1)) : std::nullopt;
            std::optional<HelpTopic> next = i + 1 < all.size() ? std::optional(all.at(i + 1)) : std::nullopt;
            return {previous, next};
        }
    }
    return {std::nullopt, all.first()};
}

const HelpTopic &HelpWindowModel::topicFor(const QString &page)
{
    for (const HelpTopic &topic : HelpTopic::all()) {
        if (topic.id == page)
            return topic;
    }
    // Needs at least one topic, as first() on an empty list is undefined.
    return HelpTopic::all().first();
}

void HelpWindowModel::setPage(const QString &page)
{
    if (page == m_page)
        return;
    m_page = page;
    UserDefaults::set(QSettings(), pageKey, page);
    emit pageChanged();
    // The groups are unchanged, but selectedRow notifies through this signal and depends on the
    // page.
    emit sidebarChanged();
}

void HelpWindowModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The query must be stored before this, since the filter reads the member. Views that react to
    // queryChanged still see the old groups; the new ones come with sidebarChanged.
    rebuild();
}

void HelpWindowModel::setHeading(const QString &heading)
{
    if (heading == m_heading)
        return;
    m_heading = heading;
    emit headingChanged();
}

void HelpWindowModel::rebuild()
{
    QVariantList groups;
    for (const HelpGroup &group : filteredGroups(m_query)) {
        QVariantList topics;
        for (const HelpTopic &topic : group.topics)
            topics << row(topic);
        groups << QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("topics"), topics}};
    }
    m_groups = groups;
    // Sent even when the groups come out the same, because showsFixedEntries and selectedRow also
    // depend on the query.
    emit sidebarChanged();
}

QString HelpWindowModel::selectedRow() const
{
    // The dashboard is not in the groups; its row is a fixed entry, which goes away while a search
    // is typed.
    if (m_page == dashboardPage)
        return showsFixedEntries() ? m_page : QString();
    for (const QVariant &group : m_groups) {
        for (const QVariant &topic : group.toMap().value(QStringLiteral("topics")).toList()) {
            if (topic.toMap().value(QStringLiteral("id")).toString() == m_page)
                return m_page;
        }
    }
    return {};
}

QString HelpWindowModel::previousTip() const
{
    const auto previous = neighbours(m_page).first;
    return previous ? QStringLiteral("Previous: ") + previous->title + QStringLiteral(" (Ctrl+[)") : QString();
}

QString HelpWindowModel::nextTip() const
{
    const auto next = neighbours(m_page).second;
    return next ? QStringLiteral("Next: ") + next->title + QStringLiteral(" (Ctrl+])") : QString();
}

void HelpWindowModel::select(const QString &row)
{
    if (!row.isEmpty())
        setPage(row);
}

void HelpWindowModel::goPrevious()
{
    if (const auto previous = neighbours(m_page).first)
        setPage(previous->id);
}

void HelpWindowModel::goNext()
{
    if (const auto next = neighbours(m_page).second)
        setPage(next->id);
}

void HelpWindowModel::readMore(const QString &topic, const QString &heading)
{
    // A view that reacts to the new page finds its heading already set. If the topic is already
    // shown, setPage() returns early and headingChanged alone reaches the view.
    setHeading(heading);
    setPage(topic);
}

void HelpWindowModel::takeRequest()
{
    if (!m_model || !m_model->helpTopic())
        return;
    const QString id = *m_model->helpTopic();
    // An unknown id changes nothing here, but the request is still cleared below, so it is not
    // tried again.
    if (id == dashboardPage || HelpTopic::find(id)) {
        // A request without a heading empties the old one, which would otherwise be applied to the
        // new page.
        setHeading(m_model->helpHeading().value_or(QString()));
        setPage(id);
        // Ending the search brings all groups back, so the requested page has a row to be selected
        // in.
        setQuery(QString());
    }
    // Should clearing the topic queue this method again, that call finds no topic and returns at
    // the top.
    m_model->setHelpTopic(std::nullopt);
    m_model->setHelpHeading(std::nullopt);
}

void HelpWindowModel::openWelcome()
{
    // The main window is made at launch; it is brought forward, never made a second time.
    if (QWindow *main = Scenes::shared().window(QStringLiteral("main"))) {
        main->show();
        main->raise();
        main->requestActivate();
    }
    if (m_model)
        m_model->setShowingWelcome(true);
}

void HelpWindowModel::attach(AppModel &model)
{
    // Taken on the next turn, so a heading set just after the topic comes along.
    connect(&model, &AppModel::helpTopicChanged, this, &HelpWindowModel::takeRequest, Qt::QueuedConnection);
}
