#pragma once

#include "featureid.h"
#include "featureusagelog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <memory>

class Clock;

// The one recorder of feature uses: counts every use into the usage log while counting is
// on, and keeps the log in feature-usage.json in the app's data folder. A burst of uses is
// written once, 3 seconds after the last of them, off the main thread; quitting writes at
// once. Nothing about songs is counted and nothing leaves the machine. Main thread only.
class FeatureUsage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int triedCount READ triedCount NOTIFY logChanged)

public:
    // The process's recorder: reads the file and the preference on first use, writes at quit.
    [[nodiscard]] static FeatureUsage &shared();

    // A recorder of its own file and clock (tests); reads the file and the preference now.
    // Without a clock the system clock times the delayed save.
    FeatureUsage(QString path, Clock *clock, QObject *parent = nullptr);
    ~FeatureUsage() override;

    // <data>/Tavorin/feature-usage.json, beside the app's other state files.
    [[nodiscard]] static QString defaultPath();
    static constexpr qint64 saveDelayMs = 3000;

    // Counts one use now, when counting is on, and restarts the delay of the save.
    void record(FeatureID feature);
    // Forgets every count and deletes the file. A write already under way cannot bring the
    // file back, and no pending save runs.
    void reset();

    [[nodiscard]] const FeatureUsageLog &log() const { return m_log; }
    [[nodiscard]] int triedCount() const { return m_log.triedCount(); }
    // Uses counted in all (the log's total), 0 for a feature never used.
    [[nodiscard]] qint64 uses(FeatureID feature) const;
    [[nodiscard]] UsageLevel level(FeatureID feature) const;

    // The preference "trackFeatureUse": absent or not a Boolean counts as on.
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // Writes the log when it has entries: at once on this thread (`now`), else on the
    // writer's thread without waiting. Write failures are silent; the next save tries again.
    void save(bool now);
    [[nodiscard]] bool savePending() const { return m_pendingSave != 0; }
    // Waits for writes handed to the writer's thread (tests, quitting).
    void waitForWrites();

    // The file the recorder found unreadable (as a whole or in some entries) and kept
    // aside before anything could write over it; empty when none. When it could not be
    // kept aside, nothing is saved (saveBlocked) until the counts are reset.
    [[nodiscard]] const QString &keptAside() const { return m_keptAside; }
    [[nodiscard]] bool saveBlocked() const { return m_saveBlocked; }

    // The time zone whose calendar days count; the system's unless a test sets one.
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

signals:
    void logChanged();
    void enabledChanged();

private:
    struct Writer;

    void scheduleSave();
    void read();
    void keepAside(const FeatureUsageLog::Decoded &decoded);
    void setLog(const FeatureUsageLog &log);
    [[nodiscard]] Clock *clock() const;

    QString m_path;
    QPointer<Clock> m_clock;
    std::unique_ptr<Clock> m_ownClock;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    FeatureUsageLog m_log;
    bool m_enabled = true;
    quint64 m_pendingSave = 0; // the token of the save waiting out its delay; 0: none
    quint64 m_lastToken = 0;
    std::shared_ptr<Writer> m_writer;
    QString m_keptAside;
    bool m_saveBlocked = false;
};
