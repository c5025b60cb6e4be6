#include "vibestore.h"

#include "atomicwrite.h"
#include "clock.h"
#include "jsonfile.h"
#include "vibejournal.h"
#include "webreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcVibeStore, "com.velstrad.Tavorin.vibes")
}

struct VibeStore::Writer
{
    // The decisions not yet in the file; see vibejournal.h.
    VibeJournal journal;
    QThreadPool pool;
    // Song ID -> its part of the file as written last.
    QHash<QString, QByteArray> songBytes;

    // The journal beside the store file at that path (main thread).
    VibeJournal &journalFor(const QString &filePath)
    {
        journal.setPath(VibeJournal::pathBeside(filePath), filePath);
        return journal;
    }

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
    // on disk, the journal's lines up to `journalEnd` are dropped. A failure is logged
    // and left to JsonFile, which tells the user and writes the file again; the journal
    // keeps its lines meanwhile.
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

VibeStore::LookupError VibeStore::LookupError::capReached(double spent, double cap, double reserved)
{
    LookupError error(Kind::capReached);
    error.m_spent = spent;
    error.m_cap = cap;
    error.m_reserved = reserved;
    return error;
}

namespace {

// An amount in dollars as the vibe views write money: two decimals from a cent up, four
// below it.
QString dollars(double amount)
{
    if (amount == 0.0 || amount >= 0.01)
        return QString::asprintf("$%.2f", amount);
    return QString::asprintf("$%.4f", amount);
}

} // namespace

VibeStore::LookupError VibeStore::LookupError::call(ClaudeAPI::CallError callError)
{
    LookupError error(Kind::call);
    error.m_call = std::move(callError);
    return error;
}

QString VibeStore::LookupError::description() const
{
    switch (m_kind) {
    case Kind::capReached: {
        // Reached only when the month's own spend is at the cap (to the four decimals the
        // smallest amounts are written in); before that, what is left is too little for the
        // next call, and "reached" beside an amount under the cap would not add up.
        if (m_cap - m_spent < 0.00005)
            return QString::asprintf("Monthly cap reached ($%.2f of $%.2f). Raise it in Settings \u203A Vibe Lookup.",
                                     m_spent, m_cap);
        const double left = std::round(std::max(0.0, m_cap - m_spent - m_reserved) * 10000.0) / 10000.0;
        return QStringLiteral("The next look-up would pass the monthly cap: ") + dollars(left) + QStringLiteral(" of ")
            + dollars(m_cap) + QStringLiteral(" left. Raise it in Settings \u203A Vibe Lookup.");
    }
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
    const auto bytes = AtomicWrite::read(m_filePath);
    if (!bytes && bytes.error().code == ENOENT) {
        // Decisions are made only on suggestions a saved file holds: lines without a
        // file have nothing to apply to (and go with the first save).
        (void)m_writer->journalFor(m_filePath).read();
        return;
    }
    if (!bytes) {
        // What it holds is unknown: never write over it (nor drop the journal).
        qCWarning(lcVibeStore, "vibe-suggestions.json exists but cannot be read (%s); it will not be written over",
                  qUtf8Printable(bytes.error().text));
        m_saveBlocked = true;
        (void)m_writer->journalFor(m_filePath).read();
        return;
    }
    const std::optional<VibeLookupStore> read = VibeLookupStore::fromJson(*bytes);
    if (!read) {
        keepAside();
        (void)m_writer->journalFor(m_filePath).read();
        return;
    }
    m_saveBlocked = false;
    setData(*read);
    rollMonth();
    // The decisions made after the file was written last, which a crash kept out of it.
    VibeJournal &journal = m_writer->journalFor(m_filePath);
    if (VibeJournal::replay(journal.read(), m_data, m_changedSongs)) {
        emit dataChanged();
        save();
    } else {
        // The file holds every line already.
        journal.drop(journal.end());
    }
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
        const QString journal = m_writer->journalFor(m_filePath).path();
        m_writer->journal.setPath({}); // let go of its lines: they go aside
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
    const qint64 journalEnd = m_writer->journalFor(m_filePath).end();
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
    // Written through to the system before anyone hears of the decision.
    m_writer->journalFor(m_filePath).append(VibeJournal::line(vibe, songID, status, at));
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
        throw LookupError::capReached(m_data.month.cost, *settings.monthlyCap, m_inFlight);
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
