/*
 * Checks that a queue session survives being written to a JSON file and read back, and which
 * stored content is refused whole, trimmed entry by entry, or treated as too old. Fixture builders
 * make a full and a sparse session; the tests save them, or write edited JSON straight to the
 * session path, and compare what loads. The folder is shared state of QueueSession, so it is
 * pointed at a fresh temporary directory before a test and reset afterwards. Time comes from
 * virtual clocks, which makes ages exact. The last test drives SessionSaver through a sequence of
 * steps in which each result depends on the steps before it.
 */
#include "clock.h"
#include "queuesession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime startTime(QDate(2026, 6, 1), QTime(12, 0, 30), Qt::UTC);

// Well-formed IDs are exactly 16 hexadecimal digits in either case; songC covers lower case. The
// fixtures must keep to this form, because malformed IDs are dropped on decoding and the
// comparisons would then fail.
const QString songA = u"0123456789ABCDEF"_s;
const QString songB = u"FEDCBA9876543210"_s;
const QString songC = u"00000000000000aa"_s;
const QString streamedID = u"ABCDEF0123456789"_s;

// The dates are offsets from startTime rather than from the current time, so every call gives an
// equal Track. The round trip and the dropped-entry rows compare songs from separate calls and
// rely on that.
Track streamedSong()
{
    return Track::make(streamedID, u"Tide"_s, u"Ōsaka Trio"_s, {}, u"Night"_s, u"Jazz"_s, 2019,
                       80, false, u"[tags: +Jazz;]"_s, startTime.addDays(-3), 1, 4, 245.5, true,
                       true, 991, true, false, false, startTime.addSecs(-7200));
}

// Every field set, as a running Guru list with one streamed song would save it.
QueueSession fullSession()
{
    QueueSession s;
    s.savedAt = startTime;
    s.liveSlot = 1;
    s.liveList = {songA, streamedID, songB};
    // The optional fields idleList, currentID, guruLabel, reviewList, guruMatches and filter all
    // have to be set in this fixture. The decoding rows take them away one at a time, which tests
    // nothing if the key was never there.
    s.idleList = QStringList{songB, songC};
    s.currentID = songA;
    s.upcoming = {streamedID, songB};
    s.guruLabel = u"Guru: Tide"_s;
    s.isReviewList = true;
    s.reviewList = QStringList{songA, streamedID, songB};
    // fingerprint_data and notEncodable_data overwrite the score of entry 0, so this list needs at
    // least one match, and its score must differ from the 0.5 used there.
    s.guruMatches = QList<QueueSession::Match>{{songB, 0.75, {u"same era"_s, u"liked artist"_s}}};
    s.reasons = {{songB, u"same era"_s}};
    s.streamed = {streamedSong()};
    s.sourcePlaylists = {{streamedID, u"Tavorin Discover"_s}};
    s.catalogIDs = {{streamedID, u"1440857781"_s}};
    s.artworkURLs = {{streamedID, QUrl(u"https://is1.example.com/image/600x600bb.jpg"_s)}};
    s.removed = {songC};
    s.recentArtists = {u"Ōsaka Trio"_s, u"Nils"_s};
    FilterState filter;
    // One fingerprint row clears favorite and expects a different fingerprint, so it must hold a
    // value here.
    filter.favorite = TriState::exclude;
    filter.released = YearRange{1980, 1989};
    s.filter = filter;
    return s;
}

// A list without Guru state, review list, idle twin or songs from outside the library.
QueueSession minimalSession()
{
    QueueSession s;
    s.savedAt = startTime;
    s.liveList = {songA, songB};
    s.upcoming = {songB};
    return s;
}

// The result is dereferenced unchecked: toJson gives an empty optional for a session that cannot
// be encoded, so fullSession must stay encodable, with finite scores and durations.
QJsonObject fullObject()
{
    return *fullSession().toJson();
}

