// Selections answered by the selection index, side by side with the same library in an
// in-memory SQLite database given the strongest layout for each selection: one row per
// song with its playable flag, stars, years and last-heard moment; one row per name a
// song has of its own (genre or tag block, "is not" marks applied) keyed by (name, pos),
// which covers a name's songs; the same rows with the song's year, playable flag and
// stars under an index on (name, year, playable, stars, pos): a (genre, year) index that
// covers a name with a range of years; indexes
// on years and on the last-heard moment; prepared statements. Each selection has a few
// ways of asking in SQL, and the fastest on this library is the one compared.
//
// Each round asks both, in alternating order, and each side is timed by the thread's CPU
// time (wall time beside it), less what reading the clocks costs: the count of matches
// plus a random pick of 100 (their places in the library). The index's side is what the
// queue engine does for it: the selection, its count, the songs heard lately where the
// selection avoids them, and a pick of 100 with artist spacing that keeps away from the
// 100 songs of Up Next (index_us; times_faster is SQLite's time over it).
//
// The whole call adds the 100 records, as entries that share their record with the
// library's (QueueSelector::entriesAt). The floor a selection rests on is the bare AND of
// two sets of the library's size (the playable songs, one genre's songs) and the count
// of the result. whole_over_bare compares the two timed under the same conditions: in
// turns, each first in half the rounds, each by thread CPU time less the mean of an empty
// lap of the clocks timed in the same rounds. wholeCall times them without SQLite, 16
// whole calls in a row and then 16 floors, warm (whole_call_us, bare_and_count_us,
// whole_over_bare). vsSqlite times one of each after the index's answer in every round,
// which follows SQLite's answer, leaving little of the index in the caches, every other
// round (whole_call_us, bare_and_count_cold_us, whole_over_bare_cold). Reading the thread's CPU clock is a system call that here
// also empties the address translation cache: a lone call pays for that, a batch shares
// it. callSteps times the steps of the call one by one.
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

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// The CPU time of the calling thread, in nanoseconds.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Thread CPU time and wall time of what runs between start() and stop(), summed, less
// what reading the clocks itself costs (the thread's CPU clock is a system call here).
class Stopwatch
{
public:
    void start()
    {
        m_cpuStart = threadNanoseconds();
        m_wallStart = Clock::now();
    }
    void stop()
    {
        m_cpu += threadNanoseconds() - m_cpuStart;
        m_wall += Clock::now() - m_wallStart;
        ++m_laps;
    }
    // Microseconds per round.
    double cpu(qint64 rounds) const
    {
        return std::max(0.0, double(m_cpu) - overhead().first * double(m_laps)) / 1000.0 / double(rounds);
    }
    // Microseconds per round, less the mean of the empty laps timed in the same rounds
    // (one each) instead of the median measured once: for work as short as a clock
    // reading, where the mean reading costing a little more than the median would count.
    double cpuLess(const Stopwatch &empty, qint64 rounds) const
    {
        const double emptyMean = double(empty.m_cpu) / double(std::max<qint64>(1, empty.m_laps));
        return std::max(0.0, double(m_cpu) - emptyMean * double(m_laps)) / 1000.0 / double(rounds);
    }
    // An empty lap, for cpuLess().
    void lapEmpty()
    {
        start();
        stop();
    }
    double wall(qint64 rounds) const
    {
        const double ns = std::chrono::duration<double, std::nano>(m_wall).count();
        return std::max(0.0, ns - overhead().second * double(m_laps)) / 1000.0 / double(rounds);
    }

