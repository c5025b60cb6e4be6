#include "vibestore.h"

#include "clock.h"
#include "isodate.h"
#include "jsonfile.h"
#include "webreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <ranges>

namespace {
Q_LOGGING_CATEGORY(lcVibeStore, "com.velstrad.Tavorin.vibes")
}

namespace {

// The decisions not yet written into the store file, one compact JSON object a line,
// appended the moment they are made: the file itself is written a little later, in one
// go for a burst. Each line goes to the system in one unbuffered write, so a crash of
// the app any time after it loses nothing (a crash of the whole system may). Lines are
// replayed in order at the next load; a decision is the suggestion's final state, so a
// line replayed over a file that already holds it changes nothing. A write of the file
// holds every line appended before it was handed over, and once it is on disk those
// lines are dropped. Appends come from the main thread, drops from the writer's thread.
class Journal
{
public:
    // A position in the journal counts the bytes appended since the store began, so that
    // a write keeps its meaning when earlier lines are dropped meanwhile.
    [[nodiscard]] qint64 end()
    {
        const QMutexLocker lock(&m_mutex);
        return m_dropped + m_lines.size();
    }

    void setPath(const QString &path)
    {
        const QMutexLocker lock(&m_mutex);
        forget();
        m_path = path;
    }

    // The whole lines of the file, which are then held as its content. A last line cut
    // short (the app killed while appending it) is cut off the file, so that the next
    // line starts on a line of its own.
    [[nodiscard]] QByteArray read()
    {
        const QMutexLocker lock(&m_mutex);
        forget();
        QFile in(m_path);
        if (m_path.isEmpty() || !in.open(QIODevice::ReadOnly))
            return {};
        QByteArray all = in.readAll();
        in.close();
        const qsizetype whole = all.lastIndexOf('\n') + 1;
        if (whole < all.size()) {
            qCWarning(lcVibeStore, "the last decision in %s was cut short by a crash and is passed over",
                      VibeStore::journalName);
            all.truncate(whole);
            if (!QFile::resize(m_path, whole))
                qCWarning(lcVibeStore, "%s could not be trimmed", VibeStore::journalName);
        }
        m_lines = all;
        return all;
    }

    // Appends one line; false (and logged) when it could not be written.
    bool append(const QByteArray &line)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_path.isEmpty())
            return false;
        if (!m_file.isOpen()) {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            m_file.setFileName(m_path);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
                qCWarning(lcVibeStore, "%s could not be opened: %s", VibeStore::journalName,
                          qUtf8Printable(m_file.errorString()));
                return false;
            }
        }
        if (m_file.write(line) != line.size()) {
            qCWarning(lcVibeStore, "%s could not be written: %s", VibeStore::journalName,
                      qUtf8Printable(m_file.errorString()));
            // No part of a line stays to run into the next one.
            m_file.close();
            QFile::resize(m_path, m_lines.size());
            return false;
        }
        m_lines += line;
        return true;
    }

    // Drops the lines before `upTo`, which a write now on disk holds; the lines after it
    // stay. A failure keeps them all: replayed, they change nothing.
    void drop(qint64 upTo)
    {
        const QMutexLocker lock(&m_mutex);
        const qint64 count = upTo - m_dropped;
        if (count <= 0 || m_path.isEmpty())
            return;
        const QByteArray rest = m_lines.mid(count);
        m_file.close();
        if (rest.isEmpty()) {
            if (QFile::exists(m_path) && !QFile::remove(m_path)) {
                qCWarning(lcVibeStore, "%s could not be emptied", VibeStore::journalName);
                return;
            }
        } else {
            try {
                JsonFile::writeBytes(m_path, rest);
            } catch (const JsonFile::WriteError &error) {
                qCWarning(lcVibeStore, "%s", qUtf8Printable(error.description()));
                return;
            }
        }
        m_lines = rest;
        m_dropped = upTo;
    }

private:
    // Lets go of the lines held: positions handed out before count as dropped.
    void forget()
    {
        m_file.close();
        m_dropped += m_lines.size();
        m_lines.clear();
    }

    QMutex m_mutex;
    QString m_path;
    QFile m_file;       // open for appending once a line was added
    QByteArray m_lines; // the file's content
    qint64 m_dropped = 0;
};

