#include "featuredashboardmodel.h"

#include "appmodel.h"
#include "clock.h"
#include "featuretryit.h"
#include "featureusage.h"
#include "helptopic.h"
#include "servicekeys.h"
#include "userdefaults.h"

#include <QLocale>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString showKey = u"dashboardShow"_s;

struct Filter
{
    FeatureDashboardModel::Show show;
    const char16_t *raw;
    const char16_t *label;
};

constexpr Filter filterTable[] = {
    {FeatureDashboardModel::Show::all, u"all", u"All"},
    {FeatureDashboardModel::Show::notTried, u"notTried", u"Not tried"},
    {FeatureDashboardModel::Show::tried, u"tried", u"Tried"},
    {FeatureDashboardModel::Show::notLately, u"notLately", u"Not lately"},
};

// Days of use among the last 30 (today and the 29 days before), as the levels count them.
int recentDayCount(const FeatureUse &use, const QDateTime &now, const QTimeZone &zone)
{
    const QString from = FeatureUsageLog::dayKey(now.addDays(-29), zone);
    return int(std::count_if(use.recentDays.cbegin(), use.recentDays.cend(),
                             [&](const QString &day) { return day >= from; }));
}

bool keyStored(FeatureNeed need)
{
    const ServiceKeys &keys = ServiceKeys::shared();
    return need == FeatureNeed::lastFM ? keys.lastFMKeyStored() : keys.claudeKeyStored();
}

} // namespace

FeatureDashboardModel::FeatureDashboardModel(QObject *parent)
    : AppModelView(parent), m_show(showFromRaw(QSettings().value(showKey).toString()))
{
    // The "Needs … key" badges follow the keys as they are saved and removed.
    connect(&ServiceKeys::shared(), &ServiceKeys::lastFMKeyStoredChanged, this, &FeatureDashboardModel::scheduleRefresh);
    connect(&ServiceKeys::shared(), &ServiceKeys::claudeKeyStoredChanged, this, &FeatureDashboardModel::scheduleRefresh);
    setUsage(nullptr);
}

QString FeatureDashboardModel::toRaw(Show show)
{
    for (const Filter &f : filterTable) {
        if (f.show == show)
            return QString::fromUtf16(f.raw);
    }
    return u"all"_s;
}

FeatureDashboardModel::Show FeatureDashboardModel::showFromRaw(const QString &raw)
{
    for (const Filter &f : filterTable) {
        if (raw == QStringView(f.raw))
            return f.show;
    }
    return Show::all;
}

QVariantList FeatureDashboardModel::filters()
{
    QVariantList list;
    for (const Filter &f : filterTable)
        list << QVariantMap{{u"value"_s, QString::fromUtf16(f.raw)}, {u"label"_s, QString::fromUtf16(f.label)}};
    return list;
}

QColor FeatureDashboardModel::groupColor(FeatureGroup group)
{
    switch (group) {
    case FeatureGroup::playQueue:
        return {94, 92, 230};
    case FeatureGroup::rateTag:
        return {255, 179, 64};
    case FeatureGroup::discover:
        return {191, 90, 242};
    case FeatureGroup::library:
        return {48, 209, 88};
    case FeatureGroup::windowTools:
        return {255, 159, 10};
    }
    return {};
}

QColor FeatureDashboardModel::levelColor(UsageLevel level)
{
    switch (level) {
    case UsageLevel::never:
        return {142, 142, 150};
    case UsageLevel::tried:
        return {10, 132, 255};
    case UsageLevel::nowAndThen:
        return {43, 181, 168};
    case UsageLevel::often:
        return {48, 209, 88};
    case UsageLevel::notLately:
        return {255, 179, 64};
    }
    return {};
}

QString FeatureDashboardModel::usageLine(const FeatureUsageLog &log, FeatureID feature, const QDateTime &now,
                                         const QTimeZone &zone)
{
    const auto use = log.use(feature);
    if (!use)
        return u"Not used yet"_s;
    const QLocale locale;
    const QString days = use->days == 1 ? u"1 day"_s : locale.toString(use->days) + u" days"_s;
    return u"Used on "_s + days + u" ("_s + locale.toString(recentDayCount(*use, now, zone))
        + u" in the last 30) \u00B7 "_s + locale.toString(use->total) + u"\u00D7 in all \u00B7 last: "_s
        + locale.toString(use->last.toTimeZone(zone).date(), QLocale::ShortFormat);
}

QString FeatureDashboardModel::readMoreTip(const Feature &feature)
{
    if (feature.helpHeading)
        return u"Open Help at "_s + *feature.helpHeading;
    if (const auto topic = HelpTopic::find(feature.helpTopic))
        return u"Open Help at "_s + topic->title;
    return u"Open Help at this topic"_s;
}

FeatureUsage &FeatureDashboardModel::usage() const
{
    return m_usage ? *m_usage : FeatureUsage::shared();
}

void FeatureDashboardModel::setUsage(FeatureUsage *usage)
{
    disconnect(m_logConnection);
    disconnect(m_enabledConnection);
    m_usage = usage ? usage : &FeatureUsage::shared();
    m_logConnection = connect(m_usage, &FeatureUsage::logChanged, this, &FeatureDashboardModel::scheduleRefresh);
    m_enabledConnection = connect(m_usage, &FeatureUsage::enabledChanged, this, &FeatureDashboardModel::rebuild);
    rebuild();
}

QDateTime FeatureDashboardModel::now() const
{
    if (m_fixedNow.isValid())
        return m_fixedNow;
    if (m_model && m_model->clock())
        return m_model->clock()->now();
    return QDateTime::currentDateTime();
}