    // Nanoseconds of CPU and wall time an empty start() and stop() count, the median of
    // many, measured once.
    static std::pair<double, double> overhead()
    {
        static const std::pair<double, double> measured = [] {
            std::vector<double> cpu;
            std::vector<double> wall;
            for (int i = 0; i < 2001; ++i) {
                const qint64 cpuStart = threadNanoseconds();
                const auto wallStart = Clock::now();
                const qint64 cpuEnd = threadNanoseconds();
                const auto wallEnd = Clock::now();
                cpu.push_back(double(cpuEnd - cpuStart));
                wall.push_back(std::chrono::duration<double, std::nano>(wallEnd - wallStart).count());
            }
            std::nth_element(cpu.begin(), cpu.begin() + 1000, cpu.end());
            std::nth_element(wall.begin(), wall.begin() + 1000, wall.end());
            return std::pair(cpu[1000], wall[1000]);
        }();
        return measured;
    }

private:
    qint64 m_cpuStart = 0;
    Clock::time_point m_wallStart;
    qint64 m_cpu = 0;
    Clock::duration m_wall{};
    qint64 m_laps = 0;
};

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
             "CREATE TABLE names (name TEXT NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY (name, pos)) WITHOUT ROWID;"
             "CREATE TABLE name_years (name TEXT NOT NULL, year INTEGER, pos INTEGER NOT NULL, playable INTEGER NOT NULL,"
             " stars INTEGER NOT NULL);");
        exec("BEGIN");
        Statement song(m_db, "INSERT INTO songs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement name(m_db, "INSERT INTO names VALUES (?, ?)");
        Statement nameYear(m_db, "INSERT INTO name_years VALUES (?, ?, ?, ?, ?)");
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
            for (const NameKey &key : std::as_const(own)) {
                const QByteArray text = key.rawValue().toUtf8();
                step(name.bind({text}, {p}));
                sqlite3_stmt *row = nameYear.bind({text}, {});
                bindOptional(row, 2, track.year);
                sqlite3_bind_int64(row, 3, p);
                sqlite3_bind_int64(row, 4, entry.digest().isEnabled && entry.digest().isPlayable);
                sqlite3_bind_int64(row, 5, toRaw(entry.stars()));
                step(row);
            }
        }
        exec("COMMIT");
        exec("CREATE INDEX songs_year ON songs (year); CREATE INDEX songs_last_heard ON songs (last_heard);"
             "CREATE INDEX songs_playable_heard ON songs (playable, last_heard);"
             "CREATE INDEX name_years_covering ON name_years (name, year, playable, stars, pos);"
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
// Each way of asking is what follows FROM; the texts and numbers are bound in order.
struct Selection
{
    const char *name;
    FilterState state;
    bool avoidsRecentlyHeard = false;
    QList<const char *> ways;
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
         {"names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1",
          "name_years s WHERE s.name = ?1 AND s.playable = 1"},
         {"pop"}, {}},
        {"genreAndYears", withYears(names({{"Pop", TriState::include}}), 1980, 1999), false,
         {"names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1"
          " AND s.year BETWEEN ?2 AND ?3",
          "name_years s WHERE s.name = ?1 AND s.year BETWEEN ?2 AND ?3 AND s.playable = 1"},
         {"pop"}, {1980, 1999}},
        {"twoGenresStarsYears", twoGenres, false,
         {"songs s WHERE s.pos IN (SELECT pos FROM names WHERE name IN (?1, ?2)) AND s.playable = 1"
          " AND s.stars IN (?3, ?4) AND s.year BETWEEN ?5 AND ?6",
          "songs s WHERE s.pos IN (SELECT pos FROM name_years WHERE name IN (?1, ?2) AND year BETWEEN ?5 AND ?6"
          " AND playable = 1 AND stars IN (?3, ?4))"},
         {"rock", "electronic"}, {4, 5, 1970, 2009}},
        {"commentsTag", names({{"Happy", TriState::include}}), false,
         {"names n CROSS JOIN songs s ON s.pos = n.pos WHERE n.name = ?1 AND s.playable = 1",
          "name_years s WHERE s.name = ?1 AND s.playable = 1"},
         {"happy"}, {}},
        {"allButTwoGenres", allBut, false,
         {"songs s WHERE s.playable = 1 AND s.pos NOT IN (SELECT pos FROM names WHERE name IN (?1, ?2))",
          "songs s WHERE s.playable = 1 AND NOT EXISTS (SELECT 1 FROM names n WHERE n.name IN (?1, ?2)"
          " AND n.pos = s.pos)"},
         {"pop", "rock"}, {}},
        {"allButTwoGenresNotHeardLately", allBut, true,
         {"songs s WHERE s.playable = 1 AND s.pos NOT IN (SELECT pos FROM names WHERE name IN (?1, ?2))"
          " AND coalesce(s.last_heard, 0) <= ?3",
          "songs s WHERE s.playable = 1 AND NOT EXISTS (SELECT 1 FROM names n WHERE n.name IN (?1, ?2)"
          " AND n.pos = s.pos) AND coalesce(s.last_heard, 0) <= ?3"},
         {"pop", "rock"}, {cutoff}},
    };
}

struct Answer
{
    qsizetype count = 0;
    QList<qsizetype> picked; // positions in the library
};

