#pragma once

#include "appmodelview.h"
#include "keyedlistmodel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;
struct FilterState;
struct YearRange;

// Everything the What-to-play panel shows beside the name pills, derived from the app
// model on every change: the rating source switch, the star, favourite and dislike pills,
// the Guru banner and its dimming, the active-filter chips, the years section with its
// two timeline boxes, and the name search. Every click goes through here to the model.
class FilterPanelModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT

    // Title block.
    Q_PROPERTY(QString ratingSource READ ratingSource NOTIFY changed)
    Q_PROPERTY(QVariantList ratingSourceItems READ ratingSourceItems CONSTANT)
    Q_PROPERTY(QStringList ratingSourceHelps READ ratingSourceHelps CONSTANT)
    Q_PROPERTY(QColor ratingSourceTint READ ratingSourceTint NOTIFY changed)
    Q_PROPERTY(QColor ratingSourceSelectedText READ ratingSourceSelectedText NOTIFY changed)
    // Rating block: unrated, one … five, then favourite and dislike.
    Q_PROPERTY(QStringList ratingTitles READ ratingTitles CONSTANT)
    Q_PROPERTY(QStringList ratingHelps READ ratingHelps CONSTANT)
    Q_PROPERTY(QVariantList ratingStates READ ratingStates NOTIFY changed)
    Q_PROPERTY(QVariantList ratingOpacities READ ratingOpacities NOTIFY changed)
    // Guru banner.
    Q_PROPERTY(bool guruActive READ guruActive NOTIFY changed)
    Q_PROPERTY(QString bannerLead READ bannerLead NOTIFY changed)
    Q_PROPERTY(QString bannerRest READ bannerRest NOTIFY changed)
    Q_PROPERTY(QString endButtonTitle READ endButtonTitle NOTIFY changed)
    // The two pieces as styled text, the first in bold.
    Q_PROPERTY(QString bannerRich READ bannerRich NOTIFY changed)
    Q_PROPERTY(double sectionOpacity READ sectionOpacity NOTIFY changed)
    // Header controls.
    Q_PROPERTY(bool clearAllEnabled READ clearAllEnabled NOTIFY changed)
    Q_PROPERTY(KeyedListModel *chips READ chips CONSTANT)
    // Name search.
    Q_PROPERTY(QString search READ search NOTIFY changed)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY changed)
    Q_PROPERTY(QString searchHelp READ searchHelp NOTIFY changed)
    // Years section.
    Q_PROPERTY(bool yearsExpanded READ yearsExpanded NOTIFY yearsExpandedChanged)
    Q_PROPERTY(QString yearsHelp READ yearsHelp NOTIFY yearsExpandedChanged)
    Q_PROPERTY(QString yearSummary READ yearSummary NOTIFY changed)
    Q_PROPERTY(bool yearSummaryActive READ yearSummaryActive NOTIFY changed)
    Q_PROPERTY(QVariantMap releasedBox READ releasedBox NOTIFY changed)
    Q_PROPERTY(QVariantMap addedBox READ addedBox NOTIFY changed)
    Q_PROPERTY(bool includeNoYear READ includeNoYear NOTIFY changed)
    Q_PROPERTY(bool useOriginalYear READ useOriginalYear NOTIFY changed)
    Q_PROPERTY(QString includeNoYearLabel READ includeNoYearLabel NOTIFY changed)
    Q_PROPERTY(QString addedFooter READ addedFooter NOTIFY changed)

public:
    explicit FilterPanelModel(QObject *parent = nullptr);

    [[nodiscard]] QString ratingSource() const;
    [[nodiscard]] static QVariantList ratingSourceItems();
    [[nodiscard]] static QStringList ratingSourceHelps();
    [[nodiscard]] QColor ratingSourceTint() const;
    [[nodiscard]] QColor ratingSourceSelectedText() const;
    [[nodiscard]] static QStringList ratingTitles();
    [[nodiscard]] static QStringList ratingHelps();
    [[nodiscard]] QVariantList ratingStates() const;
    [[nodiscard]] QVariantList ratingOpacities() const;
    [[nodiscard]] bool guruActive() const;
    [[nodiscard]] QString bannerLead() const;
    [[nodiscard]] QString bannerRest() const;
    [[nodiscard]] QString endButtonTitle() const;
    [[nodiscard]] QString bannerRich() const;
    [[nodiscard]] double sectionOpacity() const { return guruActive() ? 0.45 : 1.0; }
    [[nodiscard]] bool clearAllEnabled() const;
    [[nodiscard]] KeyedListModel *chips() const { return m_chips; }
    [[nodiscard]] QString search() const;
    [[nodiscard]] bool searchActive() const { return !search().isEmpty(); }
    [[nodiscard]] QString searchHelp() const;
    [[nodiscard]] bool yearsExpanded() const;
    [[nodiscard]] QString yearsHelp() const;
    [[nodiscard]] QString yearSummary() const;
    [[nodiscard]] bool yearSummaryActive() const;
    [[nodiscard]] QVariantMap releasedBox() const;
    [[nodiscard]] QVariantMap addedBox() const;
    [[nodiscard]] bool includeNoYear() const;
    [[nodiscard]] bool useOriginalYear() const;
    [[nodiscard]] QString includeNoYearLabel() const;
    [[nodiscard]] QString addedFooter() const;

    // The opacity of a tri-state pill under the Guru dimming rule.
    [[nodiscard]] static double dimmedOpacity(bool guru, int pillState);
    // The chips of a selection, in their order (title, colour role, key).
    [[nodiscard]] QList<QVariantMap> chipRows() const;
    // Songs in a range of a year → count map; every song without a range.
    [[nodiscard]] static int songsInRange(const QMap<int, int> &counts, const std::optional<YearRange> &range);

    Q_INVOKABLE void chooseRatingSource(const QString &raw);
    // 0 unrated … 5 five stars, 6 favourite, 7 dislike.
    Q_INVOKABLE void cycleRating(int index);
    Q_INVOKABLE void clearChip(const QString &key);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void endGuru();
    Q_INVOKABLE void selectAllGenres();
    Q_INVOKABLE void unselectAllGenres();
    Q_INVOKABLE void invertGenres();
    // The search popover closed with this text: written only when it differs.
    Q_INVOKABLE void commitSearch(const QString &draft);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void toggleYearsExpanded();
    Q_INVOKABLE void setReleased(int lower, int upper);
    Q_INVOKABLE void setAdded(int lower, int upper);
    Q_INVOKABLE void pickReleased(int index);
    Q_INVOKABLE void pickAdded(int index);
    Q_INVOKABLE void setIncludeNoYear(bool on);
    Q_INVOKABLE void setUseOriginalYear(bool on);

signals:
    void changed();
    void yearsExpandedChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void modify(const std::function<void(FilterState &)> &change);
    [[nodiscard]] QVariantList releasedPicks() const;
    [[nodiscard]] QVariantList addedPicks() const;

    KeyedListModel *m_chips = nullptr;
};
