#pragma once

#include "appmodelview.h"
#include "featurecatalog.h"
#include "featureusagelog.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantList>

class FeatureUsage;

// The feature dashboard: every catalogue feature by group with its usage badge, the
// summary of how many are used, the filter kept in "dashboardShow", the counting switch,
// and each row's "Try it" and "Read more". Everything comes from the usage recorder's log;
// the dashboard stores nothing but its filter.
class FeatureDashboardModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool counting READ counting WRITE setCounting NOTIFY changed)
    Q_PROPERTY(QString show READ show WRITE setShow NOTIFY changed)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(int usedCount READ usedCount NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount CONSTANT)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent CONSTANT)

public:
    enum class Show { all, notTried, tried, notLately };

    explicit FeatureDashboardModel(QObject *parent = nullptr);

    [[nodiscard]] static QString toRaw(Show show);
    // A stored value that is none of the four reads as all.
    [[nodiscard]] static Show showFromRaw(const QString &raw);
    [[nodiscard]] static QColor groupColor(FeatureGroup group);
    [[nodiscard]] static QColor levelColor(UsageLevel level);
    [[nodiscard]] static QColor accent() { return QColor(48, 176, 199); }
    // The badge's tooltip: "Not used yet", or the days, the days of the last 30, the uses
    // and the last day in the locale's short date form.
    [[nodiscard]] static QString usageLine(const FeatureUsageLog &log, FeatureID feature, const QDateTime &now,
                                           const QTimeZone &zone);
    // "Open Help at " and the feature's heading, else its topic's title, else "this topic".
    [[nodiscard]] static QString readMoreTip(const Feature &feature);

    // The recorder read (the process's one unless a test hands in its own) and the moment
    // levels are worked out at (now unless a test fixes it).
    void setUsage(FeatureUsage *usage);
    void setNow(const QDateTime &now) { m_fixedNow = now; rebuild(); }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; rebuild(); }

    [[nodiscard]] bool counting() const;
    void setCounting(bool on);
    [[nodiscard]] QString show() const { return toRaw(m_show); }
    void setShow(const QString &raw);
    [[nodiscard]] static QVariantList filters();
    [[nodiscard]] int usedCount() const { return m_usedCount; }
    [[nodiscard]] static int totalCount() { return int(FeatureCatalog::all().size()); }
    [[nodiscard]] QVariantList bars() const { return m_bars; }
    [[nodiscard]] QVariantList cards() const { return m_cards; }
    [[nodiscard]] QString emptyMessage() const { return m_emptyMessage; }

    // The features listed now, in catalogue order (by their raw ids).
    [[nodiscard]] QStringList visibleFeatures() const;
    // One row as the view draws it (see rows of `cards`).
    [[nodiscard]] QVariantMap row(const QString &feature) const;

    Q_INVOKABLE bool tryIt(const QString &feature);
    // Asks the Help window to show the feature's topic at its heading.
    Q_INVOKABLE void readMore(const QString &feature);

signals:
    void changed();
    void readMoreRequested(const QString &topic, const QString &heading);

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] FeatureUsage &usage() const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QVariantMap rowFor(const Feature &feature, const FeatureUsageLog &log, const QDateTime &now) const;
    [[nodiscard]] bool isVisible(const Feature &feature, const FeatureUsageLog &log, const QDateTime &now) const;

    QPointer<FeatureUsage> m_usage;
    QMetaObject::Connection m_logConnection;
    QMetaObject::Connection m_enabledConnection;
    QDateTime m_fixedNow;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    Show m_show = Show::all;
    int m_usedCount = 0;
    QVariantList m_bars;
    QVariantList m_cards;
    QString m_emptyMessage;
};
