/*
 * Keeps the user's choices in settings.json and counts the library's songs per year. A setter
 * changes its member, tells m_engine where it is concerned, and calls scheduleSettingsSave, which
 * restarts a wait tracked by m_saveTask; when the wait runs out, saveSettingsNow collects the
 * members into a Settings and writes it. Reading goes the other way and accepts a file whole or
 * not at all. Original years come from markers in the songs' comments and pass through
 * yearForFilter both for the counts and for the engine, so the two agree.
 */
#include "appmodel.h"

#include "atomicwrite.h"
#include "clock.h"
#include "featurecatalog.h"
#include "featureusage.h"
#include "jsonfile.h"
#include "releasemarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStandardPaths>

// settings.json, the What-to-play selection, the play order and the shown names, the
// debounced save, and the year counts of the library.

namespace {

namespace Keys {
// Writing and reading share these names. Renaming one of the first four makes existing files
// unreadable as settings; renaming one of the last two silently loses its content.
constexpr QLatin1StringView shown("shown");
constexpr QLatin1StringView userTags("userTags");
constexpr QLatin1StringView filter("filter");
constexpr QLatin1StringView order("order");
constexpr QLatin1StringView sectionOverrides("sectionOverrides");
constexpr QLatin1StringView deletedSeeds("deletedSeeds");
} // namespace Keys

QJsonArray keysToJson(const QList<NameKey> &keys)
{
    QJsonArray array;
    for (const NameKey &key : keys)
        array.append(key.toJson());
    return array;
}

// One bad key rejects the whole list. An empty array is valid and gives an empty list, which is
// not the same as nullopt.
std::optional<QList<NameKey>> keysFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<NameKey> keys;
    for (const QJsonValue item : value.toArray()) {
        const std::optional<NameKey> key = NameKey::fromJson(item);
        if (!key)
            return std::nullopt;
        keys.append(*key);
    }
    return keys;
}

// Returns a reference so that setDataFolder can assign through it; the string is empty until then.
QString &dataFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QJsonObject AppModel::Settings::toJson() const
{
    QJsonArray tags;
    for (const TagDefinition &definition : userTags)
        tags.append(definition.toJson());
    QJsonObject overrides;
    // JSON object keys must be strings, so each NameKey is written by jsonKey() and read back by
    // fromJsonKey().
    for (auto it = sectionOverrides.cbegin(); it != sectionOverrides.cend(); ++it)
        overrides.insert(it.key().jsonKey(), it.value());
    return {
        {Keys::shown, keysToJson(shown)},
        {Keys::userTags, tags},
        {Keys::filter, filter.toJson()},
        {Keys::order, ::toRaw(order)},
        {Keys::sectionOverrides, overrides},
        {Keys::deletedSeeds, keysToJson(deletedSeeds)},
    };
}

// Strict on purpose of the caller's choice between settings and defaults: shown, userTags, filter
// and order must be present and well formed, and a single bad tag gives nullopt rather than a
// partial result.
std::optional<AppModel::Settings> AppModel::Settings::fromJson(const QJsonObject &object)
{
    Settings settings;
    const std::optional<QList<NameKey>> shown = keysFromJson(object.value(Keys::shown));
    const QJsonValue tags = object.value(Keys::userTags);
    const QJsonValue filter = object.value(Keys::filter);
    const std::optional<PlayOrder> order = playOrderFromRaw(object.value(Keys::order).toString());
    if (!shown || !tags.isArray() || !filter.isObject() || !object.value(Keys::order).isString() || !order)
        return std::nullopt;
    const std::optional<FilterState> state = FilterState::fromJson(filter.toObject());
    if (!state)
        return std::nullopt;
    settings.shown = *shown;
    settings.filter = *state;
    settings.order = *order;
    for (const QJsonValue tag : tags.toArray()) {
        const std::optional<TagDefinition> definition = TagDefinition::fromJson(tag);
        if (!definition)
            return std::nullopt;
        settings.userTags.append(*definition);
    }
    const QJsonValue overrides = object.value(Keys::sectionOverrides);
    // Undefined means the key is missing, which leaves the map empty. A key that is there with
    // another type, null included, rejects the file.
    if (!overrides.isUndefined()) {
        if (!overrides.isObject())
            return std::nullopt;
        const QJsonObject map = overrides.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            settings.sectionOverrides.insert(NameKey::fromJsonKey(it.key()), it.value().toString());
        }
    }
    const QJsonValue deleted = object.value(Keys::deletedSeeds);
    if (!deleted.isUndefined()) {
        const std::optional<QList<NameKey>> keys = keysFromJson(deleted);
        if (!keys)
            return std::nullopt;
        settings.deletedSeeds = *keys;
    }
    return settings;
}

QString AppModel::dataFolder()
{
    // An override comes first; setting an empty one brings back the standard location.
    if (!dataFolderOverride().isEmpty())
        return dataFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavorin");
}

void AppModel::setDataFolder(const QString &folder) { dataFolderOverride() = folder; }

QString AppModel::settingsPath() { return dataFolder() + QStringLiteral("/settings.json"); }

