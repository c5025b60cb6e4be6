// Selections answered by the selection index, side by side with the same library in an
// in-memory SQLite database laid out as a careful user would lay it out: one row per song
// with its playable flag, stars, years and last-heard moment, one row per name a song has
// of its own (genre or tag block, "is not" marks applied), indexes on names and on years,
// prepared statements. Each iteration runs the selection on both, in alternating order,
// and reports both times: the count of matches plus a random pick of 100 (their places in
// the library; making their records is the same work after either).
//
// Run with --benchmark_filter='/100000$' (or 'songs:100000') for the usual library only;
// the 1,000,000-song library takes about a minute to make.
#include "filterengine.h"
#include "queueselector.h"
#include "selectionindex.h"
#include "syntheticlibrary.h"

#include <QTimeZone>

#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// "Now" for the recently-heard tier; the synthetic library is heard up to two days back.
const QDateTime benchNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 recentlyHeardSeconds = 12 * 3600;
constexpr qsizetype pickCount = 100;

// Bytes the heap holds for the program just now.
size_t heapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// One statement, prepared once; run() binds the texts and integers in order.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *bind(const QList<QByteArray> &texts, const QList<qint64> &numbers)
    {
        sqlite3_reset(m_statement);
        int at = 1;
        for (const QByteArray &text : texts)
            sqlite3_bind_text(m_statement, at++, text.constData(), int(text.size()), SQLITE_STATIC);
        for (const qint64 number : numbers)
            sqlite3_bind_int64(m_statement, at++, number);
        return m_statement;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// The library in SQLite.
class Database
{
public:
    explicit Database(const QList<IndexedTrack> &songs)
    {
        sqlite3_open(":memory:", &m_db);
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
             "CREATE TABLE songs (pos INTEGER PRIMARY KEY, playable INTEGER NOT NULL, stars INTEGER NOT NULL,"
             " favorited INTEGER NOT NULL, disliked INTEGER NOT NULL, year INTEGER, added_year INTEGER,"
             " last_heard INTEGER, artist TEXT NOT NULL);"
             "CREATE TABLE names (name TEXT NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY (name, pos)) WITHOUT ROWID;");
        exec("BEGIN");
        Statement song(m_db, "INSERT INTO songs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement name(m_db, "INSERT INTO names VALUES (?, ?)");
        for (qsizetype p = 0; p < songs.size(); ++p) {
            const IndexedTrack &entry = songs.at(p);
            const Track &track = entry.track();
            sqlite3_stmt *insert = song.bind({}, {p, entry.digest().isEnabled && entry.digest().isPlayable,
                                                  toRaw(entry.stars()), track.favorited, track.disliked});
            bindOptional(insert, 6, track.year);
            bindOptional(insert, 7, entry.yearAdded());
            bindOptional(insert, 8, track.lastHeard ? std::optional(track.lastHeard->toSecsSinceEpoch()) : std::nullopt);
            const QByteArray artist = track.artist.toUtf8();
            sqlite3_bind_text(insert, 9, artist.constData(), int(artist.size()), SQLITE_TRANSIENT);
            step(insert);
            QSet<NameKey> own;
            for (const IndexedTrack::TaggedName &tag : entry.taggedNames()) {
                if (tag.mark == TagMark::has)
                    own.insert(tag.key);
            }
            if (entry.nameState(entry.genreKey()) == SongNameState::library)
                own.insert(entry.genreKey());
            for (const NameKey &key : std::as_const(own))
                step(name.bind({key.rawValue().toUtf8()}, {p}));
        }
        exec("COMMIT");
        exec("CREATE INDEX songs_year ON songs (year); CREATE INDEX songs_last_heard ON songs (last_heard);"
             " ANALYZE;");
    }
    ~Database() { sqlite3_close(m_db); }

    sqlite3 *handle() const { return m_db; }

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            throw std::runtime_error(error);
    }

    static void step(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement)));
    }

private:
    template<typename T>
    static void bindOptional(sqlite3_stmt *statement, int at, const std::optional<T> &value)
    {
        if (value)
            sqlite3_bind_int64(statement, at, *value);
        else
            sqlite3_bind_null(statement, at);
    }

    sqlite3 *m_db = nullptr;
};

// A library of one size, made once: the synthetic songs (heard over the last two days,
// a fifth of them), their index entries, the selection index and the database.
struct Library
{
    SyntheticLibrary synthetic;
    QList<IndexedTrack> songs;
    SelectionIndex index;
    std::unique_ptr<Database> database;
    double buildMs = 0;
    size_t indexHeap = 0;