// What the queue engine keeps away from: the 100 songs of Up Next, drawn from the
// matches once.
PositionSet upNextOf(const Library &lib, const Selection &selection)
{
    const std::vector<quint32> matches = lib.index.select(selection.state, lib.synthetic.sections).positions();
    std::vector<quint32> upNext;
    std::mt19937_64 dice(11);
    std::sample(matches.cbegin(), matches.cend(), std::back_inserter(upNext), pickCount, dice);
    return PositionSet::fromSorted(std::move(upNext), lib.songs.size());
}

// The artists of the last ten songs played, as the queue engine keeps them.
QStringList recentArtistsOf(const Library &lib)
{
    QStringList artists;
    for (qsizetype i = 0; i < 10; ++i)
        artists.append(lib.songs.at(i * 97 % lib.songs.size()).track().artist);
    return artists;
}

// The whole call: select, count, the songs heard lately when avoided, the pick, and
// (when asked) the records. The songs heard lately are asked for the same moment at every
// call: the index keeps its last answer, so a call pays for its copy, as a refill does
// when the clock has moved on little since the last (recentlyHeard times the moving on).
Answer askIndex(const Library &lib, const Selection &selection, const PositionSet &upNext,
                const QStringList &recentArtists, std::mt19937_64 &generator, QList<IndexedTrack> *records = nullptr)
{
    const SongBits matches = lib.index.select(selection.state, lib.synthetic.sections);
    const SongBitsRank ranked(matches);
    Answer answer;
    if (selection.avoidsRecentlyHeard) {
        qsizetype heardCount = 0;
        SongBits heardBits = lib.index.heardAfter(benchNow.addSecs(-recentlyHeardSeconds), &heardCount);
        const PositionSet heard = PositionSet::fromBits(std::move(heardBits), heardCount);
        answer.picked = QueueSelector::pickRandomAt(pickCount, lib.index, ranked, {&upNext, nullptr, &heard},
                                                    recentArtists, 3, generator);
        answer.count = ranked.count() - heard.countIn(matches);
    } else {
        answer.picked = QueueSelector::pickRandomAt(pickCount, lib.index, ranked, {&upNext, nullptr, nullptr},
                                                    recentArtists, 3, generator);
        answer.count = ranked.count();
    }
    if (records)
        *records = QueueSelector::entriesAt(lib.songs, answer.picked);
    return answer;
}

class SqlSelection
{
public:
    SqlSelection(const Database &database, const Selection &selection, const char *from)
        : m_selection(selection)
        , m_count(database.handle(), QByteArray("SELECT count(*) FROM ").append(from).constData())
        , m_pick(database.handle(),
                 QByteArray("SELECT s.pos FROM ").append(from).append(" ORDER BY random() LIMIT 100").constData())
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

// The fastest way of asking SQLite for the selection on this library, by thread CPU time
// over a few rounds each.
std::unique_ptr<SqlSelection> fastestWay(const Database &database, const Selection &selection, qsizetype &way)
{
    std::unique_ptr<SqlSelection> best;
    double bestTime = 0;
    for (qsizetype i = 0; i < selection.ways.size(); ++i) {
        auto candidate = std::make_unique<SqlSelection>(database, selection, selection.ways.at(i));
        candidate->ask(); // warm
        Stopwatch watch;
        constexpr int rounds = 3;
        for (int round = 0; round < rounds; ++round) {
            watch.start();
            benchmark::DoNotOptimize(candidate->ask());
            watch.stop();
        }
        if (!best || watch.cpu(rounds) < bestTime) {
            best = std::move(candidate);
            bestTime = watch.cpu(rounds);
            way = i;
        }
    }
    return best;
}

// Runs a then b when aFirst, else b then a, and turns aFirst over: two sides timed in
// turns, so that neither always finds what the other loaded.
template<typename A, typename B>
void inTurns(bool &aFirst, A a, B b)
{
    if (aFirst) {
        a();
        b();
    } else {
        b();
        a();
    }
    aFirst = !aFirst;
}

// The floor a selection rests on: the AND of two sets of the library's size (the playable
// songs and one genre's songs) and the count of the result.
class Floor
{
public:
    explicit Floor(const Library &lib)
        : m_playable(lib.index.select(FilterState(), lib.synthetic.sections))
        , m_named(lib.index.select(names({{"Pop", TriState::include}}), lib.synthetic.sections))
        , m_anded(lib.songs.size())
    {
    }

