#pragma once

#include "appmodelview.h"
#include "helptopic.h"

#include <QColor>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

// The Help window's state: the page shown (kept across launches in "helpPage"), the
// search and the sidebar it filters, the heading a page is to scroll to, the previous
// and next topics, and the requests other windows leave in the app model.
class HelpWindowModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY sidebarChanged)
    Q_PROPERTY(bool showsFixedEntries READ showsFixedEntries NOTIFY sidebarChanged)
    Q_PROPERTY(bool showsNoTopics READ showsNoTopics NOTIFY sidebarChanged)
    Q_PROPERTY(QString selectedRow READ selectedRow NOTIFY sidebarChanged)
    Q_PROPERTY(bool showsDashboard READ showsDashboard NOTIFY pageChanged)
    Q_PROPERTY(QString shownTopic READ shownTopic NOTIFY pageChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY pageChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pageChanged)
    Q_PROPERTY(QString previousTip READ previousTip NOTIFY pageChanged)
    Q_PROPERTY(QString nextTip READ nextTip NOTIFY pageChanged)
    Q_PROPERTY(QColor dashboardColor READ dashboardColor CONSTANT)

public:
    explicit HelpWindowModel(QObject *parent = nullptr);

    static inline const QString dashboardPage = QStringLiteral("dashboard");
    static inline const QString pageKey = QStringLiteral("helpPage");
    [[nodiscard]] static QColor dashboardColor() { return QColor(48, 176, 199); }

    // The groups whose topics hold the query (trimmed of blanks, lowercased) in their
    // search text; every group for an empty query.
    [[nodiscard]] static QList<HelpGroup> filteredGroups(const QString &query);
    // The topics before and after the page in the full order; for a page that is no topic,
    // none before and the first topic after.
    [[nodiscard]] static std::pair<std::optional<HelpTopic>, std::optional<HelpTopic>> neighbours(const QString &page);
    // The topic a page shows: the one of that id, else the welcome topic.
    [[nodiscard]] static const HelpTopic &topicFor(const QString &page);

    [[nodiscard]] QString page() const { return m_page; }
    void setPage(const QString &page);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] QString heading() const { return m_heading; }

    [[nodiscard]] QVariantList groups() const { return m_groups; }
    [[nodiscard]] bool showsFixedEntries() const { return m_query.isEmpty(); }
    [[nodiscard]] bool showsNoTopics() const { return m_groups.isEmpty(); }
    // The sidebar row drawn as selected: the page when a row shows it, else none.
    [[nodiscard]] QString selectedRow() const;
    [[nodiscard]] bool showsDashboard() const { return m_page == dashboardPage; }
    [[nodiscard]] QString shownTopic() const { return topicFor(m_page).id; }
    [[nodiscard]] bool hasPrevious() const { return neighbours(m_page).first.has_value(); }
    [[nodiscard]] bool hasNext() const { return neighbours(m_page).second.has_value(); }
    [[nodiscard]] QString previousTip() const;
    [[nodiscard]] QString nextTip() const;

    // A sidebar row chosen; an empty value (a cleared selection) is ignored.
    Q_INVOKABLE void select(const QString &row);
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void goNext();
    // The page's "See also": shows another topic.
    Q_INVOKABLE void go(const QString &topic) { setPage(topic); }
    // The dashboard's "Read more": the heading first, then the page; the search stays.
    Q_INVOKABLE void readMore(const QString &topic, const QString &heading);
    // The page has dealt with its heading.
    Q_INVOKABLE void headingShown() { setHeading(QString()); }
    // Takes the app model's request to show a topic (at a heading), if there is one.
    Q_INVOKABLE void takeRequest();
    // The "Welcome Screen" entry: the main window shows the welcome sheet.
    Q_INVOKABLE void openWelcome();

signals:
    void pageChanged();
    void queryChanged();
    void headingChanged();
    void sidebarChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void setHeading(const QString &heading);

    QString m_page;
    QString m_query;
    QString m_heading;
    QVariantList m_groups;
};
