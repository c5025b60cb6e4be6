// The stand-in's library file read track by track against the same file read as one
// document: the same library, or the same complaint, for sound and broken files alike.
#include "clock.h"
#include "demolibrary.h"
#include "libraryfile.h"
#include "libraryjson.h"
#include "playermodel.h"

#include <QFile>
#include <QJsonArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text with every single quote made a double one, to keep the files below readable.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

// A complaint expected, whichever the whole document gives.
const QString someComplaint = QStringLiteral("(some complaint)");

// Quotes, backslashes and braces inside texts, escaped as JSON escapes them.
const QByteArray escapedTexts = ",\"name\":\"a \\\"}]{[\\\" b \\\\\",\"album\":\"\\\\\\\"\\u007d\"";

// Ends with a comma inside a still open object, so whatever is joined to it has to bring another
// key and the closing brace. A row with no further key takes the comma off first.
const QByteArray head = q("{'format':'tavorin-music-library','version':1,");

// Builds one closed track object. Only the fixed parts pass through q(); id and more go in byte
// for byte, so more must start with its own comma and already carry double quotes. track("A1", 1,
// q(",'year':5")) gives {"persistentID":"A1","databaseID":1,"year":5}.
QByteArray track(const QByteArray &id, int databaseID, const QByteArray &more = {})
{
    return q("{'persistentID':'") + id + q("','databaseID':") + QByteArray::number(databaseID) + more + '}';
}

// A sound file of three tracks, a playlist and the player, as the stand-in writes it.
QByteArray soundFile()
{
    // The third track has no name, and both the playlist and the player refer to it by persistent
    // ID, so references between the sections of the file are covered as well. Rows below cut and
    // alter this text by searching for pieces of it, such as "Two" or "playlists".
    return head + q("'tracks':[") + track("00000000000000A1", 1, q(",'name':'One','duration':200")) + ','
        + track("00000000000000A2", 2, q(",'name':'Two'")) + ',' + track("00000000000000A3", 3) + "],"
        + q("'playlists':[{'name':'List','trackIDs':['00000000000000A1','00000000000000A3']}],")
        + q("'player':{'state':'paused','currentTrackID':'00000000000000A3','currentPlaylist':'List','position':4.5}}");
}

// What the whole document gives, as the file was read before it was read track by track.
std::expected<PlayerModel, QString> readWhole(const QString &path, Clock *clock)
{
    // Parsing finishes before the content is looked at, so a syntax error late in the file wins
    // over a bad value in an earlier track. The track-by-track read has to report in the same
    // order.
    const auto json = LibraryFile::read(path);
    if (!json)
        return std::unexpected(json.error());
    return LibraryJson::read(*json, clock);
}

} // namespace

// The whole-document read is the yardstick, so rows need not spell out the library they expect.
// Two reads that err alike would still agree, which is why escapedTextsArriveWhole() checks
// against fixed texts.
class TestLibraryFile : public QObject
{
    Q_OBJECT

    // Reads the file track by track and as one document: the same library or the same
    // complaint (handed back; empty when the file loads), and whether it was read track
    // by track.
    static void compareReads(const QByteArray &file, bool streamed, QString *complaint = nullptr)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        QFile out(path);
        // A failed check here returns from this helper, not from the test that called it, and
        // leaves *complaint unset. A caller with more to do must ask QTest::currentTestFailed()
        // first.
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes what QFile still buffers. The reads below open the file again by its
        // path and could otherwise find it short or empty.
        out.close();