void AppModel::writeSettings(const Settings &settings)
{
    JsonFile::write(settingsPath(), QJsonDocument(settings.toJson()));
}

namespace {
std::optional<AppModel::Settings> settingsFrom(const QByteArray &bytes)
{
    // Bytes that are not JSON give a null document, which fails isObject() just as an array does.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    return AppModel::Settings::fromJson(document.object());
}
} // namespace

// Only reads: a missing, an unreadable and a malformed file all give nullopt, and nothing is moved
// or reported. readSettingsForLoad tells these cases apart.
std::optional<AppModel::Settings> AppModel::readSettings()
{
    const auto bytes = AtomicWrite::read(settingsPath());
    return bytes ? settingsFrom(*bytes) : std::nullopt;
}

std::optional<AppModel::Settings> AppModel::readSettingsForLoad()
{
    const QString path = settingsPath();
    const auto bytes = AtomicWrite::read(path);
    // No file yet is the normal first start, so it passes without a warning.
    if (!bytes && bytes.error().code == ENOENT)
        return std::nullopt;
    if (bytes) {
        if (std::optional<Settings> settings = settingsFrom(*bytes))
            return settings;
    }
    // What was found: a file that holds no settings, or one that could not be read (a pipe
    // or a folder under the name, a file the user may not read).
    const QString found = bytes ? QStringLiteral("it does not hold settings")
                                : QStringLiteral("it could not be read: ") + bytes.error().text;
    // The next save would replace what the user taught the palette: keep the file aside.
    const QString stamp = now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString aside = dataFolder() + QStringLiteral("/settings-unreadable-") + stamp + QStringLiteral(".json");
    // QFile's rename and copy do not overwrite, so a free name is needed. If the stamped name is
    // taken, the next ones tried end in -2, then -3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = dataFolder() + QStringLiteral("/settings-unreadable-%1-%2.json").arg(stamp).arg(n);
    // Only a plain file is copied: a copy would wait on a pipe as a read would.
    const bool kept = QFile::rename(path, aside) || (QFileInfo(path).isFile() && QFile::copy(path, aside));
    // After a rename the path is free for the next save; after a copy the old file stays there
    // until that save replaces it.
    if (kept) {
        qCWarning(appLog, "settings.json was not used (%s); kept it as %s", qUtf8Printable(found),
                  qUtf8Printable(aside));
        setStatus(AppStatus::make(AppStatus::Kind::warning, QStringLiteral("Settings couldn't be read"),
                                  QStringLiteral("Started from the defaults. The old file is kept as ")
                                      + QFileInfo(aside).fileName() + QStringLiteral(".")));
    } else {
        qCWarning(appLog, "settings.json was not used (%s), nor kept aside", qUtf8Printable(found));
        setStatus(AppStatus::make(AppStatus::Kind::warning, QStringLiteral("Settings couldn't be read"),
                                  QStringLiteral("Started from the defaults.")));
    }
    return std::nullopt;
}

void AppModel::scheduleSettingsSave()
{
    // Setters called during a load end up here too and must not start a save.
    if (m_isLoading)
        return;
    // Each change starts the wait afresh: with sleep(500), changes at 0, 300 and 600 lead to a
    // single write at 1100.
    cancel(m_saveTask);
    m_saveTask = std::make_shared<TimedTask>();
    settingsSaveBody(m_saveTask);
}

// The coroutine holds its own handle, so it can still read its cancelled flag after m_saveTask has
// moved on to a newer wait.
QCoro::Task<> AppModel::settingsSaveBody(TaskHandle task)
{
    QPointer<AppModel> self(this);
    co_await m_clock->sleep(500);
    if (task->cancelled || !self)
        co_return;
    // Cleared so that flushSettingsSave no longer sees a change waiting.
    if (m_saveTask == task)
        m_saveTask.reset();
    saveSettingsNow();
}

void AppModel::flushSettingsSave()
{
    // A change still waiting out its delay is written now: quitting does not wait for it.
    if (!m_saveTask || m_saveTask->cancelled)
        return;
    // Cancelled before the write, or the sleeping coroutine would wake and save a second time.
    cancel(m_saveTask);
    m_saveTask.reset();
    saveSettingsNow();
}

void AppModel::saveSettingsNow()
{
    Settings settings;
    settings.shown = m_shown;
    for (const TagDefinition &definition : std::as_const(m_tagDefinitions)) {
        // Only the user's own tags go to the file; the other definitions are left out.
        if (definition.isUserDefined)
            settings.userTags.append(definition);
    }
    settings.filter = m_filter;
    settings.order = m_order;
    settings.sectionOverrides = m_sectionOverrides;
    settings.deletedSeeds = QList<NameKey>(m_deletedSeeds.cbegin(), m_deletedSeeds.cend());
    // Sorted so that the same set of seeds gives the same array in the file, whatever order the
    // container yields.
    std::sort(settings.deletedSeeds.begin(), settings.deletedSeeds.end());
    try {
        writeSettings(settings);
    } catch (const Error &error) {
        // A failed save is logged and goes no further; the members keep their values, so the next
        // save writes them again.
        qCCritical(appLog, "Settings not saved: %s", qUtf8Printable(error.description()));
    }
}