    qsizetype andCount()
    {
        const SongBits::Word *x = m_playable.words();
        const SongBits::Word *y = m_named.words();
        SongBits::Word *out = m_anded.words();
        qsizetype total = 0;
        for (qsizetype w = 0; w < m_anded.wordCount(); ++w) {
            out[w] = x[w] & y[w];
            total += std::popcount(out[w]);
        }
        return total;
    }

private:
    SongBits m_playable;
    SongBits m_named;
    SongBits m_anded;
};

// The whole call and the floor timed in turns under the same conditions: a batch of one,
// then a batch of the other, each batch timed by thread CPU time, less the mean of an
// empty lap of the clocks timed in the same rounds; whichever comes second finds the
// caches as the first left them, and each comes first in half the rounds. Reading the
// thread's CPU clock is a system call, which here also empties the address translation
// cache: a batch of many calls in a row measures the calls themselves, warm; a batch of
// one measures each as a lone call finds the machine.
class WholeAndFloor
{
public:
    explicit WholeAndFloor(int batch) : m_batch(batch) {}

    template<typename Whole>
    void round(Whole whole, Floor &floor)
    {
        inTurns(
            m_wholeFirst,
            [&] {
                m_whole.start();
                for (int i = 0; i < m_batch; ++i)
                    whole();
                m_whole.stop();
            },
            [&] {
                m_floor.start();
                for (int i = 0; i < m_batch; ++i)
                    benchmark::DoNotOptimize(floor.andCount());
                m_floor.stop();
            });
        m_empty.lapEmpty();
    }