QByteArray journalLine(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &at)
{
    const QJsonObject line{{QStringLiteral("vibe"), vibe},
                           {QStringLiteral("song"), songID},
                           {QStringLiteral("status"), toRaw(status)},
                           {QStringLiteral("at"), IsoDate::toText(at)}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

struct VibeStore::Writer
{
    Journal journal;
    QThreadPool pool;
    // Song ID -> its part of the file as written last.
    QHash<QString, QByteArray> songBytes;

    Writer()
    {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }

    // The store's JSON with the songs object spliced in from the kept parts: with
    // thousands of songs in the store, serialising every song again for each save would
    // cost far more than the change.
    QByteArray fileBytes(const VibeLookupStore &data)
    {
        VibeLookupStore rest = data;
        rest.songs.clear();
        QByteArray bytes = rest.toJson();
        const QByteArray emptySongs = QByteArrayLiteral("\"songs\":{}");
        const qsizetype at = bytes.indexOf(emptySongs);
        if (at < 0)
            return data.toJson();
        QByteArray songs = QByteArrayLiteral("\"songs\":{");
        bool first = true;
        for (auto song = data.songs.constBegin(); song != data.songs.constEnd(); ++song) {
            auto kept = songBytes.find(song.key());
            if (kept == songBytes.end()) {
                const QByteArray key = QJsonDocument(QJsonArray{song.key()}).toJson(QJsonDocument::Compact);
                kept = songBytes.insert(song.key(), key.mid(1, key.size() - 2) + ':'
                                                        + QJsonDocument(song->toJson()).toJson(QJsonDocument::Compact));
            }
            if (!first)
                songs += ',';
            first = false;
            songs += *kept;
        }
        songs += '}';
        bytes.replace(at, emptySongs.size(), songs);
        return bytes;
    }

    // The songs' parts that changed since the last write are made again; once the file is
    // on disk, the journal's lines up to `journalEnd` are dropped. Failures are logged, not
    // reported: the journal keeps the decisions.
    void write(const QString &path, const VibeLookupStore &data, const QSet<QString> &changed, bool allChanged,
               qint64 journalEnd)
    {
        if (allChanged)
            songBytes.clear();
        for (const QString &id : changed)
            songBytes.remove(id);
        try {
            JsonFile::writeBytes(path, fileBytes(data));
        } catch (const JsonFile::WriteError &error) {
            qCWarning(lcVibeStore, "%s", qUtf8Printable(error.description()));
            return;
        }
        journal.drop(journalEnd);
    }
};

// ---- Errors.

VibeStore::LookupError VibeStore::LookupError::capReached(double spent, double cap)
{
    LookupError error(Kind::capReached);
    error.m_spent = spent;
    error.m_cap = cap;
    return error;
}

VibeStore::LookupError VibeStore::LookupError::call(ClaudeAPI::CallError callError)
{
    LookupError error(Kind::call);
    error.m_call = std::move(callError);
    return error;
}

QString VibeStore::LookupError::description() const
{
    switch (m_kind) {
    case Kind::capReached:
        return QString::asprintf("Monthly cap reached ($%.2f of $%.2f). Raise it in Settings \u203A Vibe Lookup.",
                                 m_spent, m_cap);
    case Kind::call: return m_call ? m_call->description() : QString();
    case Kind::refusal: return QStringLiteral("Claude declined to answer for this song.");
    case Kind::truncated: return QStringLiteral("Claude's answer was cut off.");
    case Kind::badAnswer: return QStringLiteral("Claude's answer couldn't be read.");
    }
    return {};
}

bool VibeStore::LookupError::stopsLookups() const
{
    if (m_kind == Kind::capReached)
        return true;
    if (m_kind != Kind::call || !m_call)
        return false;
    using CallKind = ClaudeAPI::CallError::Kind;
    const CallKind kind = m_call->kind();
    return kind == CallKind::noKey || kind == CallKind::invalidKey || kind == CallKind::outOfCredit;
}

// ---- The store and its file.

VibeStore::VibeStore(Clock *clock, ClaudeAPI *api, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_api(api)
    , m_data(VibeLookupStore::make(now()))
    , m_writer(std::make_unique<Writer>())
{
}

VibeStore::~VibeStore()
{
    flushSave();
    waitForWrites();
}

QDateTime VibeStore::now() const { return m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc(); }

void VibeStore::setFilePath(const QString &path)
{
    waitForWrites();
    m_filePath = path;
    m_writer->journal.setPath(journalPath());
}

QString VibeStore::journalPath() const
{
    if (m_filePath.isEmpty())
        return {};
    return QFileInfo(m_filePath).absolutePath() + QLatin1Char('/') + QLatin1String(journalName);
}

void VibeStore::setData(const VibeLookupStore &data)
{
    if (m_data == data)
        return;
    m_data = data;
    m_allSongsChanged = true;
    emit dataChanged();
}

void VibeStore::rollMonth()
{
    const QString key = VibeMonth::key(now());
    if (key == m_data.month.month)
        return;
    m_data.rollMonth(now());
    emit dataChanged();
}

void VibeStore::load()
{
    waitForWrites();
    if (m_filePath.isEmpty())
        return;
    if (!QFileInfo::exists(m_filePath)) {
        // Decisions are made only on suggestions a saved file holds: lines without a
        // file have nothing to apply to (and go with the first save).
        (void)m_writer->journal.read();
        return;
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // What it holds is unknown: never write over it (nor drop the journal).
        qCWarning(lcVibeStore, "vibe-suggestions.json exists but cannot be read; it will not be written over");
        m_saveBlocked = true;
        (void)m_writer->journal.read();
        return;
    }
    const std::optional<VibeLookupStore> read = VibeLookupStore::fromJson(file.readAll());
    file.close();
    if (!read) {
        keepAside();
        (void)m_writer->journal.read();
        return;
    }
    m_saveBlocked = false;
    setData(*read);
    rollMonth();
    if (replayJournal(m_writer->journal.read())) {
        emit dataChanged();
        save();
    } else {
        // The file holds every line already.
        m_writer->journal.drop(m_writer->journal.end());
    }
}

bool VibeStore::replayJournal(const QByteArray &lines)
{
    bool changed = false;
    for (const QByteArrayView line : QByteArrayView(lines) | std::views::split('\n')) {
        if (line.empty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(line.data(), line.size())).object();
        const QString vibe = o.value(QStringLiteral("vibe")).toString();
        const QString songID = o.value(QStringLiteral("song")).toString();
        const std::optional<SuggestionStatus> status = suggestionStatusFromRaw(o.value(QStringLiteral("status")).toString());
        const std::optional<QDateTime> at = IsoDate::fromJson(o.value(QStringLiteral("at")));
        if (vibe.isEmpty() || songID.isEmpty() || !status || !at) {
            qCWarning(lcVibeStore, "a line of %s is not a decision; passed over", journalName);
            continue;
        }
        const auto song = m_data.songs.constFind(songID);
        if (song == m_data.songs.constEnd())
            continue;
        const VibeSongRecord before = *song;
        if (m_data.setStatus(vibe, songID, *status, *at) && !(m_data.songs.value(songID) == before)) {
            m_changedSongs.insert(songID);
            changed = true;
        }
    }
    return changed;
}

void VibeStore::keepAside()
{
    // The file holds the month's spend and every decision: a new save must not replace it.
    const QFileInfo info(m_filePath);
    const QString stamp = now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString aside;
    for (int n = 1; aside.isEmpty() || QFileInfo::exists(aside); ++n) {
        aside = info.absolutePath() + QStringLiteral("/vibe-suggestions-unreadable-") + stamp
            + (n > 1 ? QStringLiteral("-") + QString::number(n) : QString()) + QStringLiteral(".json");
    }
    if (QFile::rename(m_filePath, aside)) {
        m_keptAside = aside;
        // The decisions not yet in the file belong with it.
        const QString journal = journalPath();
        if (QFile::exists(journal))
            QFile::rename(journal, aside.chopped(5) + QStringLiteral(".journal"));
        qCWarning(lcVibeStore, "vibe-suggestions.json could not be read; kept it as %s",
                  qUtf8Printable(info.dir().relativeFilePath(aside)));
        return;
    }
    m_saveBlocked = true;
    qCWarning(lcVibeStore, "vibe-suggestions.json could not be read nor kept aside; it will not be written over");
}

void VibeStore::save() { write(false); }

void VibeStore::write(bool inBackground)
{
    m_pendingSave = 0;
    if (m_filePath.isEmpty() || m_saveBlocked)
        return;
    // The data is shared with the writer, not copied, until the next change here.
    const QSet<QString> changed = std::exchange(m_changedSongs, {});
    const bool allChanged = std::exchange(m_allSongsChanged, false);
    // The data holds every decision journalled so far.
    const qint64 journalEnd = m_writer->journal.end();
    if (inBackground) {
        m_writer->pool.start(
            [writer = m_writer.get(), path = m_filePath, data = m_data, changed, allChanged, journalEnd] {
                writer->write(path, data, changed, allChanged, journalEnd);
            });
        return;
    }
    waitForWrites();
    m_writer->write(m_filePath, m_data, changed, allChanged, journalEnd);
}

void VibeStore::waitForWrites() { m_writer->pool.waitForDone(); }

void VibeStore::decide(const QString &vibe, const QString &songID, SuggestionStatus status)
{
    decide(vibe, songID, status, now());
}

void VibeStore::decide(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &at)
{
    if (!m_data.setStatus(vibe, songID, status, at))
        return;
    m_writer->journal.append(journalLine(vibe, songID, status, at));
    m_changedSongs.insert(songID);
    emit dataChanged();
    scheduleSave();
}

void VibeStore::scheduleSave()
{
    if (m_pendingSave != 0)
        return; // the waiting save takes this change too
    if (!m_clock)
        return save();
    m_pendingSave = ++m_lastToken;
    saveLater(this, m_clock, m_pendingSave);
}

QCoro::Task<> VibeStore::saveLater(QPointer<VibeStore> store, QPointer<Clock> clock, quint64 token)
{
    co_await clock->sleep(saveDelayMs);
    // A save meanwhile (or a flush) took the change; a later wait has its own token.
    if (store && store->m_pendingSave == token)
        store->write(true);
}

void VibeStore::flushSave()
{
    if (m_pendingSave != 0)
        save();
}

void VibeStore::setBalance(std::optional<double> amount)
{
    // The songs do not change: their kept parts of the file stay.
    const VibeLookupStore before = m_data;
    m_data.setBalance(amount, now());
    if (!(m_data == before))
        emit dataChanged();
    save();
}

void VibeStore::resetMonth()
{
    const VibeMonth before = m_data.month;
    m_data.resetMonth(now());
    if (!(m_data.month == before))
        emit dataChanged();
    save();
}

void VibeStore::charge(const VibeUsage &usage, double cost)
{
    m_data.addUsage(usage, cost, now());
    emit dataChanged();
    save();
}

// ---- Facts.

VibeCrowdFacts VibeCrowdFacts::from(const CrowdRecord *record, const LastFm::ArtistInfo *artist)
{
    const auto hashOf = [](const LastFm::TagMap &tags) {
        QHash<QString, qint64> hash;
        for (auto tag = tags.constBegin(); tag != tags.constEnd(); ++tag)
            hash.insert(tag.key(), tag.value());
        return hash;
    };
    VibeCrowdFacts facts;
    if (record) {
        facts.appleGenre = record->appleGenre;
        facts.listeners = record->listeners;
        facts.playcount = record->playcount;
        if (record->songTags)
            facts.songTags = hashOf(*record->songTags);
    }
    if (artist)
        facts.artistTags = hashOf(artist->tags);
    return facts;
}

std::optional<QStringList> VibeStore::topTags(const std::optional<QHash<QString, qint64>> &tags)
{
    if (!tags || tags->isEmpty())
        return std::nullopt;
    QList<std::pair<QString, qint64>> pairs;
    for (auto tag = tags->constBegin(); tag != tags->constEnd(); ++tag)
        pairs.append({tag.key(), tag.value()});
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList names;
    for (qsizetype i = 0; i < pairs.size() && i < 10; ++i)
        names.append(pairs.at(i).first);
    return names;
}

VibeSongFacts VibeStore::facts(const Track &track, const VibeCrowdFacts &crowd, const VibeLookupSettings &settings)
{
    VibeSongFacts facts;
    facts.title = track.title;
    facts.artist = track.artist;
    facts.album = track.album;
    facts.duration = track.duration;
    if (settings.sendGenreAndYear) {
        if (track.year)
            facts.year = *track.year;
        if (!track.genre.isEmpty())
            facts.genre = track.genre;
        facts.appleGenre = crowd.appleGenre;
    }
    if (settings.sendSongTags)
        facts.songTags = topTags(crowd.songTags);
    if (settings.sendArtistTags)
        facts.artistTags = topTags(crowd.artistTags);
    if (settings.sendPlayCounts) {
        facts.listeners = crowd.listeners;
        facts.playcount = crowd.playcount;
    }
    return facts;
}

// ---- One look-up.

QCoro::Task<VibeStore::Result> VibeStore::lookUp(Track track, VibeSongFacts facts, QList<TagDefinition> vibes,
                                                 VibeLookupSettings settings, std::optional<VibeModel> model,
                                                 qint64 searches, QSet<NameKey> excluding, bool record)
{
    const VibeModel used = model.value_or(settings.model);
    rollMonth();
    const double estimate = double(std::max<qint64>(searches, 0)) * webSearchCost + estimatedCostPerSong(used);
    // Calls still in flight are not charged yet: their estimates hold their place under the cap.
    if (!m_data.fitsUnderCap(m_inFlight + estimate, settings.monthlyCap))
        throw LookupError::capReached(m_data.month.cost, *settings.monthlyCap);
    m_inFlight += estimate;
    QPointer<VibeStore> self(this);
    const auto release = qScopeGuard([self, estimate] {
        if (self)
            self->m_inFlight = std::max(0.0, self->m_inFlight - estimate);
    });

    const QJsonObject body = VibePrompt::requestBody(facts, vibes, used, settings.effort,
                                                     searches >= 1 ? std::optional<qint64>(searches) : std::nullopt);
    if (!m_api)
        throw LookupError::call(ClaudeAPI::CallError(ClaudeAPI::CallError::Kind::noKey));
    QByteArray reply;
    try {
        reply = co_await m_api->send(body);
    } catch (const ClaudeAPI::CallError &error) {
        throw LookupError::call(error);
    } catch (const Error &error) {
        throw LookupError::call(ClaudeAPI::CallError(ClaudeAPI::CallError::Kind::network, 0, error.description()));
    }
    if (!self)
        throw LookupError::call(ClaudeAPI::CallError(ClaudeAPI::CallError::Kind::network, 0,
                                                     WebReply::describe(WebReply::ErrorKind::cancelled)));

    const std::expected<VibeParsed, VibeParseError> parsed = VibePrompt::parse(reply);
    if (!parsed) {
        using ParseKind = VibeParseError::Kind;
        const VibeParseError &error = parsed.error();
        if (error.kind == ParseKind::unreadable)
            throw LookupError(LookupError::Kind::badAnswer); // not JSON at all: nothing to charge
        const double cost = VibeUsage::cost(error.usage, false, used);
        charge(error.usage, cost);
        LookupError failure(error.kind == ParseKind::refusal     ? LookupError::Kind::refusal
                            : error.kind == ParseKind::truncated ? LookupError::Kind::truncated
                                                                 : LookupError::Kind::badAnswer);
        failure.setCharged(cost);
        throw failure;
    }

    VibeLookupRecord lookup;
    lookup.date = now();
    lookup.model = toRaw(used);
    lookup.effort = toRaw(settings.effort);
    lookup.webSearch = parsed->usage.webSearches > 0;
    lookup.batch = false;
    lookup.facts = facts.factNames();
    lookup.knows = parsed->answer.knows;
    lookup.source = VibeSource::claude;
    lookup.usage = parsed->usage;
    lookup.cost = VibeUsage::cost(parsed->usage, false, used);

    QList<VibeSuggestion> made;
    if (record) {
        // Recording charges the call: it is not charged a second time here.
        QStringList names;
        for (const TagDefinition &vibe : std::as_const(vibes))
            names.append(vibe.name);
        made = m_data.record(parsed->answer, track.id, lookup, settings, names, excluding, now());
        m_changedSongs.insert(track.id);
        emit dataChanged();
        save();
    } else {
        charge(lookup.usage, lookup.cost);
    }
    const Outcome outcome = parsed->answer.knows == VibeKnows::song ? Outcome::suggested(made)
                                                                    : Outcome::unknown(parsed->answer.knows);
    co_return Result{outcome, parsed->answer, lookup};
}
