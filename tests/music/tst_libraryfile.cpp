// The stand-in's library file read track by track against the same file read as one
// document: the same library, or the same complaint, for sound and broken files alike.
#include "clock.h"
#include "demolibrary.h"
#include "libraryfile.h"
#include "libraryjson.h"
#include "playermodel.h"

#include <QFile>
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

const QByteArray head = q("{'format':'tavorin-music-library','version':1,");

QByteArray track(const QByteArray &id, int databaseID, const QByteArray &more = {})
{
    return q("{'persistentID':'") + id + q("','databaseID':") + QByteArray::number(databaseID) + more + '}';
}

// A sound file of three tracks, a playlist and the player, as the stand-in writes it.
QByteArray soundFile()
{
    return head + q("'tracks':[") + track("00000000000000A1", 1, q(",'name':'One','duration':200")) + ','
        + track("00000000000000A2", 2, q(",'name':'Two'")) + ',' + track("00000000000000A3", 3) + "],"
        + q("'playlists':[{'name':'List','trackIDs':['00000000000000A1','00000000000000A3']}],")
        + q("'player':{'state':'paused','currentTrackID':'00000000000000A3','currentPlaylist':'List','position':4.5}}");
}

// What the whole document gives, as the file was read before it was read track by track.
std::expected<PlayerModel, QString> readWhole(const QString &path, Clock *clock)
{
    const auto json = LibraryFile::read(path);
    if (!json)
        return std::unexpected(json.error());
    return LibraryJson::read(*json, clock);
}

} // namespace

class TestLibraryFile : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("no tracks at all") << head.chopped(1) + '}' << true << QString();
        QTest::newRow("spread over lines")
            << QByteArray(sound).replace(",", " ,\n\t").replace(":", "\r\n: ").replace("[", "[ ").replace("{", "{\n")
            << true << QString();
        QTest::newRow("escaped quotes and braces in a text")
            << head + q("'tracks':[") + track("00000000000000A1", 1, escapedTexts)
                   + "]}"
            << true << QString();
        QTest::newRow("unknown field in a track")
            << head + q("'tracks':[") + track("00000000000000A1", 1, q(",'mood':{'x':['}',1,[]]}")) + "]}" << true
            << QString();
        QTest::newRow("unknown field at the top") << head + q("'mood':'calm','tracks':[]}") << false << QString();
        QTest::newRow("key given twice at the top")
            << head + q("'tracks':[],'tracks':[") + track("00000000000000A1", 1) + "]}" << false << QString();
        QTest::newRow("deep unknown field in a track")
            << head + q("'tracks':[")
                   + track("00000000000000A1", 1, ",\"deep\":" + QByteArray(1022, '[') + QByteArray(1022, ']')) + "]}"
            << false << someComplaint;

        QTest::newRow("cut short in a track")
            << sound.left(sound.indexOf("Two")) << false
            << QStringLiteral("not valid JSON (unterminated string at byte %1)").arg(sound.indexOf("Two") + 1);
        QTest::newRow("cut short after the tracks")
            << sound.left(sound.indexOf("\"playlists\"")) << false
            << QStringLiteral("not valid JSON (unterminated object at byte %1)").arg(sound.indexOf("\"playlists\""));
        QTest::newRow("bad track after a cut") << head + q("'tracks':[") + track("00000000000000A1", 1, q(",'rating':101"))
                                                      + "," + track("00000000000000A2", 2).chopped(3)
                                               << false << someComplaint;
        QTest::newRow("broken track") << head + q("'tracks':[{'persistentID':'00000000000000A1','databaseID':1,}]}")
                                      << false << someComplaint;
        QTest::newRow("comma after the last track")
            << head + q("'tracks':[") + track("00000000000000A1", 1) + ",]}" << false << someComplaint;
        QTest::newRow("garbage after the end") << sound + "x" << false << someComplaint;
        QTest::newRow("empty file") << QByteArray() << false << someComplaint;
        QTest::newRow("a list, not an object") << QByteArray("[]") << false << QStringLiteral("not a JSON object");
        QTest::newRow("empty object") << QByteArray("{}") << false
                                      << QStringLiteral("library file: \"format\" must be \"tavorin-music-library\"");
        QTest::newRow("wrong version") << QByteArray(sound).replace("\"version\":1", "\"version\":2") << false
                                       << QStringLiteral("library file: \"version\" must be 1");
        QTest::newRow("rating out of range")
            << head + q("'tracks':[") + track("00000000000000A1", 1) + ',' + track("00000000000000A2", 2, q(",'rating':101"))
                   + "]}"
            << false << QStringLiteral("track 2: \"rating\" must be a whole number from 0 to 100");
        QTest::newRow("track that is not an object") << head + q("'tracks':[3]}") << false
                                                     << QStringLiteral("track 1 is not an object");
        QTest::newRow("tracks that are no list") << head + q("'tracks':{}}") << false
                                                 << QStringLiteral("library file: \"tracks\" must be a list");
        QTest::newRow("tracks null") << head + q("'tracks':null}") << false << QString();
        QTest::newRow("player that is no object") << head + q("'player':'on'}") << false
                                                  << QStringLiteral("library file: \"player\" must be an object");
    }

    void sameAsTheWholeDocument()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, streamed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();

        VirtualClock clock;
        const auto whole = readWhole(path, &clock);
        auto read = LibraryFile::readLibrary(path, &clock);
        QCOMPARE(read.has_value(), whole.has_value());
        if (whole) {
            QVERIFY(message.isEmpty());
            QCOMPARE(LibraryJson::write(*read), LibraryJson::write(const_cast<PlayerModel &>(*whole)));
        } else {
            QCOMPARE(read.error(), whole.error());
            if (message != someComplaint)
                QCOMPARE(read.error(), message);
        }
        QCOMPARE(LibraryJson::readStreamed(file, &clock).has_value(), streamed);
    }

    void escapedTextsArriveWhole()
    {
        const QByteArray file
            = head + q("'tracks':[") + track("00000000000000A1", 1, escapedTexts) + "]}";
        VirtualClock clock;
        auto read = LibraryJson::readStreamed(file, &clock);
        QVERIFY(read);
        QCOMPARE(read->track(1)->name, QStringLiteral("a \"}]{[\" b \\"));
        QCOMPARE(read->track(1)->album, QStringLiteral("\\\"}"));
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
        auto streamed = LibraryJson::readStreamed(in.readAll(), &clock);
        QVERIFY(streamed);
        QCOMPARE(LibraryJson::write(*streamed), LibraryJson::write(*whole));
    }
};

QTEST_GUILESS_MAIN(TestLibraryFile)
#include "tst_libraryfile.moc"