    explicit Library(int size) : synthetic(SyntheticLibrary::make(size))
    {
        std::mt19937_64 dice(7);
        for (Track &track : synthetic.tracks) {
            if (dice() % 5 == 0)
                track.lastHeard = benchNow.addSecs(-qint64(dice() % (48 * 3600)));
        }
        songs = synthetic.index();
        const size_t before = heapInUse();
        const auto start = Clock::now();
        index = SelectionIndex(songs);
        index.setSources(songs, synthetic.crowdStars, synthetic.crowdNames, synthetic.originalYears);
        buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        indexHeap = heapInUse() - before;
        database = std::make_unique<Database>(songs);
    }
};

Library &library(int size)
{
    static std::map<int, std::unique_ptr<Library>> made;
    auto &entry = made[size];
    if (!entry)
        entry = std::make_unique<Library>(size);
    return *entry;
}

// One kind of selection, as a What-to-play state and as SQL: a count, and a random 100.
// The SQL is written for the plan SQLite runs best (checked with EXPLAIN QUERY PLAN): a
// name drives the search through its index, not the year index; the last-heard test is a
// plain test on the rows, as most songs pass it.
struct Selection
{
    const char *name;
    FilterState state;
    bool avoidsRecentlyHeard = false;
    const char *from; // what follows FROM
    QList<QByteArray> texts;
    QList<qint64> numbers;
};

FilterState names(std::initializer_list<std::pair<const char *, TriState>> choices)
{
    FilterState state;
    for (const auto &[name, choice] : choices)
        state.names.insert(NameKey(QString::fromLatin1(name)), choice);
    return state;
}

FilterState withYears(FilterState state, int lower, int upper)
{
    state.released = YearRange{lower, upper};
    state.includeNoYear = false;
    return state;
}

QList<Selection> selections()
{
    FilterState twoGenres = withYears(names({{"Rock", TriState::include}, {"Electronic", TriState::include}}), 1970, 2009);
    twoGenres.ratings = {{Stars::four, TriState::include}, {Stars::five, TriState::include}};
    const FilterState allBut = names({{"Pop", TriState::exclude}, {"Rock", TriState::exclude}});
    const qint64 cutoff = benchNow.toSecsSinceEpoch() - recentlyHeardSeconds;
    return {
        {"oneGenre", names({{"Pop", TriState::include}}), false,
         "names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1", {"pop"}, {}},
        {"genreAndYears", withYears(names({{"Pop", TriState::include}}), 1980, 1999), false,
         "names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1 AND s.year BETWEEN ?2 AND ?3",
         {"pop"}, {1980, 1999}},
        {"twoGenresStarsYears", twoGenres, false,
         "songs s WHERE s.pos IN (SELECT pos FROM names WHERE name IN (?1, ?2)) AND s.playable = 1"
         " AND s.stars IN (?3, ?4) AND s.year BETWEEN ?5 AND ?6",
         {"rock", "electronic"}, {4, 5, 1970, 2009}},
        {"commentsTag", names({{"Happy", TriState::include}}), false,
         "names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1", {"happy"}, {}},
        {"allButTwoGenres", allBut, false,
         "songs s WHERE s.playable = 1 AND s.pos NOT IN (SELECT pos FROM names WHERE name IN (?1, ?2))",
         {"pop", "rock"}, {}},
        {"allButTwoGenresNotHeardLately", allBut, true,
         "songs s WHERE s.playable = 1 AND s.pos NOT IN (SELECT pos FROM names WHERE name IN (?1, ?2))"
         " AND coalesce(s.last_heard, 0) <= ?3",
         {"pop", "rock"}, {cutoff}},
    };
}

struct Answer
{
    qsizetype count = 0;
    QList<qsizetype> picked; // positions in the library
};

Answer askIndex(const Library &lib, const Selection &selection, std::mt19937_64 &generator)
{
    const SongBits matches = lib.index.select(selection.state, lib.synthetic.sections);
    Answer answer;
    if (selection.avoidsRecentlyHeard) {
        const SongBits heard = lib.index.heardAfter(benchNow.addSecs(-recentlyHeardSeconds));
        answer.picked =
            QueueSelector::pickRandomAt(pickCount, lib.index, matches, {nullptr, nullptr, &heard}, {}, 3, generator);
        SongBits fresh = matches;
        answer.count = fresh.subtract(heard).count();
    } else {
        answer.picked = QueueSelector::pickRandomAt(pickCount, lib.index, matches, {}, {}, 3, generator);
        answer.count = matches.count();
    }
    return answer;
}

