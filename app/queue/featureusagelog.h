#pragma once

#include "featureid.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// How often a feature has been used lately, as the dashboard's badge says it.
enum class UsageLevel { never, tried, nowAndThen, often, notLately };

[[nodiscard]] QString toRaw(UsageLevel level);
[[nodiscard]] std::optional<UsageLevel> usageLevelFromRaw(QStringView raw);

// One feature's counts.
struct FeatureUse
{
    QDateTime first;
    QDateTime last;
    qint64 total = 0;
    qint64 days = 0;
    QStringList recentDays; // day keys "yyyy-MM-dd" of the recent window, oldest first

    friend bool operator==(const FeatureUse &, const FeatureUse &) = default;
};

// Which features were used, how often and on which days. A plain value: it reads no clock
// and touches no file; callers pass the moment and the time zone whose calendar days count.
struct FeatureUsageLog
{
    // The recent window: the day in question and the 29 before it.
    static constexpr int windowDays = 30;
    // Used on at least this many days of the window: often.
    static constexpr int oftenDays = 4;
    // Used on at most this many days in all: only tried.
    static constexpr int triedDays = 2;

    // Feature key (a FeatureID raw value, or any key read from the file) -> counts.
    QMap<QString, FeatureUse> uses;

    friend bool operator==(const FeatureUsageLog &, const FeatureUsageLog &) = default;

    // Counts one use at `at`. The counts stop at the largest value rather than wrap.
    void record(FeatureID feature, const QDateTime &at, const QTimeZone &zone);
    [[nodiscard]] std::optional<FeatureUse> use(FeatureID feature) const;
    [[nodiscard]] UsageLevel level(FeatureID feature, const QDateTime &now, const QTimeZone &zone) const;
    // The FeatureID cases with an entry; other keys do not count.
    [[nodiscard]] int triedCount() const;

    [[nodiscard]] static QString dayKey(const QDateTime &date, const QTimeZone &zone);

    // The file's form: one compact line, keys sorted, dates ISO 8601 UTC in whole seconds.
    [[nodiscard]] QByteArray toJson() const;
    // Nothing when the text is not that form: not JSON, a key missing or of another type,
    // a date with a fraction of a second or without a zone.
    [[nodiscard]] static std::optional<FeatureUsageLog> fromJson(const QByteArray &bytes);

    // The file read as far as it goes: a use record that is not that form (a count that is
    // not a whole number, a date with a fraction …) is left out and counted, the others are
    // kept. `readable` is false when the text as a whole is not the form.
    struct Decoded;
    [[nodiscard]] static Decoded decode(const QByteArray &bytes);
};

struct FeatureUsageLog::Decoded
{
    bool readable = false;
    int skipped = 0;
    FeatureUsageLog log;
};
