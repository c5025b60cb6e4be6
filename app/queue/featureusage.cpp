#include "featureusage.h"

#include "atomicwrite.h"
#include "clock.h"
#include "jsonfile.h"
#include "queuesession.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcFeatureUsage, "com.velstrad.Tavorin.FeatureUsage")

const QString trackKey = QStringLiteral("trackFeatureUse");

// An opt-out preference: on unless it holds false. The settings file hands a stored
// Boolean back as its text, so that counts as well.
bool isOn(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    return !(stored.typeId() == QMetaType::QString && stored.toString() == u"false");
}

} // namespace

// The one thread that touches the file, so writes and the reset's delete happen in the
// order they were asked for. A reset moves the generation on: a write handed over before it
// that has not started yet is dropped, and one already running ends before the delete.
struct FeatureUsage::Writer
{
    QThreadPool pool;
    std::atomic<quint64> generation{0};

    Writer()
    {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }
    ~Writer() { pool.waitForDone(); }
};

namespace {

void writeQuietly(const QString &path, const QByteArray &bytes)
{
    try {
        JsonFile::writeBytes(path, bytes);
    } catch (const std::exception &) { // silent: the counts stay in memory for the next save
    }
}

// Waits out the delay of a save, then saves unless another save or a reset came since.
QCoro::Task<> saveLater(QPointer<FeatureUsage> usage, QPointer<Clock> clock, quint64 token,
                        const quint64 *pending)
{
    if (!clock)
        co_return;
    co_await clock->sleep(FeatureUsage::saveDelayMs);
    if (usage && *pending == token)
        usage->save(false);
}

} // namespace

FeatureUsage &FeatureUsage::shared()
{
    static FeatureUsage *usage = [] {
        auto *made = new FeatureUsage(defaultPath(), nullptr);
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] { made->save(true); });
        return made;
    }();
    return *usage;
}

FeatureUsage::FeatureUsage(QString path, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_clock(clock)
    , m_writer(std::make_shared<Writer>())
{
    if (!clock)
        m_ownClock = std::make_unique<SystemClock>();
    m_enabled = isOn(userDefaults().value(trackKey));
    read();
}

void FeatureUsage::read()
{
    const auto bytes = AtomicWrite::read(m_path);
    if (!bytes && bytes.error().code == ENOENT)
        return;
    if (!bytes) {
        // What it holds is unknown: never write over it.
        m_saveBlocked = true;
        qCWarning(lcFeatureUsage, "feature-usage.json exists but cannot be read (%s); it will not be written over",
                  qUtf8Printable(bytes.error().text));
        return;
    }
    const FeatureUsageLog::Decoded decoded = FeatureUsageLog::decode(*bytes);
    m_log = decoded.log;
    if (!decoded.readable || decoded.skipped > 0)
        keepAside(decoded);
}

void FeatureUsage::keepAside(const FeatureUsageLog::Decoded &decoded)
{
    // The next save would replace every earlier count: the file as it was goes beside it.
    const QFileInfo info(m_path);
    const QString stamp = clock()->now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString aside = info.absolutePath() + QStringLiteral("/feature-usage-unreadable-") + stamp + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = info.absolutePath() + QStringLiteral("/feature-usage-unreadable-%1-%2.json").arg(stamp).arg(n);
    const QString what = decoded.readable
        ? QStringLiteral("%1 of its entries could not be read and are left out").arg(decoded.skipped)
        : QStringLiteral("it could not be read");
    if (QFile::copy(m_path, aside)) {
        m_keptAside = aside;
        qCWarning(lcFeatureUsage, "feature-usage.json: %s; kept the file as %s", qUtf8Printable(what),
                  qUtf8Printable(info.dir().relativeFilePath(aside)));
        return;
    }
    m_saveBlocked = true;
    qCWarning(lcFeatureUsage, "feature-usage.json: %s, and it could not be kept aside; it will not be written over",
              qUtf8Printable(what));
}

FeatureUsage::~FeatureUsage() = default;

QString FeatureUsage::defaultPath() { return QueueSession::folder() + QStringLiteral("/feature-usage.json"); }

Clock *FeatureUsage::clock() const { return m_clock ? m_clock.data() : m_ownClock.get(); }

void FeatureUsage::record(FeatureID feature)
{
    if (!m_enabled)
        return;
    FeatureUsageLog changed = m_log;
    changed.record(feature, clock()->now(), m_zone);
    setLog(changed);
    scheduleSave();
}

void FeatureUsage::reset()
{
    // The user forgets every count, the unreadable file's too.
    m_saveBlocked = false;
    m_pendingSave = 0;
    setLog({});
    m_writer->generation.fetch_add(1);
    m_writer->pool.start([path = m_path] { JsonFile::remove(path); });
}

qint64 FeatureUsage::uses(FeatureID feature) const
{
    const std::optional<FeatureUse> use = m_log.use(feature);
    return use ? use->total : 0;
}

UsageLevel FeatureUsage::level(FeatureID feature) const { return m_log.level(feature, clock()->now(), m_zone); }

void FeatureUsage::setEnabled(bool on)
{
    QSettings defaults = userDefaults();
    UserDefaults::set(defaults, trackKey, on);
    if (m_enabled == on)
        return;
    m_enabled = on;
    emit enabledChanged();
}

void FeatureUsage::scheduleSave()
{
    m_pendingSave = ++m_lastToken;
    saveLater(this, clock(), m_pendingSave, &m_pendingSave);
}

void FeatureUsage::save(bool now)
{
    m_pendingSave = 0;
    if (m_log.uses.isEmpty() || m_saveBlocked)
        return;
    const QByteArray bytes = m_log.toJson();
    if (now) {
        waitForWrites();
        writeQuietly(m_path, bytes);
        return;
    }
    const quint64 generation = m_writer->generation.load();
    m_writer->pool.start([writer = m_writer, path = m_path, bytes, generation] {
        if (writer->generation.load() == generation)
            writeQuietly(path, bytes);
    });
}

void FeatureUsage::waitForWrites() { m_writer->pool.waitForDone(); }

void FeatureUsage::setLog(const FeatureUsageLog &log)
{
    if (m_log == log)
        return;
    m_log = log;
    emit logChanged();
}