class SqlSelection
{
public:
    SqlSelection(const Database &database, const Selection &selection)
        : m_selection(selection)
        , m_count(database.handle(), QByteArray("SELECT count(*) FROM ").append(selection.from).constData())
        , m_pick(database.handle(), QByteArray("SELECT s.pos FROM ")
                                        .append(selection.from)
                                        .append(" ORDER BY random() LIMIT 100")
                                        .constData())
    {
    }

    Answer ask()
    {
        Answer answer;
        sqlite3_stmt *count = m_count.bind(m_selection.texts, m_selection.numbers);
        if (sqlite3_step(count) == SQLITE_ROW)
            answer.count = sqlite3_column_int64(count, 0);
        sqlite3_stmt *pick = m_pick.bind(m_selection.texts, m_selection.numbers);
        while (sqlite3_step(pick) == SQLITE_ROW)
            answer.picked.append(sqlite3_column_int64(pick, 0));
        return answer;
    }

private:
    const Selection &m_selection;
    Statement m_count;
    Statement m_pick;
};

void compareWithSqlite(benchmark::State &state, const Selection &selection)
{
    Library &lib = library(int(state.range(0)));
    SqlSelection sql(*lib.database, selection);
    std::mt19937_64 generator(20260601);

    // Both must answer the same selection: the same matches as the filter itself.
    const Answer fromIndex = askIndex(lib, selection, generator);
    const Answer fromSql = sql.ask();
    qsizetype filtered = FilterEngine::filter(lib.songs, selection.state, lib.synthetic.sections,
                                              lib.synthetic.crowdStars, lib.synthetic.crowdNames,
                                              lib.synthetic.originalYears)
                             .size();
    if (selection.avoidsRecentlyHeard)
        filtered = fromIndex.count; // the filter knows no tiers; the index's count is checked below
    if (fromIndex.count != fromSql.count || fromIndex.count != filtered
        || fromIndex.picked.size() != std::min(pickCount, fromIndex.count)) {
        state.SkipWithError("the index, the filter and SQLite disagree");
        return;
    }

    Clock::duration indexTime{};
    Clock::duration sqlTime{};
    bool indexFirst = true;
    for (auto _ : state) {
        const auto timeIndex = [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(askIndex(lib, selection, generator));
            indexTime += Clock::now() - start;
        };
        const auto timeSql = [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(sql.ask());
            sqlTime += Clock::now() - start;
        };
        if (indexFirst) {
            timeIndex();
            timeSql();
        } else {
            timeSql();
            timeIndex();
        }
        indexFirst = !indexFirst;
    }
    const auto perIteration = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / double(state.iterations());
    };
    state.counters["index_us"] = perIteration(indexTime);
    state.counters["sqlite_us"] = perIteration(sqlTime);
    state.counters["times_faster"] = perIteration(sqlTime) / perIteration(indexTime);
    state.counters["matches"] = double(fromIndex.count);
}