    // The figures; the floor's and the ratio with a suffix to their names.
    void report(benchmark::State &state, const std::string &suffix = {}) const
    {
        const qint64 calls = state.iterations() * m_batch;
        const double whole = m_whole.cpuLess(m_empty, calls);
        const double floor = m_floor.cpuLess(m_empty, calls);
        state.counters["whole_call_us"] = whole;
        state.counters["bare_and_count" + suffix + "_us"] = floor;
        state.counters["whole_over_bare" + suffix] = whole / floor;
    }

private:
    int m_batch;
    Stopwatch m_whole;
    Stopwatch m_floor;
    Stopwatch m_empty;
    bool m_wholeFirst = true;
};

void compareWithSqlite(benchmark::State &state, const Selection &selection)
{
    Library &lib = library(int(state.range(0)));
    qsizetype way = 0;
    const std::unique_ptr<SqlSelection> sql = fastestWay(*lib.database, selection, way);
    std::mt19937_64 generator(20260601);
    const PositionSet upNext = upNextOf(lib, selection);
    const QStringList recentArtists = recentArtistsOf(lib);

    // Both must answer the same selection: the same matches as the filter itself.
    const Answer fromIndex = askIndex(lib, selection, upNext, recentArtists, generator);
    const Answer fromSql = sql->ask();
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

    Floor floor(lib);
    Stopwatch indexWatch;
    Stopwatch sqlWatch;
    WholeAndFloor wholeAndFloor(1);
    QList<IndexedTrack> records;
    bool indexFirst = true;
    for (auto _ : state) {
        const auto timeIndex = [&] {
            indexWatch.start();
            benchmark::DoNotOptimize(askIndex(lib, selection, upNext, recentArtists, generator));
            indexWatch.stop();
            wholeAndFloor.round(
                [&] {
                    benchmark::DoNotOptimize(askIndex(lib, selection, upNext, recentArtists, generator, &records));
                },
                floor);
        };
        const auto timeSql = [&] {
            sqlWatch.start();
            benchmark::DoNotOptimize(sql->ask());
            sqlWatch.stop();
        };
        inTurns(indexFirst, timeIndex, timeSql);
    }
    const qint64 rounds = state.iterations();
    state.counters["index_us"] = indexWatch.cpu(rounds);
    state.counters["sqlite_us"] = sqlWatch.cpu(rounds);
    state.counters["times_faster"] = sqlWatch.cpu(rounds) / indexWatch.cpu(rounds);
    state.counters["index_wall_us"] = indexWatch.wall(rounds);
    state.counters["sqlite_wall_us"] = sqlWatch.wall(rounds);
    wholeAndFloor.report(state, "_cold");
    state.counters["clock_overhead_us"] = Stopwatch::overhead().first / 1000.0;
    state.counters["sql_way"] = double(way);
    state.counters["matches"] = double(fromIndex.count);
}

// The index's whole call and the floor in turns, 16 of each in a row, without SQLite
// between the rounds.
void wholeCall(benchmark::State &state, const Selection &selection)
{
    Library &lib = library(int(state.range(0)));
    std::mt19937_64 generator(20260601);
    const PositionSet upNext = upNextOf(lib, selection);
    const QStringList recentArtists = recentArtistsOf(lib);
    Floor floor(lib);
    WholeAndFloor wholeAndFloor(16);
    QList<IndexedTrack> records;
    for (auto _ : state) {
        wholeAndFloor.round(
            [&] { benchmark::DoNotOptimize(askIndex(lib, selection, upNext, recentArtists, generator, &records)); },
            floor);
    }
    wholeAndFloor.report(state);
}

// The index's whole call in its steps, each timed alone by thread CPU time: the
// selection, the ranking of its words, the pick and the records (as entries; and, for
// comparison, as copies of the records themselves).
void callSteps(benchmark::State &state, const Selection &selection)
{
    Library &lib = library(int(state.range(0)));
    std::mt19937_64 generator(20260601);
    const PositionSet upNext = upNextOf(lib, selection);
    const QStringList recentArtists = recentArtistsOf(lib);
    Stopwatch selectWatch;
    Stopwatch rankWatch;
    Stopwatch pickWatch;
    Stopwatch recordsWatch;
    Stopwatch copiesWatch;
    bool entriesFirst = true;
    for (auto _ : state) {
        selectWatch.start();
        const SongBits matches = lib.index.select(selection.state, lib.synthetic.sections);
        selectWatch.stop();
        rankWatch.start();
        const SongBitsRank ranked(matches);
        rankWatch.stop();
        pickWatch.start();
        const QList<qsizetype> picked = QueueSelector::pickRandomAt(pickCount, lib.index, ranked,
                                                                    {&upNext, nullptr, nullptr}, recentArtists, 3,
                                                                    generator);
        pickWatch.stop();
        // Whichever comes second finds the songs loaded: the two take turns.
        const auto entries = [&] {
            recordsWatch.start();
            benchmark::DoNotOptimize(QueueSelector::entriesAt(lib.songs, picked));
            recordsWatch.stop();
        };
        const auto copies = [&] {
            copiesWatch.start();
            benchmark::DoNotOptimize(QueueSelector::tracksAt(lib.songs, picked));
            copiesWatch.stop();
        };
        inTurns(entriesFirst, entries, copies);
    }
    const qint64 rounds = state.iterations();
    state.counters["select_us"] = selectWatch.cpu(rounds);
    state.counters["rank_us"] = rankWatch.cpu(rounds);
    state.counters["pick_us"] = pickWatch.cpu(rounds);
    state.counters["records_us"] = recordsWatch.cpu(rounds);
    state.counters["record_copies_us"] = copiesWatch.cpu(rounds);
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

// The songs heard in the last 12 hours and in the last 24 hours, asked in turns: from the
// index, which moves its last answer over the songs heard between the two moments (a
// quarter of the songs heard in the last two days), against a visit to every song.
void recentlyHeard(benchmark::State &state)
{
    Library &lib = library(int(state.range(0)));
    const std::array<QDateTime, 2> cutoffs{benchNow.addSecs(-recentlyHeardSeconds),
                                           benchNow.addSecs(-2 * recentlyHeardSeconds)};
    qsizetype heard = 0;
    size_t turn = 0;
    for (auto _ : state) {
        const QDateTime &cutoff = cutoffs[turn++ % cutoffs.size()];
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
        // SQLite takes up to a second for one answer at 1,000,000 songs: a few rounds, not one.
        benchmark::RegisterBenchmark((std::string("vsSqlite/") + selection.name).c_str(),
                                     [&selection](benchmark::State &state) { compareWithSqlite(state, selection); })
            ->Arg(100'000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("vsSqlite/") + selection.name).c_str(),
                                     [&selection](benchmark::State &state) { compareWithSqlite(state, selection); })
            ->Arg(1'000'000)
            ->MinTime(3.0)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("wholeCall/") + selection.name).c_str(),
                                     [&selection](benchmark::State &state) { wholeCall(state, selection); })
            ->Arg(100'000)
            ->Arg(1'000'000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("callSteps/") + selection.name).c_str(),
                                     [&selection](benchmark::State &state) { callSteps(state, selection); })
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
