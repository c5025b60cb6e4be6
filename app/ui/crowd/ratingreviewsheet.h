#pragma once

#include "appmodel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The crowd rating review sheet: one proposal as a card, any other number as a sortable
// table with check boxes; stars the user sets, ticks, and the actions that drop or apply
// proposals through the app model. Its state lives as long as the sheet is shown.
class RatingReviewSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // {id, title, artist, score ("%.1f"), crowdChip, proposedChip, proposed, chosen, ticked}, sorted.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool single READ single NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int tableHeight READ tableHeight NOTIFY changed)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    Q_PROPERTY(QString selectAllTitle READ selectAllTitle NOTIFY changed)
    Q_PROPERTY(QString acceptAllTitle READ acceptAllTitle NOTIFY changed)
    Q_PROPERTY(QString acceptSelectedTitle READ acceptSelectedTitle NOTIFY changed)
    Q_PROPERTY(bool anyTicked READ anyTicked NOTIFY changed)
    Q_PROPERTY(QString rateTitle READ rateTitle NOTIFY changed)
    // "score", "artist" or "song".
    Q_PROPERTY(QString sortColumn READ sortColumnName NOTIFY changed)
    Q_PROPERTY(bool ascending READ ascending NOTIFY changed)
public:
    enum class SortColumn { score, artist, song };
    Q_ENUM(SortColumn)

    explicit RatingReviewSheet(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] QList<AppModel::RatingProposal> sortedProposals() const;
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] bool single() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    // 30 points a row and 250 more, within 360 and 640.
    [[nodiscard]] int tableHeight() const;
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] QString selectAllTitle() const;
    [[nodiscard]] QString acceptAllTitle() const;
    [[nodiscard]] QString acceptSelectedTitle() const;
    [[nodiscard]] bool anyTicked() const { return !tickedShown().isEmpty(); }
    [[nodiscard]] QString rateTitle() const;
    // The stars a song will be rated with: the user's choice here, else the proposal's.
    [[nodiscard]] int chosenStars(const AppModel::RatingProposal &proposal) const;

    [[nodiscard]] SortColumn sortColumn() const { return m_sort; }
    [[nodiscard]] QString sortColumnName() const;
    [[nodiscard]] bool ascending() const { return m_ascending; }
    Q_INVOKABLE void sortBy(SortColumn column, bool ascending);
    // A click on a column's header ("score", "artist" or "song"): another column sorts
    // ascending, the same one turns over.
    Q_INVOKABLE void sortByHeader(const QString &column);
    // A star click: in the table it also ticks the row.
    Q_INVOKABLE void setStars(const QString &id, int stars);
    Q_INVOKABLE void setTicked(const QString &id, bool on);
    Q_INVOKABLE void selectAllOrNone();
    Q_INVOKABLE void close();
    Q_INVOKABLE void skipSelected();
    Q_INVOKABLE void acceptAllRemaining();
    Q_INVOKABLE void acceptSelected();
    // The single-song form's buttons.
    Q_INVOKABLE void skip();
    Q_INVOKABLE void rate();

signals:
    void modelChanged();
    void changed();

private:
    [[nodiscard]] QSet<QString> tickedShown() const;
    [[nodiscard]] QHash<QString, int> chosenFor(const QList<AppModel::RatingProposal> &proposals) const;

    QPointer<AppModel> m_model;
    QHash<QString, int> m_stars;
    QSet<QString> m_ticked;
    SortColumn m_sort = SortColumn::score;
    bool m_ascending = false;
};