        VirtualClock clock;
        const auto whole = readWhole(path, &clock);
        auto read = LibraryFile::readLibrary(path, &clock);
        // Has to come before the comparisons below: once both reads are known to have succeeded or
        // failed alike, taking the value or the error of either one is valid.
        QCOMPARE(read.has_value(), whole.has_value());
        // Libraries are compared through the JSON written from them, so a difference shows in
        // whatever field the writer puts out.
        if (whole)
            QCOMPARE(LibraryJson::write(*read), LibraryJson::write(const_cast<PlayerModel &>(*whole)));
        else
            QCOMPARE(read.error(), whole.error());
        // Called on the bytes directly, without the fallback of readLibrary(). No value means that
        // the streamed reader left the file alone, which happens for broken files but also for
        // some sound ones, so streamed may be false while the file loads.
        QCOMPARE(LibraryJson::readStreamed(file, &clock).has_value(), streamed);
        if (complaint)
            *complaint = whole ? QString() : whole.error();
    }

private slots:
    // A row whose message is someComplaint still demands that the file is refused; only the
    // wording is left to the comparison of the two reads.
    void sameAsTheWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Whether the file is read track by track, rather than handed to the whole read.
        QTest::addColumn<bool>("streamed");
        // The complaint, or empty when the file loads.
        QTest::addColumn<QString>("message");

        const QByteArray sound = soundFile();
        QTest::newRow("sound") << sound << true << QString();
        QTest::newRow("empty track list") << head + q("'tracks':[]}") << true << QString();
        // Chopping the comma leaves an object with just the format and version keys, which loads
        // as a library without tracks.
        QTest::newRow("no tracks at all") << head.chopped(1) + '}' << true << QString();
        // None of the texts in the sound file holds a comma, colon, bracket or brace, so the added
        // white space falls between tokens and the content stays the same.
        QTest::newRow("spread over lines")
            << QByteArray(sound).replace(",", " ,\n\t").replace(":", "\r\n: ").replace("[", "[ ").replace("{", "{\n")
            << true << QString();
        // A scan that matched brackets without minding quotes and backslashes would end this track
        // inside its name.
        QTest::newRow("escaped quotes and braces in a text")
            << head + q("'tracks':[") + track("00000000000000A1", 1, escapedTexts)
                   + "]}"
            << true << QString();
        QTest::newRow("unknown field in a track")
            << head + q("'tracks':[") + track("00000000000000A1", 1, q(",'mood':{'x':['}',1,[]]}")) + "]}" << true
            << QString();
        // Unlike an unknown field inside a track, one at the top makes the streamed reader give
        // up. The file still loads through the whole read, hence false with no complaint.
        QTest::newRow("unknown field at the top") << head + q("'mood':'calm','tracks':[]}") << false << QString();
        QTest::newRow("key given twice at the top")
            << head + q("'tracks':[],'tracks':[") + track("00000000000000A1", 1) + "]}" << false << QString();
        // The file object, the track list and the track object are three levels, and 1022 nested
        // lists make 1025. An unknown field is skipped, yet nesting this deep must still get the
        // file refused.
        QTest::newRow("deep unknown field in a track")
            << head + q("'tracks':[")
                   + track("00000000000000A1", 1, ",\"deep\":" + QByteArray(1022, '[') + QByteArray(1022, ']')) + "]}"
            << false << someComplaint;

        // The cut keeps the opening quote of the name and nothing after it. The complaint names
        // the byte one past the length of the text that is left.
        QTest::newRow("cut short in a track")
            << sound.left(sound.indexOf("Two")) << false
            << QStringLiteral("not valid JSON (unterminated string at byte %1)").arg(sound.indexOf("Two") + 1);
        // Here the cut falls after the comma that follows the track list, and the complaint names
        // the length of the remaining text itself, with no byte added. All three tracks are
        // complete, so the streamed reader must not settle for them.
        QTest::newRow("cut short after the tracks")
            << sound.left(sound.indexOf("\"playlists\"")) << false
            << QStringLiteral("not valid JSON (unterminated object at byte %1)").arg(sound.indexOf("\"playlists\""));
        // The first track has a rating out of range, and the second loses its last three bytes,
        // ending at the databaseID key. Track by track the rating is met first, but the whole
        // document fails on the cut, and that is the complaint both reads must give.
        QTest::newRow("bad track after a cut") << head + q("'tracks':[") + track("00000000000000A1", 1, q(",'rating':101"))
                                                      + "," + track("00000000000000A2", 2).chopped(3)
                                               << false << someComplaint;
        QTest::newRow("broken track") << head + q("'tracks':[{'persistentID':'00000000000000A1','databaseID':1,}]}")
                                      << false << someComplaint;
        QTest::newRow("comma after the last track")
            << head + q("'tracks':[") + track("00000000000000A1", 1) + ",]}" << false << someComplaint;
        // The library is complete before the stray byte, so a reader has to look past the closing
        // brace to notice it.
        QTest::newRow("garbage after the end") << sound + "x" << false << someComplaint;
        QTest::newRow("empty file") << QByteArray() << false << someComplaint;
        QTest::newRow("a list, not an object") << QByteArray("[]") << false << QStringLiteral("not a JSON object");
        QTest::newRow("empty object") << QByteArray("{}") << false
                                      << QStringLiteral("library file: \"format\" must be \"tavorin-music-library\"");
        QTest::newRow("wrong version") << QByteArray(sound).replace("\"version\":1", "\"version\":2") << false
                                       << QStringLiteral("library file: \"version\" must be 1");
        // The message counts tracks from 1 and by place in the list, so a reader that takes tracks
        // singly has to keep count.
        QTest::newRow("rating out of range")
            << head + q("'tracks':[") + track("00000000000000A1", 1) + ',' + track("00000000000000A2", 2, q(",'rating':101"))
                   + "]}"
            << false << QStringLiteral("track 2: \"rating\" must be a whole number from 0 to 100");
        QTest::newRow("track that is not an object") << head + q("'tracks':[3]}") << false
                                                     << QStringLiteral("track 1 is not an object");
        QTest::newRow("tracks that are no list") << head + q("'tracks':{}}") << false
                                                 << QStringLiteral("library file: \"tracks\" must be a list");
        // Null counts as no list given, so the file loads, while the empty object in the row above
        // it is refused. The streamed reader leaves the null to the whole read.
        QTest::newRow("tracks null") << head + q("'tracks':null}") << false << QString();
        QTest::newRow("player that is no object") << head + q("'player':'on'}") << false
                                                  << QStringLiteral("library file: \"player\" must be an object");
    }

    void sameAsTheWholeDocument()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, streamed);
        QFETCH(QString, message);
        QString complaint;
        compareReads(file, streamed, &complaint);
        // The helper's failed check has not ended this function, and the complaint may never have
        // been filled in.
        if (QTest::currentTestFailed())
            return;
        // An empty complaint means that the file loaded, so a row that expects any message,
        // someComplaint included, fails here.
        if (complaint.isEmpty())
            QVERIFY(message.isEmpty());
        else if (message != someComplaint)
            QCOMPARE(complaint, message);
    }

    void escapedTextsArriveWhole()
    {
        const QByteArray file
            = head + q("'tracks':[") + track("00000000000000A1", 1, escapedTexts) + "]}";
        VirtualClock clock;
        // Read without the fallback, so the texts can only come from the streamed reader's own
        // handling of escapes.
        auto read = LibraryJson::readStreamed(file, &clock);
        QVERIFY(read);
        QCOMPARE(read->track(1)->name, QStringLiteral("a \"}]{[\" b \\"));
        QCOMPARE(read->track(1)->album, QStringLiteral("\\\"}"));
    }

    // Track objects read straight from their text against the same read as JSON objects:
    // every form of every field, and whether the track reader takes the file itself or
    // leaves it to the whole-document read.
    void tracksReadAsJsonObjectsAre_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("streamed");

        // The images are carried as bytes, so any bytes in base64 will do. The result holds no
        // single quote that q() could alter.
        const QByteArray png = QByteArray("\x89PNG fake image").toBase64();
        QTest::newRow("every field as the stand-in writes it")
            << q(",'name':'N','artist':'A','albumArtist':'AA','album':'Al','genre':'Pop','composer':'C',"
                 "'kind':'MPEG audio file','year':1983,'rating':80,'ratingKind':'computed','comment':'c',"
                 "'dateAdded':'2020-01-02T03:04:05Z','discNumber':1,'discCount':2,'trackNumber':3,'trackCount':12,"
                 "'bpm':120,'duration':215.3,'enabled':false,'cloudStatus':'kMat','mediaKind':'kMdS',"
                 "'favorited':true,'disliked':false,'compilation':true,'playedDate':'2021-02-03T04:05:06.789Z',"
                 "'playedCount':7,'skippedDate':null,'skippedCount':0,'bitRate':256,'sampleRate':44100,"
                 "'inLibrary':false,'artworks':['")
                   + png + q("','") + png + q("']")
            << true;
        QTest::newRow("every optional field null")
            << q(",'name':null,'artist':null,'albumArtist':null,'album':null,'genre':null,'composer':null,"
                 "'kind':null,'year':null,'rating':null,'ratingKind':null,'comment':null,'dateAdded':null,"
                 "'discNumber':null,'trackCount':null,'duration':null,'enabled':null,'cloudStatus':null,"
                 "'mediaKind':null,'favorited':null,'playedDate':null,'inLibrary':null,'artwork':null,'artworks':null")
            << true;
        QTest::newRow("one artwork and more") << q(",'artwork':'") + png + q("','artworks':['") + png + q("']") << true;
        QTest::newRow("texts beyond ASCII, raw and escaped")
            << QByteArray(",\"name\":\"Caf\xc3\xa9 \xf0\x9f\x8e\xb5\",\"artist\":\"Caf\\u00e9\\n\\t\\/\\b\\f\\r\\u0000\"")
            << true;
        QTest::newRow("a comment over the player's limit") << q(",'comment':'") + QByteArray(300, 'x') + q("'") << true;
        // The row adds no fields: tracksReadAsJsonObjectsAre() recognises it by its name and
        // changes the ID instead. Renaming the row here alone would quietly turn it into a plain
        // track.
        QTest::newRow("lower-case persistent ID") << QByteArray() << true;
        QTest::newRow("dates in other ISO 8601 forms")
            << q(",'dateAdded':'2020-01-02T03:04:05+02:00','playedDate':'2020-01-02T03:04:05.5Z',"
                 "'skippedDate':'2020-01-02T24:00:00Z'")
            << true;
        // Whole numbers are judged by value, not spelling: 1.983e3 is the year 1983 and 1.0 is
        // disc 1. The played count is the largest a signed 32-bit integer holds.
        QTest::newRow("numbers written otherwise")
            << q(",'year':1.983e3,'rating':-0,'discNumber':1.0,'duration':1E-3,'playedCount':2147483647,"
                 "'bpm':0.0e5")
            << true;
        QTest::newRow("duration beyond a week") << q(",'duration':1e12") << true;
        // Two characters, but four bytes in UTF-8, and the file loads. The row "code of three
        // characters" has three of both and is turned down.
        QTest::newRow("codes of two-byte characters") << QByteArray(",\"cloudStatus\":\"\xc3\xa9\xc3\xa9\"") << true;
        QTest::newRow("unknown fields of every kind")
            << q(",'x':{'a':[1,-2.5e-3,true,false,null,'}',{}],'b':{}},'y':[],'z':'\\u0041'") << true;

        QTest::newRow("surrogate pair escaped") << q(",'name':'\\ud83c\\udfb5'") << false;
        QTest::newRow("key written with an escape") << q(",'na\\u006de':'N'") << false;
        QTest::newRow("key given twice") << q(",'name':'N','name':'M'") << false;

        QTest::newRow("bad date") << q(",'dateAdded':'2020-13-02T03:04:05Z'") << false;
        QTest::newRow("year 0 date") << q(",'dateAdded':'0000-01-02T03:04:05Z'") << false;
        QTest::newRow("negative duration") << q(",'duration':-1") << false;
        QTest::newRow("rating not whole") << q(",'rating':50.5") << false;
        QTest::newRow("rating as text") << q(",'rating':'50'") << false;
        QTest::newRow("year beyond 9999") << q(",'year':10000") << false;
        QTest::newRow("other rating kind") << q(",'ratingKind':'other'") << false;
        QTest::newRow("code of three characters") << q(",'mediaKind':'kMd'") << false;
        QTest::newRow("bad base64") << q(",'artwork':'***'") << false;
        QTest::newRow("artworks holding null") << q(",'artworks':[null]") << false;
        QTest::newRow("name as a number") << q(",'name':5") << false;
        QTest::newRow("enabled as a number") << q(",'enabled':1") << false;
        QTest::newRow("leading zero") << q(",'year':01") << false;
        QTest::newRow("number cut short") << q(",'year':1e") << false;
        // The byte C3 opens a two-byte sequence, but the closing quote follows it.
        QTest::newRow("bad UTF-8") << QByteArray(",\"name\":\"\xc3\"") << false;
        QTest::newRow("unknown escape") << q(",'name':'\\x'") << false;
        // Beyond the largest double, about 1.8e308, whereas the 1e12 above is an ordinary number
        // that is merely too long for a song.
        QTest::newRow("number too large") << q(",'duration':1e400") << false;
    }

    void tracksReadAsJsonObjectsAre()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, streamed);
        // Two tracks holding the fields, so that texts and images shared between them show.
        const QByteArray id = QTest::currentDataTag() == QByteArray("lower-case persistent ID") ? "00000000000000a1"
                                                                                                : "00000000000000A1";
        // The two IDs differ in their last digit, so the file is not turned down for a repeated
        // ID. Nothing follows the call, so a failure inside it needs no check here.
        compareReads(head + q("'tracks':[") + track(id, 1, fields) + ',' + track("00000000000000A2", 2, fields) + "]}",
                     streamed);
    }

    // A write killed part-way leaves its temporary beside the library; only those go, not
    // the user's own copies beside it.
    void leftoversOfKilledWritesAreRemoved()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("library.json"));
        QVERIFY(LibraryFile::write(path, QJsonObject{{QStringLiteral("tracks"), QJsonArray()}}));
        // Listed in sorted order, capital Z before small a, because the sorted result is compared
        // with this list as it stands.
        const QStringList leftovers{QStringLiteral(".library.json.tavorin-save-ZZZZZZ"),
                                    QStringLiteral(".library.json.tavorin-save-aB3dE9")};
        // Each name after the first misses the pattern in one way or another: a plain backup, no
        // leading dot or marker, another library's name, and a suffix of five characters instead
        // of six.
        const QStringList kept{QStringLiteral("library.json"), QStringLiteral("library.json.backup"),
                               QStringLiteral("library.json.aB3dE9"), QStringLiteral(".other.json.tavorin-save-aB3dE9"),
                               QStringLiteral(".library.json.tavorin-save-aB3dE")};
        // mid(1) leaves out library.json, which the write above has already made; opening it for
        // writing here would empty it.
        for (const QString &name : leftovers + kept.mid(1)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList removed = LibraryFile::removeLeftovers(path);
        // The order in which a folder is listed is not something to rely on.
        removed.sort();
        QCOMPARE(removed, leftovers);
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(name));
    }

    // The demo library as the stand-in writes it comes back the same, track by track.
    void demoLibraryRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        QVERIFY(LibraryFile::write(path, DemoLibrary::generate(400, 7)));
        VirtualClock clock;
        auto whole = readWhole(path, &clock);
        QVERIFY(whole);
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Reading the bytes directly shows that the written file suits the streamed reader;
        // readLibrary() would hide a refusal behind its fallback.
        auto streamed = LibraryJson::readStreamed(in.readAll(), &clock);
        QVERIFY(streamed);
        QCOMPARE(LibraryJson::write(*streamed), LibraryJson::write(*whole));
    }
};

QTEST_GUILESS_MAIN(TestLibraryFile)
#include "tst_libraryfile.moc"