// ---- The selection, the order and the shown names.

void AppModel::setFilter(const FilterState &filter)
{
    // Copied before the change, because filterChanged compares the old filter with the new one.
    const FilterState previous = m_filter;
    assign(m_filter, filter, &AppModel::filterValueChanged);
    filterChanged(previous);
}

void AppModel::modifyFilter(const std::function<void(FilterState &)> &change)
{
    const FilterState previous = m_filter;
    change(m_filter);
    // The signal depends on a real difference, but filterChanged runs either way, so an idle
    // change still reaches the engine and schedules a save.
    if (m_filter != previous)
        emit filterValueChanged();
    filterChanged(previous);
}

void AppModel::setOrder(PlayOrder order)
{
    assign(m_order, order, &AppModel::orderChanged);
    m_engine->setOrder(order);
    scheduleSettingsSave();
}

void AppModel::setShown(const QList<NameKey> &shown)
{
    if (assign(m_shown, shown, &AppModel::shownChanged))
        emit visibleNamesChanged();
    scheduleSettingsSave();
}

void AppModel::filterChanged(const FilterState &from)
{
    m_engine->setFilter(m_filter);
    scheduleSettingsSave();
    // Of the whole filter, the year counts depend on this one switch, so other changes spare the
    // pass over the library.
    if (from.useOriginalYear != m_filter.useOriginalYear)
        recountYears();
    // A filter set while loading is not recorded as the user's use of a feature.
    if (m_isLoading)
        return;
    for (const FeatureID feature : FeatureCatalog::featuresUsed(from, m_filter))
        FeatureUsage::shared().record(feature);
}

// ---- Year counts.

void AppModel::recountYears()
{
    // An unset switch counts as off. The map then stays empty, which also saves scanning the
    // comments.
    const FilterEngine::OriginalYears original =
        m_filter.useOriginalYear.value_or(false) ? originalYears() : FilterEngine::OriginalYears();
    CountMap released;
    CountMap added;
    int noYear = 0;
    for (const IndexedTrack &song : m_tracks.entries()) {
        // The year as the selection reads it, so that a song counted in a column plays
        // for a pick of that column. The entry's digest holds it for the song's own year;
        // without original years the song's record is not read at all.
        const IndexedTrack::Digest &digest = song.digest();
        // The original year wins over the song's own: with a marker of 1974 and a digest year of
        // 2011, the song counts under 1974, or under 2011 when the switch is off.
        std::optional<int> year;
        if (!original.isEmpty()) {
            const auto originalYear = original.constFind(song.id());
            if (originalYear != original.constEnd())
                year = IndexedTrack::yearForFilter(*originalYear);
        }
        if (!year && digest.hasYear) // a marker that holds no real year is passed over, as the selection does
            year = digest.year;
        // Each song lands in exactly one place, a year or noYear, so together they add up to the
        // library's size.
        if (year)
            ++released[*year];
        else
            ++noYear;
        // A song without a year added is simply not counted here; noYear concerns release years
        // alone.
        if (const std::optional<int> yearAdded = song.yearAdded())
            ++added[*yearAdded];
    }
    setReleasedCounts(released);
    setAddedCounts(added);
    setNoYearCount(noYear);
    const int thisYear = now().toLocalTime().date().year();
    // The range starts at 1950 even if older songs were counted, and reaches past the current year
    // when a song's year does: with this year 2025 and a last key of 2027 it ends at 2027.
    setReleasedBounds({1950, released.isEmpty() ? thisYear : std::max(thisYear, released.lastKey())});
    // Here the start follows the earliest year found. firstKey() and lastKey() need a map with
    // entries, hence the check for an empty one.
    setAddedBounds({added.isEmpty() ? 2007 : added.firstKey(), added.isEmpty() ? thisYear : std::max(thisYear, added.lastKey())});
}

// ---- The original-year map.

FilterEngine::OriginalYears AppModel::originalYears() const
{
    FilterEngine::OriginalYears years;
    static const QString marker = QStringLiteral("[rel:");
    for (const Track &track : m_tracks) {
        // A cheap test that spares most parsing work; a comment with the marker but no year that
        // ReleaseMarker can read leaves the song out of the map.
        if (!track.comment.contains(marker))
            continue;
        if (const std::optional<int> year = ReleaseMarker::year(track.comment))
            years.insert(track.id, *year);
    }
    return years;
}

void AppModel::handOriginalYearsToEngine()
{
    // The engine filters by these years as the year filter reads them.
    FilterEngine::OriginalYears years;
    // Taken whether or not the filter uses original years, so the engine has them ready when it
    // does.
    const FilterEngine::OriginalYears markers = originalYears();
    for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
        if (const std::optional<int> year = IndexedTrack::yearForFilter(it.value()))
            years.insert(it.key(), *year);
    }
    // Recomputing the matches is skipped when the years are the same as before.
    if (years == m_engine->originalYears())
        return;
    // The years must be set before the matches are recomputed, or the result would rest on the old
    // ones.
    m_engine->setOriginalYears(years);
    m_engine->recomputeMatches();
}
