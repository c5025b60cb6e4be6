#pragma once

#include "appmodelview.h"
#include "crowdfetcher.h"
#include "crowdmodel.h"
#include "crowdresultrow.h"
#include "crowdresultsmodel.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The lower half of the crowd fetch window: which fetched songs the table lists, their
// rows in the chosen order with the selection, the calibration of the crowd against the
// user's stars, the fetch status of the footer with its progress line, the Play button and
// the table's context menu. Selection and order live as long as the window's view.
class CrowdFetchResults : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // "batch", "unrated" or "all".
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY scopeChanged)
    // {value, label} of the three result scopes.
    Q_PROPERTY(QVariantList scopeItems READ scopeItems CONSTANT)
    Q_PROPERTY(CrowdResultsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(bool showsCalibration READ showsCalibration NOTIFY changed)
    Q_PROPERTY(QString exactText READ exactText NOTIFY changed)
    Q_PROPERTY(QString withinOneText READ withinOneText NOTIFY changed)
    Q_PROPERTY(QString samplesText READ samplesText NOTIFY changed)
    Q_PROPERTY(QString calibrationHelp READ calibrationHelp NOTIFY changed)
    // The footer: the fetcher's state, the status of a fetch (kind, title, detail …) and
    // its tooltip, the count of fetched songs while idle, and the progress line.
    Q_PROPERTY(QString fetchState READ fetchState NOTIFY changed)
    Q_PROPERTY(QVariantMap status READ status NOTIFY changed)
    Q_PROPERTY(QString statusHelp READ statusHelp NOTIFY changed)
    Q_PROPERTY(QString fetchedText READ fetchedText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY selectionChanged)

public:
    enum class Scope { batch, unrated, all };

    explicit CrowdFetchResults(QObject *parent = nullptr);

    [[nodiscard]] static QString toRaw(Scope scope);
    [[nodiscard]] static QString label(Scope scope);
    // 0.875 is 88%: halves away from zero.
    [[nodiscard]] static QString percentText(double fraction);
    // "a 60% · b 40%", the largest weight first.
    [[nodiscard]] static QString mixText(const QMap<QString, double> &weights);
    [[nodiscard]] static QString calibrationHelp(const CrowdModel::Report &report);
    // The footer's status for a fetch that is not idle: kind, title, detail, started,
    // addedToLibrary and id, as the status capsule reads them.
    struct Progress
    {
        CrowdFetcher::State state = CrowdFetcher::State::idle;
        int done = 0;
        int total = 0;
        int lastfmFound = 0;
        int appleFound = 0;
        QString currentLabel;
    };
    [[nodiscard]] static QVariantMap statusFor(const Progress &progress);
    [[nodiscard]] static double fractionOf(int done, int total);
    // "idle", "running", "paused" or "finished".
    [[nodiscard]] static QString toRaw(CrowdFetcher::State state);
    // The table's column widths for the width at hand: each column between its minimum
    // and its ideal width, the same share of the way for all; room past the ideals is
    // shared by the ideal widths.
    [[nodiscard]] static QList<double> columnWidths(double width);
    Q_INVOKABLE [[nodiscard]] QVariantList tableColumnWidths(double width) const;

    [[nodiscard]] QString scope() const { return toRaw(m_scope); }
    void setScope(const QString &raw);
    void setScope(Scope scope);
    [[nodiscard]] static QVariantList scopeItems();
    [[nodiscard]] CrowdResultsModel *rows() { return &m_rows; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] int selectionCount() const { return int(m_selection.size()); }
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] const QSet<QString> &selection() const { return m_selection; }
    [[nodiscard]] QString sortColumn() const { return CrowdResultRow::toRaw(m_sortColumn); }
    [[nodiscard]] bool sortAscending() const { return m_ascending; }
    [[nodiscard]] bool showsCalibration() const { return m_report.has_value(); }
    [[nodiscard]] QString exactText() const;
    [[nodiscard]] QString withinOneText() const;
    [[nodiscard]] QString samplesText() const;
    [[nodiscard]] QString calibrationHelp() const;
    [[nodiscard]] QString fetchState() const;
    [[nodiscard]] QVariantMap status() const { return m_status; }
    [[nodiscard]] QString statusHelp() const { return m_statusHelp; }
    [[nodiscard]] QString fetchedText() const { return m_fetchedText; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] bool progressShown() const;
    // The rows' IDs in table order; those selected only, when any are.
    [[nodiscard]] QStringList playIDs() const;
    [[nodiscard]] QString playTitle() const;
    [[nodiscard]] bool canPlay() const { return !playIDs().isEmpty(); }

    // The window came on screen: the table follows all fetched unrated songs while no
    // batch has been started; the selection starts empty.
    Q_INVOKABLE void appeared();
    // A click on a column header: that column ascending, or the other way round when it
    // already sorts the table.
    Q_INVOKABLE void sortBy(const QString &column);
    // A click on a row: it alone is selected; with `toggle` (Ctrl) it joins or leaves the
    // selection; with `extend` (Shift) the rows from the last clicked one to it are added.
    Q_INVOKABLE void clickRow(const QString &id, bool toggle, bool extend);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    // The songs a context menu opened on this row acts on: the selection when the row is
    // selected, else the row alone; none for empty table space ("").
    Q_INVOKABLE [[nodiscard]] QStringList menuIDs(const QString &id) const;
    // The menu's items for those songs: {action, title}.
    Q_INVOKABLE [[nodiscard]] QVariantList menuItems(const QStringList &ids) const;
    // Runs a menu item; the play action then asks to close the window.
    Q_INVOKABLE void runMenu(const QString &action, const QStringList &ids);
    // Hands the play IDs to the queue as a review list and asks to close the window.
    Q_INVOKABLE void play();

signals:
    void scopeChanged();
    void changed();
    void selectionChanged();
    void sortChanged();
    void closeRequested();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    // The footer's status, tooltip and progress from the fetcher's counters.
    void updateFooter();
    [[nodiscard]] QStringList scopeIDs() const;
    void setSelection(const QSet<QString> &selection);
    void playList(const QStringList &ids);

    Scope m_scope = Scope::batch;
    CrowdResultsModel m_rows;
    QSet<QString> m_selection;
    QString m_anchor; // the row a Shift click extends from
    CrowdResultRow::Column m_sortColumn = CrowdResultRow::Column::crowd;
    bool m_ascending = false;
    std::optional<CrowdModel::Report> m_report;
    CrowdFetcher::State m_state = CrowdFetcher::State::idle;
    QVariantMap m_status;
    QString m_statusHelp;
    QString m_fetchedText;
    double m_progress = 0.0;
};