bool FeatureDashboardModel::counting() const { return usage().enabled(); }

void FeatureDashboardModel::setCounting(bool on) { usage().setEnabled(on); }

void FeatureDashboardModel::setShow(const QString &raw)
{
    const Show show = showFromRaw(raw);
    UserDefaults::set(QSettings(), showKey, toRaw(show));
    if (show == m_show)
        return;
    m_show = show;
    rebuild();
}

bool FeatureDashboardModel::isVisible(const Feature &feature, const FeatureUsageLog &log, const QDateTime &now) const
{
    if (!counting() || m_show == Show::all)
        return true;
    const UsageLevel level = log.level(feature.id, now, m_zone);
    switch (m_show) {
    case Show::all:
        return true;
    case Show::notTried:
        return level == UsageLevel::never;
    case Show::tried:
        return level == UsageLevel::tried;
    case Show::notLately:
        return level == UsageLevel::notLately;
    }
    return true;
}

QVariantMap FeatureDashboardModel::rowFor(const Feature &feature, const FeatureUsageLog &log, const QDateTime &now) const
{
    QVariantMap row{{u"id"_s, ::toRaw(feature.id)},
                    {u"name"_s, feature.name},
                    {u"pitch"_s, feature.pitch},
                    {u"icon"_s, feature.icon},
                    {u"color"_s, groupColor(feature.group)},
                    {u"hasTryIt"_s, FeatureTryIt::hasButton(feature.id)},
                    {u"readMoreTip"_s, readMoreTip(feature)}};
    const auto reason = FeatureTryIt::unavailableReason(feature.id);
    row.insert(u"tryEnabled"_s, !reason.has_value());
    row.insert(u"tryTip"_s, reason.value_or(FeatureTryIt::tooltip(feature.id)));
    const UsageLevel level = log.level(feature.id, now, m_zone);
    if (level == UsageLevel::never && feature.need && !keyStored(*feature.need)) {
        row.insert(u"badgeText"_s, QString(u"Needs "_s + ::toRaw(*feature.need)));
        row.insert(u"badgeIcon"_s, u"key.fill"_s);
        row.insert(u"badgeColor"_s, QColor(255, 179, 64));
        row.insert(u"badgeOutlined"_s, true);
        row.insert(u"badgeTip"_s, u"Add the key in Settings \u203A Accounts, or click Try it."_s);
    } else {
        row.insert(u"badgeText"_s, ::toRaw(level));
        row.insert(u"badgeIcon"_s, QString());
        row.insert(u"badgeColor"_s, levelColor(level));
        row.insert(u"badgeOutlined"_s, level == UsageLevel::never);
        row.insert(u"badgeTip"_s, usageLine(log, feature.id, now, m_zone));
    }
    return row;
}

void FeatureDashboardModel::rebuild()
{
    const FeatureUsageLog &log = usage().log();
    const QDateTime moment = now();
    m_usedCount = log.triedCount();
    m_bars.clear();
    m_cards.clear();
    for (int g = 0; g < featureGroupCount; ++g) {
        const auto group = FeatureGroup(g);
        const QList<Feature> features = FeatureCatalog::features(group);
        int used = 0;
        QVariantList rows;
        for (const Feature &feature : features) {
            if (log.use(feature.id))
                ++used;
            if (isVisible(feature, log, moment))
                rows << rowFor(feature, log, moment);
        }
        const int total = int(features.size());
        m_bars << QVariantMap{{u"title"_s, ::toRaw(group)},
                              {u"count"_s, QString(QString::number(used) + u'/' + QString::number(total))},
                              {u"fraction"_s, total > 0 ? double(used) / total : 0.0},
                              {u"color"_s, groupColor(group)}};
        if (!rows.isEmpty())
            m_cards << QVariantMap{{u"title"_s, ::toRaw(group)}, {u"color"_s, groupColor(group)}, {u"rows"_s, rows}};
    }
    m_emptyMessage.clear();
    if (counting() && m_cards.isEmpty()) {
        switch (m_show) {
        case Show::notTried:
            m_emptyMessage = u"You've tried every feature."_s;
            break;
        case Show::tried:
            m_emptyMessage = u"No features at Tried: each one is either new to you or used more than twice."_s;
            break;
        case Show::notLately:
            m_emptyMessage = u"Nothing here: every feature you've used, you've used lately."_s;
            break;
        case Show::all:
            break;
        }
    }
    emit changed();
}

QStringList FeatureDashboardModel::visibleFeatures() const
{
    QStringList ids;
    for (const QVariant &card : m_cards) {
        for (const QVariant &row : card.toMap().value(u"rows"_s).toList())
            ids << row.toMap().value(u"id"_s).toString();
    }
    return ids;
}

QVariantMap FeatureDashboardModel::row(const QString &feature) const
{
    const auto id = featureIDFromRaw(feature);
    const auto entry = id ? FeatureCatalog::feature(*id) : std::nullopt;
    return entry ? rowFor(*entry, usage().log(), now()) : QVariantMap();
}

bool FeatureDashboardModel::tryIt(const QString &feature)
{
    const auto id = featureIDFromRaw(feature);
    return id && m_model && FeatureTryIt::run(*id, *m_model);
}

void FeatureDashboardModel::readMore(const QString &feature)
{
    const auto id = featureIDFromRaw(feature);
    const auto entry = id ? FeatureCatalog::feature(*id) : std::nullopt;
    if (entry)
        emit readMoreRequested(entry->helpTopic, entry->helpHeading.value_or(QString()));
}

void FeatureDashboardModel::attach(AppModel &) {}