// Making the index of a library loaded afresh, from the songs alone (arg 1: 0) or with its
// crowd data and original years taken in as well (1); and what it holds per song beside
// what the filter held per song: the matches as a list of entries, and the crowd data
// laid out by song ID.
void indexBuild(benchmark::State &state)
{
    Library &lib = library(int(state.range(0)));
    const bool withSources = state.range(1) != 0;
    for (auto _ : state) {
        SelectionIndex index(lib.songs);
        if (withSources)
            index.setSources(lib.songs, lib.synthetic.crowdStars, lib.synthetic.crowdNames, lib.synthetic.originalYears);
        benchmark::DoNotOptimize(index.size());
    }
    if (!withSources)
        return;
    const auto songs = double(lib.songs.size());

    // The filter keeps the crowd data it lays out by song ID for later passes.
    FilterState crowdSelection;
    crowdSelection.ratingSource = RatingSource::both;
    crowdSelection.ratings = {{Stars::unrated, TriState::exclude}};
    crowdSelection.useOriginalYear = true;
    crowdSelection.released = YearRange{1950, 2030};
    FilterEngine::CrowdStars stars = lib.synthetic.crowdStars;
    FilterEngine::CrowdNames crowdNames = lib.synthetic.crowdNames;
    FilterEngine::OriginalYears years = lib.synthetic.originalYears;
    stars.detach();
    crowdNames.detach();
    years.detach();
    // Layouts of empty maps first, so that the ones measured replace next to nothing.
    benchmark::DoNotOptimize(FilterEngine::filter(lib.songs, crowdSelection, lib.synthetic.sections, {}, {}, {}).size());
    const size_t beforeLayouts = heapInUse();
    benchmark::DoNotOptimize(
        FilterEngine::filter(lib.songs, crowdSelection, lib.synthetic.sections, stars, crowdNames, years).size());
    const size_t layoutHeap = heapInUse() - beforeLayouts;
    // The matches of the default selection as the engine held them: a list of entries.
    const auto matchCount = lib.index.select(FilterState(), lib.synthetic.sections).count();
    const size_t beforeBits = heapInUse();
    const SongBits selected = lib.index.select(FilterState(), lib.synthetic.sections);
    const size_t bitsHeap = heapInUse() - beforeBits;

    state.counters["firstBuild_ms"] = lib.buildMs;
    state.counters["index_bytes_per_song"] = double(lib.indexHeap) / songs;
    state.counters["index_with_order_bytes_per_song"] = double(lib.index.memoryUsage()) / songs;
    state.counters["filter_layout_bytes_per_song"] = double(layoutHeap) / songs;
    state.counters["matches_bytes_per_song_before"] = double(matchCount * qsizetype(sizeof(IndexedTrack))) / songs;
    state.counters["matches_bytes_per_song_now"] = double(bitsHeap) / songs;
    benchmark::DoNotOptimize(selected.words());
}

// The album order, made once per library on the first walk in album order.
void albumOrderBuild(benchmark::State &state)
{
    Library &lib = library(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AlbumOrder(lib.songs).size());
}

// Up Next in album order from the whole library: the walk over the order kept by the index
// against the walk that puts the matches in order at every call.
void inOrderPick(benchmark::State &state)
{
    Library &lib = library(int(state.range(0)));
    const SongBits matches = lib.index.select(FilterState(), lib.synthetic.sections);
    const std::optional<Track> after = lib.songs.at(lib.songs.size() / 2).track();
    (void)lib.index.albumOrder(lib.songs);
    if (state.range(1) == 0) {
        for (auto _ : state)
            benchmark::DoNotOptimize(QueueSelector::tracksAt(
                lib.songs, QueueSelector::pickInOrderAt(pickCount, lib.songs, lib.index, matches, {}, after)));
    } else {
        const QList<IndexedTrack> list = FilterEngine::filter(lib.songs, FilterState(), lib.synthetic.sections,
                                                              lib.synthetic.crowdStars, lib.synthetic.crowdNames,
                                                              lib.synthetic.originalYears);
        for (auto _ : state)
            benchmark::DoNotOptimize(QueueSelector::pickInOrder(pickCount, list, {}, after));
    }
    reportPeakMemory(state);
}

// The songs heard in the last 12 hours: from the index against a visit to every song.
void recentlyHeard(benchmark::State &state)
{
    Library &lib = library(int(state.range(0)));
    const QDateTime cutoff = benchNow.addSecs(-recentlyHeardSeconds);
    qsizetype heard = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            heard = lib.index.heardAfter(cutoff).count();
        } else {
            QSet<QString> ids;
            for (const IndexedTrack &song : std::as_const(lib.songs)) {
                if (song.track().lastHeard && *song.track().lastHeard > cutoff)
                    ids.insert(song.id());
            }
            heard = ids.size();
        }
    }
    state.counters["heard"] = double(heard);
}

[[maybe_unused]] const bool registered = [] {
    static const QList<Selection> all = selections();
    for (const Selection &selection : all) {
        benchmark::RegisterBenchmark((std::string("vsSqlite/") + selection.name).c_str(),
                                     [&selection](benchmark::State &state) { compareWithSqlite(state, selection); })
            ->Arg(100'000)
            ->Arg(1'000'000)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("indexBuild", indexBuild)
        ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
        ->ArgNames({"songs", "withCrowdData"})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("albumOrderBuild", albumOrderBuild)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("inOrderPick", inOrderPick)
        ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
        ->ArgNames({"songs", "listWalk"})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("recentlyHeard", recentlyHeard)
        ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
        ->ArgNames({"songs", "visitEverySong"})
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