// Puts raw bytes at the session path without going through save, so content that save would not
// produce can be tested. QFile does not create folders, so callers first point the folder at one
// that exists. The bytes are flushed and the file closed when the local QFile goes out of scope,
// before the caller loads.
void writeFile(const QByteArray &bytes)
{
    QFile file(QueueSession::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeObject(const QJsonObject &object)
{
    writeFile(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name, and init and cleanup run around every row, so no row sees a file left by another.
class TestQueueSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to save and load as a plain pointer while the test keeps ownership. It moves only
    // through advance, which takes milliseconds.
    std::unique_ptr<VirtualClock> m_clock;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A folder that does not exist yet: the save makes it.
        QueueSession::setFolder(m_dir->path() + u"/data/Tavorin"_s);
        m_clock = std::make_unique<VirtualClock>(startTime);
    }

    // The folder outlives the test object's directory, so it is set back to the default here;
    // otherwise it would go on naming a temporary directory that is later deleted.
    void cleanup() { QueueSession::setFolder({}); }

    void fileLivesInTheDataFolder()
    {
        // An empty folder selects the default location, undoing what init set. Only the path is
        // compared and nothing is saved, so the user's real session file is not touched.
        QueueSession::setFolder({});
        QCOMPARE(QueueSession::filePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + u"/Tavorin/queue-session.json"_s);
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("every field set") << true;
        QTest::newRow("optional fields absent, nothing streamed") << false;
    }

    void roundTrip()
    {
        QFETCH(bool, full);
        const QueueSession session = full ? fullSession() : minimalSession();
        m_clock->advance(1500); // the save time keeps whole seconds only
        QVERIFY(session.save(m_clock.get()));
        // Loading a minute later shows that the loaded savedAt comes from the file and not from
        // the clock passed to load.
        m_clock->advance(60'000);

        const auto loaded = QueueSession::load(m_clock.get());
        QVERIFY(loaded);
        // save stamps the file with its clock and ignores session.savedAt, which is still
        // 12:00:30. The clock stood at 12:00:31.5, the fraction is cut off, and 12:00:31 comes
        // back, one second after startTime.
        QCOMPARE(loaded->savedAt, startTime.addSecs(1));
        // The two save times differ by a second, yet the fingerprints match because savedAt is not
        // part of them. The comparisons after this one show which field went wrong when a
        // fingerprint differs.
        QCOMPARE(loaded->fingerprint(), session.fingerprint());
        QCOMPARE(loaded->streamed, session.streamed);
        QCOMPARE(loaded->guruMatches, session.guruMatches);
        QCOMPARE(loaded->filter, session.filter);
        QCOMPARE(loaded->artworkURLs, session.artworkURLs);
        QCOMPARE(loaded->currentID, session.currentID);
        QCOMPARE(loaded->idleList, session.idleList);

        // Compact, required keys always written, absent optionals left out (never null).
        QFile file(QueueSession::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(object.value("savedAt"_L1).toString(), u"2026-06-01T12:00:31Z"_s);
        // The sparse session leaves most of these empty, but their keys must still be written:
        // load refuses a file that lacks a required key, so omitting an empty list would make the
        // session unreadable.
        for (const char *key : {"streamed", "sourcePlaylists", "catalogIDs", "artworkURLs",
                                "removed", "recentArtists", "reasons", "isReviewList"})
            QVERIFY2(object.contains(QLatin1StringView(key)), key);
        QCOMPARE(object.contains("guruMatches"_L1), full);
        QCOMPARE(object.contains("filter"_L1), full);
        QVERIFY(!bytes.contains("null"));
    }

    // What makes the whole file count as absent, and what does not.
    void decoding_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        QTest::addColumn<bool>("loads");

        // Together with the optional keys in the next loop, this names the fields of the format. A
        // new field belongs in one of the two lists, depending on whether older files without it
        // should still load.
        for (const char *key : {"savedAt", "liveSlot", "liveList", "upcoming", "isReviewList",
                                "reasons", "streamed", "sourcePlaylists", "catalogIDs",
                                "artworkURLs", "removed", "recentArtists"}) {
            QTest::addRow("required %s missing", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Undefined) << false;
        }
        for (const char *key : {"idleList", "currentID", "guruLabel", "reviewList", "guruMatches", "filter"}) {
            QTest::addRow("optional %s missing", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Undefined) << true;
            // Null is accepted on reading as another way to say absent, although save never writes
            // it.
            QTest::addRow("optional %s null", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Null) << true;
        }
        QTest::newRow("unknown key ignored") << u"shuffle"_s << QJsonValue(true) << true;
        // The time rows would be only 30 seconds old on the test clock, which stands at 12:00:30,
        // so they are refused for their form and not their age. The offset row even names the same
        // instant as 12:00:00Z.
        QTest::newRow("savedAt with fractional seconds") << u"savedAt"_s << QJsonValue(u"2026-06-01T12:00:00.250Z"_s) << false;
        QTest::newRow("savedAt with an offset") << u"savedAt"_s << QJsonValue(u"2026-06-01T14:00:00+02:00"_s) << false;
        QTest::newRow("savedAt without a zone") << u"savedAt"_s << QJsonValue(u"2026-06-01T12:00:00"_s) << false;
        QTest::newRow("savedAt as a number") << u"savedAt"_s << QJsonValue(802000000.0) << false;
        // The slot must be a whole number in range: 1 loads in the full session, while 2, 0.5 and
        // the text "1" make the file count as absent instead of being rounded or converted.
        QTest::newRow("liveSlot 2") << u"liveSlot"_s << QJsonValue(2) << false;
        QTest::newRow("liveSlot 0.5") << u"liveSlot"_s << QJsonValue(0.5) << false;
        QTest::newRow("liveSlot as text") << u"liveSlot"_s << QJsonValue(u"1"_s) << false;
        QTest::newRow("isReviewList as a number") << u"isReviewList"_s << QJsonValue(1) << false;
        QTest::newRow("upcoming holding a number") << u"upcoming"_s << QJsonValue(QJsonArray{songA, 7}) << false;
        QTest::newRow("upcoming as an object") << u"upcoming"_s << QJsonValue(QJsonObject()) << false;
        QTest::newRow("reasons with a non-text value") << u"reasons"_s << QJsonValue(QJsonObject{{songA, 3}}) << false;
        // A structural error inside one entry refuses the whole file. This differs from a complete
        // entry with a malformed ID, which is dropped alone in outsideValuesDropped.
        QTest::newRow("guruMatches entry without score") << u"guruMatches"_s
            << QJsonValue(QJsonArray{QJsonObject{{"id"_L1, songA}, {"reasons"_L1, QJsonArray()}}}) << false;
        QTest::newRow("guruMatches entry not an object") << u"guruMatches"_s << QJsonValue(QJsonArray{songA}) << false;
        QTest::newRow("streamed song missing a key") << u"streamed"_s
            << QJsonValue(QJsonArray{QJsonObject{{"id"_L1, streamedID}}}) << false;
        QTest::newRow("filter of the wrong form") << u"filter"_s << QJsonValue(QJsonObject{{"names"_L1, 3}}) << false;
    }

    void decoding()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, loads);

        QJsonObject object = fullObject();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        // The folder from init does not exist until a save makes it, and this test writes the file
        // directly, so it uses the temporary directory itself.
        QueueSession::setFolder(m_dir->path());
        writeObject(object);
        // The unedited object carries startTime as its save time and the clock still stands there,
        // so its age is zero and only the edited key can cause a refusal.
        QCOMPARE(QueueSession::load(m_clock.get()).has_value(), loads);
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Cutting nine bytes removes at least the closing brace, so the parser meets an unfinished
        // object, as after an interrupted write.
        QTest::newRow("cut short") << QJsonDocument(fullObject()).toJson(QJsonDocument::Compact).chopped(9);
        // Valid JSON, but the top level must be an object.
        QTest::newRow("an array") << QByteArray("[1,2]");
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n");
    }

    void unreadableFile()
    {
        QFETCH(QByteArray, bytes);
        QueueSession::setFolder(m_dir->path());
        writeFile(bytes);
        QVERIFY(!QueueSession::load(m_clock.get()));
    }

    // init names a folder that has not been created, so this covers a missing folder as well as a
    // missing file.
    void missingFileIsNoSession() { QVERIFY(!QueueSession::load(m_clock.get())); }

    // Seconds between the save and the load; negative: the save time lies in the future.
    void age_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("loads");
        QTest::newRow("just saved") << qint64(0) << true;
        QTest::newRow("a minute") << qint64(60) << true;
        // The limit is 3 × 86400 = 259200 seconds and is itself excluded: 259199 still loads,
        // 259200 does not.
        QTest::newRow("one second short of 3 days") << qint64(259199) << true;
        QTest::newRow("exactly 3 days") << qint64(259200) << false;
        QTest::newRow("a week") << qint64(7 * 86400) << false;
        // Loaded, but never fresh for the engine (see the resume tests).
        QTest::newRow("one second in the future") << qint64(-1) << true;
        QTest::newRow("a year in the future") << qint64(-365 * 86400) << true;
    }

    void age()
    {
        QFETCH(qint64, age);
        QFETCH(bool, loads);
        // Two separate clocks fix both ends. With age 259200 the file is saved on 1 June at
        // 12:00:30 and loaded on 4 June at 12:00:30, which is refused.
        VirtualClock saveClock(startTime);
        QVERIFY(fullSession().save(&saveClock));
        VirtualClock loadClock(startTime.addSecs(age));
        QCOMPARE(QueueSession::load(&loadClock).has_value(), loads);
        // The file is neither deleted nor changed by a refused load.
        QVERIFY(QFile::exists(QueueSession::filePath()));
    }

    // Malformed persistent IDs and unsafe values are dropped entry by entry; the rest of
    // the session stays. Compared in the coded form.
    void outsideValuesDropped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QJsonValue>("kept"); // undefined: the optional key is absent

        const QString injection = u"0123\" & (do shell script \"rm -rf ~\") & \""_s;
        // In order: a letter beyond F, 15 digits, 17 digits, a full-width zero that only looks
        // like a digit, an empty text, 15 digits plus a newline that bring the length to 16, and
        // text with quotes and script syntax. Checking the length alone, or accepting any Unicode
        // digit, would let some of these through.
        const QJsonArray badIDs{u"0123456789ABCDEG"_s, u"0123456789ABCDE"_s,
                                u"0123456789ABCDEF0"_s, u"０123456789ABCDEF"_s, u""_s,
                                u"0123456789abcde\n"_s, injection};
        // The good ID goes between malformed ones, at index 2, so a decoder that stops at the
        // first bad entry, or looks only at the ends, fails the row.
        auto withGood = [&badIDs](const QString &good) {
            QJsonArray list = badIDs;
            list.insert(2, good);
            return list;
        };
        // Every key gets the same acceptable value, so only the form of the key decides whether an
        // entry stays.
        auto objectWith = [&badIDs](const QString &good, const QJsonValue &value) {
            QJsonObject object{{good, value}};
            for (const QJsonValue &bad : badIDs)
                object.insert(bad.toString(), value);
            return object;
        };
        const QJsonArray onlyA{songA};

        for (const char *key : {"liveList", "idleList", "upcoming", "reviewList", "removed"})
            QTest::addRow("%s", key) << QString::fromLatin1(key) << QJsonValue(withGood(songA)) << QJsonValue(onlyA);
        // A single value has no entries to drop, so the field itself becomes absent and the
        // session still loads.
        QTest::newRow("currentID malformed becomes absent") << u"currentID"_s << QJsonValue(injection) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("currentID lower case kept") << u"currentID"_s << QJsonValue(songC) << QJsonValue(songC);
        const std::pair<const char *, QString> maps[] = {
            {"reasons", u"why"_s}, {"catalogIDs", u"17"_s},
            {"sourcePlaylists", u"Tavorin Discover"_s}, {"artworkURLs", u"https://a.example/1.jpg"_s}};
        for (const auto &[key, value] : maps) {
            QTest::addRow("%s keys", key) << QString::fromLatin1(key) << QJsonValue(objectWith(songA, value))
                                          << QJsonValue(QJsonObject{{songA, value}});
        }
        // songA holds the good value, other songs the bad ones.
        auto goodAndBad = [](const QString &good, const QStringList &bad) {
            const QStringList others{songB, songC, streamedID, u"00000000000000BB"_s, u"00000000000000CC"_s};
            QJsonObject object{{songA, good}};
            for (qsizetype i = 0; i < bad.size(); ++i)
                object.insert(others.at(i), bad.at(i));
            return QJsonValue(object);
        };
        QTest::newRow("sourcePlaylists names with control characters or empty")
            << u"sourcePlaylists"_s
            << goodAndBad(u"Tavorin Next 21:04"_s, {u"Mix\nend tell"_s, u""_s, u"Tab\there"_s, u"Line\u2028break"_s})
            << goodAndBad(u"Tavorin Next 21:04"_s, {});
        QTest::newRow("sourcePlaylists names with quotes are kept (the bridge quotes them)")
            << u"sourcePlaylists"_s << goodAndBad(u"Mix \"B\\side\""_s, {}) << goodAndBad(u"Mix \"B\\side\""_s, {});
        // The bad values are a file address, a path without a scheme, another scheme, an https
        // address without a host, and ftp. Plain http is kept as well as https.
        QTest::newRow("artworkURLs: only absolute http(s) addresses")
            << u"artworkURLs"_s
            << goodAndBad(u"http://a.example/1.jpg"_s, {u"file:///etc/passwd"_s, u"/local/image.jpg"_s,
                                                        u"javascript:alert(1)"_s, u"https://"_s, u"ftp://a.example/1.jpg"_s})
            << goodAndBad(u"http://a.example/1.jpg"_s, {});

        QJsonArray matches;
        // Each match is complete apart from its ID, so a malformed one costs only that match; the
        // one for songB remains with its score and reasons.
        for (const QJsonValue &id : withGood(songB))
            matches.append(QJsonObject{{"id"_L1, id}, {"score"_L1, 0.5}, {"reasons"_L1, QJsonArray{u"x"_s}}});
        QTest::newRow("guruMatches")
            << u"guruMatches"_s << QJsonValue(matches)
            << QJsonValue(QJsonArray{QJsonObject{{"id"_L1, songB}, {"score"_L1, 0.5}, {"reasons"_L1, QJsonArray{u"x"_s}}}});

        QJsonArray tracks;
        for (const QJsonValue &id : withGood(streamedID)) {
            // Copies of one complete song that differ only in ID, so the missing-key rule, which
            // would refuse the whole session, does not come into play.
            Track track = streamedSong();
            track.id = id.toString();
            tracks.append(track.toJson());
        }
        QTest::newRow("streamed songs") << u"streamed"_s << QJsonValue(tracks)
                                        << QJsonValue(QJsonArray{streamedSong().toJson()});
    }

    void outsideValuesDropped()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, stored);
        QFETCH(QJsonValue, kept);

        QJsonObject object = fullObject();
        object.insert(key, stored);
        const auto session = QueueSession::fromJson(object);
        QVERIFY(session);
        const QJsonObject decoded = *session->toJson();
        // value returns Undefined for a key that is not there, which is how the row expecting an
        // absent currentID matches.
        QCOMPARE(decoded.value(key), kept);
        // Everything else is untouched.
        object.remove(key);
        QJsonObject rest = decoded;
        rest.remove(key);
        // Dropping entries from one field must not prune the others. In the liveList row only
        // songA remains there, while upcoming still holds streamedID and songB: decoding does not
        // check the lists against each other.
        QCOMPARE(rest, object);
    }

    void fingerprint_data()
    {
        QTest::addColumn<QueueSession>("other");
        QTest::addColumn<bool>("same");

        // Each row changes one thing in a fresh copy, so the result can be traced to that field.
        // The saver depends on both directions: a fingerprint that included the save time would
        // cause a write at every step, and one that missed a field would lose edits to it.
        QueueSession later = fullSession();
        later.savedAt = startTime.addSecs(10);
        QTest::newRow("only the save time differs") << later << true;
        QueueSession edited = fullSession();
        edited.upcoming.removeLast();
        QTest::newRow("Up Next differs") << edited << false;
        QueueSession filtered = fullSession();
        filtered.filter->favorite.reset();
        QTest::newRow("the filter differs") << filtered << false;
        QueueSession scored = fullSession();
        (*scored.guruMatches)[0].score = 0.5;
        QTest::newRow("a match score differs") << scored << false;
    }

    void fingerprint()
    {
        QFETCH(QueueSession, other);
        QFETCH(bool, same);
        const auto first = fullSession().fingerprint();
        const auto second = other.fingerprint();
        // Both optionals must hold a value before they are dereferenced; two empty ones would also
        // say nothing about equality.
        QVERIFY(first && second);
        QCOMPARE(*first == *second, same);
    }

    void notEncodable_data()
    {
        QTest::addColumn<QueueSession>("session");
        // JSON has no form for NaN or infinity. One such number anywhere makes the whole session
        // unencodable, rather than being written as null or left out.
        QueueSession badScore = fullSession();
        (*badScore.guruMatches)[0].score = qQNaN();
        QTest::newRow("a match score that is not a number") << badScore;
        QueueSession badLength = fullSession();
        badLength.streamed[0].duration = qInf();
        QTest::newRow("an endless streamed song") << badLength;
    }

    void notEncodable()
    {
        QFETCH(QueueSession, session);
        QVERIFY(!session.fingerprint());
        QVERIFY(!session.save(m_clock.get()));
        // The refusal comes before anything is written, so no empty or partial file appears.
        QVERIFY(!QFile::exists(QueueSession::filePath()));
        SessionSaver saver;
        // The saver reports this apart from writeFailed, so a caller can tell a session that
        // cannot be stored from a disk problem.
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), SessionSaver::Outcome::notEncodable);
    }

    // The save step of the running app, every 10 seconds.
    void saverWritesChangesAndRetriesFailures()
    {
        using Outcome = SessionSaver::Outcome;
        SessionSaver saver;
        QCOMPARE(saver.saveIfChanged(std::nullopt, m_clock.get()), Outcome::noSnapshot);
        QVERIFY(!QFile::exists(QueueSession::filePath()));

        QueueSession session = fullSession();
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::saved);
        m_clock->advance(10'000);
        // The new save time mimics a fresh snapshot of an unchanged queue; the saver must still
        // see no change, since the fingerprint leaves savedAt out.
        session.savedAt = m_clock->now();
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::unchanged);
        QCOMPARE(QueueSession::load(m_clock.get())->savedAt, startTime); // written once

        // The folder cannot be made: the write fails and is tried again at every step
        // until it succeeds.
        const QString blocked = m_dir->path() + u"/blocked"_s;
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QueueSession::setFolder(blocked + u"/Tavorin"_s);
        // The edit makes the session differ from the one last written, so the next step has
        // something to write.
        session.upcoming.append(songC);
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::writeFailed);
        m_clock->advance(10'000);
        // A second writeFailed, not unchanged, shows that the saver remembers a session as written
        // only after the write succeeds. If it noted the fingerprint earlier, the edit would never
        // reach the disk.
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::writeFailed);
        QVERIFY(QFile::remove(blocked));
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::saved);
        QCOMPARE(QueueSession::load(m_clock.get())->upcoming, session.upcoming);
        // After the successful retry the new fingerprint counts as written, so the same session is
        // not written again.
        QCOMPARE(saver.saveIfChanged(session, m_clock.get()), Outcome::unchanged);
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQueueSession)
#include "tst_queuesession.moc"
