/*
 * Generates made-up music libraries from fixed seeds, walks the resulting JSON track by track and
 * checks both the single fields and the overall mix. Most tests follow one path: a call to
 * DemoLibrary::generate, a loop that checks each track and adds to local tallies, then bounds on
 * those tallies. The fixed seeds make the share checks repeatable, so a bound that starts to fail
 * points to a change in the generator or the seed data, not to chance. The test methods share no
 * state and can run in any order. The artwork encoder is also tested alone, on a picture small
 * enough to check pixel by pixel.
 */
#include "demolibrary.h"
#include "namekey.h"
#include "seedfile.h"
#include "tagblock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The made-up library must look like a real one to every reader of the library file: the
// checks below are what the library reader, the filters and the queue rely on.
class TestDemoLibrary : public QObject
{
    Q_OBJECT
private slots:
    // QJsonObject compares by content through all nested values, so a single time stamp or ID
    // taken from the clock or an unseeded random source makes the first comparison fail. The
    // second one proves that the seed really has an effect.
    void sameSeedSameLibrary()
    {
        const QJsonObject a = DemoLibrary::generate(400, 42);
        QCOMPARE(a, DemoLibrary::generate(400, 42));
        QVERIFY(a != DemoLibrary::generate(400, 43));
    }

    // QtTest runs shape() once per row here, matching the two by the _data suffix. The sizes aim
    // at edges: no songs at all, a single song, and a count that runs out in the middle of an
    // album.
    void shape_data()
    {
        QTest::addColumn<int>("songs");
        QTest::newRow("empty library") << 0;
        QTest::newRow("one song") << 1;
        QTest::newRow("cut inside an album") << 251;
        QTest::newRow("default size") << DemoLibrary::defaultSongCount;
    }
    void shape()
    {
        QFETCH(int, songs);
        const QJsonObject library = DemoLibrary::generate(songs, 7);
        QCOMPARE(library[u"format"].toString(), QStringLiteral("tavorin-music-library"));
        QCOMPARE(library[u"version"].toInt(), 1);
        QCOMPARE(library[u"player"][u"state"].toString(), QStringLiteral("stopped"));

        const QJsonArray tracks = library[u"tracks"].toArray();
        static const QRegularExpression hex16(QStringLiteral("^[0-9A-F]{16}$"));
        // The window is half open: any time on 1 May 2026 passes, midnight of 2 May does not. Both
        // ends are in UTC so that the time zone of the machine does not move them.
        const QDateTime firstDay(QDate(2016, 5, 1), QTime(0, 0), Qt::UTC);
        const QDateTime lastDay(QDate(2026, 5, 2), QTime(0, 0), Qt::UTC);
        QSet<QString> ids;
        QSet<qint64> databaseIDs;
        int songCount = 0, computed = 0;
        for (const QJsonValue &value : tracks) {
            const QJsonObject t = value.toObject();
            const QString id = t[u"persistentID"].toString();
            QVERIFY2(hex16.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(!ids.contains(id), qPrintable(id));
            ids.insert(id);
            // toInteger() gives 0 for a missing or non-numeric field, so the test for a positive
            // number catches those too.
            const qint64 databaseID = t[u"databaseID"].toInteger();
            QVERIFY(databaseID > 0 && !databaseIDs.contains(databaseID));
            databaseIDs.insert(databaseID);

            // Text that is no ISO date gives an invalid QDateTime, which sorts before every valid
            // one and so fails the lower bound below.
            const QDateTime added = QDateTime::fromString(t[u"dateAdded"].toString(), Qt::ISODate);
            QVERIFY(added >= firstDay && added < lastDay);
            for (const char16_t *key : {u"playedDate", u"skippedDate"}) {
                // The key has to be present even without a date: a missing key reads as undefined,
                // not null, and its empty text then fails the date comparison.
                if (!t[key].isNull())
                    QVERIFY(QDateTime::fromString(t[key].toString(), Qt::ISODate) >= added);
            }
            // Ratings are whole stars at 20 points each, so 60 passes and 50 does not.
            const int rating = t[u"rating"].toInt();
            QVERIFY(rating >= 0 && rating <= 100 && rating % 20 == 0);
            QVERIFY(!(t[u"favorited"].toBool() && t[u"disliked"].toBool()));
            QVERIFY(t[u"comment"].toString().size() <= 255);
            // The checks above hold for every kind of track; those below, and the song count, are
            // for songs alone.
            if (t[u"mediaKind"].toString() != u"kMdS")
                continue;
            ++songCount;
            computed += t[u"ratingKind"].toString() == u"computed";
            const double duration = t[u"duration"].toDouble();
            QVERIFY(duration >= 120.0 && duration <= 420.0);
            // Year 0 stands for a song without a year and is allowed beside the real range.
            const int year = t[u"year"].toInt();
            QVERIFY(year == 0 || (year >= 1955 && year <= 2026));
        }
        QCOMPARE(songCount, songs);
        // The other kinds come on top of the requested songs: 0, 1 and 251 songs all give two
        // extra tracks, as 251 / 200 is 1 and the minimum wins, while 3000 songs would give 15.
        QCOMPARE(tracks.size() - songCount, qMax(2, songs / 200));
        if (songs >= 1000) // shares hold for a library of some size
            QVERIFY(computed > songs / 10 && computed < songs / 5);

        // Every playlist entry is a song of the library.
        for (const QJsonValue &playlist : library[u"playlists"].toArray()) {
            QVERIFY(!playlist[u"name"].toString().isEmpty());
            for (const QJsonValue &id : playlist[u"trackIDs"].toArray())
                QVERIFY(ids.contains(id.toString()));
        }
    }

    // Albums stand together in library order, numbered 1, 2, 3 … on each disc, 8 to 14
    // tracks long (only the last one may be cut short by the song count).
    void albumsAreNumberedInOrder()
    {
        const QJsonArray tracks = DemoLibrary::generate(3000, 3)[u"tracks"].toArray();
        QList<int> albumSizes;
        QString album, albumArtist;
        int disc = 0, number = 0;
        for (const QJsonValue &value : tracks) {
            const QJsonObject t = value.toObject();
            if (t[u"mediaKind"].toString() != u"kMdS")
                continue;
            const int tDisc = t[u"discNumber"].toInt(), tNumber = t[u"trackNumber"].toInt();
            // The album artist is part of the comparison because two artists may have albums of
            // the same title.
            const bool sameAlbum = t[u"album"].toString() == album && t[u"albumArtist"].toString() == albumArtist;
            // Three cases follow: the next number on the same disc, the first number on the next
            // disc, or a new album. A gap falls into the last one: track 5 straight after track 3
            // is taken for a new album and fails because its number is not 1.
            if (sameAlbum && tDisc == disc && tNumber == number + 1) {
                ++albumSizes.last();
            } else if (sameAlbum && tDisc == disc + 1 && tNumber == 1) {
                ++albumSizes.last();
            } else {
                QCOMPARE(tDisc, 1);
                QCOMPARE(tNumber, 1);
                albumSizes << 1;
            }
            album = t[u"album"].toString();
            albumArtist = t[u"albumArtist"].toString();
            disc = tDisc;
            number = tNumber;
        }
        // The last album goes before the bounds are checked, since 3000 songs may end in the
        // middle of it.
        albumSizes.removeLast();
        for (int size : std::as_const(albumSizes))
            QVERIFY2(size >= 8 && size <= 14, qPrintable(QString::number(size)));
    }

    // What makes the library worth testing against: each kind of song the readers treat
    // apart is there.
    void containsTheInterestingCases()
    {
        // Nothing is filtered by media kind here, so the tallies below count every track, songs or
        // not.
        const QJsonArray tracks = DemoLibrary::generate(3000, 11)[u"tracks"].toArray();
        QSet<QString> cloudStatuses, mediaKinds;
        int tagged = 0, releaseMarked = 0, favourites = 0, dislikes = 0, artworks = 0, noYear = 0,
            compilations = 0, secondDiscs = 0;
        for (const QJsonValue &value : tracks) {
            const QJsonObject t = value.toObject();
            cloudStatuses << t[u"cloudStatus"].toString();
            mediaKinds << t[u"mediaKind"].toString();
            const QString comment = t[u"comment"].toString();
            tagged += comment.contains(u"[tags: ");
            releaseMarked += comment.contains(u"[rel: ");
            favourites += t[u"favorited"].toBool();
            dislikes += t[u"disliked"].toBool();
            noYear += t[u"year"].toInt() == 0;
            compilations += t[u"compilation"].toBool();
            secondDiscs += t[u"discNumber"].toInt() == 2;
            if (t.contains(u"artwork")) {
                ++artworks;
                // The artwork travels as base64 text inside the JSON; decoding it and finding the
                // PNG signature shows that an image was stored.
                const QByteArray png = QByteArray::fromBase64(t[u"artwork"].toString().toLatin1());
                QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
            }
        }
        for (const char16_t *code : {u"kRem", u"kErr", u"kRev", u"kMat"})
            QVERIFY2(cloudStatuses.contains(QString::fromUtf16(code)), qPrintable(QString::fromUtf16(code)));
        // The kinds must match exactly, so a new kind of track fails here until it is listed. The
        // cloud statuses above need only include the four codes.
        QCOMPARE(mediaKinds, (QSet<QString>{u"kMdS"_s, u"kMdV"_s, u"kMdP"_s}));
        for (int count : {tagged, releaseMarked, favourites, dislikes, artworks, noYear, compilations, secondDiscs})
            QVERIFY(count > 0);
    }

    // A believable personal library: genres mostly spelled as the starting genres, with
    // every starting genre that shows by default present and a few of the user's own;
    // tags from the starting vibes and origins plus a handful of the user's own vibes;
    // origins on a good share of songs; artwork on most albums; ratings and years spread.
    void looksLikeAPersonalLibrary()
    {
        const auto seed = SeedFile::load();
        QVERIFY(seed);
        // Names are looked up as NameKey, not as plain strings, so the test follows the same rule
        // of equality as that type.
        QHash<NameKey, QString> sectionOf;
        QSet<NameKey> shownGenres;
        for (const SeedFile::Tag &tag : seed->tags) {
            sectionOf.insert(NameKey(tag.name), tag.section);
            if (tag.section == u"Genre" && tag.shownByDefault)
                shownGenres.insert(NameKey(tag.name));
        }
        const QJsonArray tracks = DemoLibrary::generate(3000, 1)[u"tracks"].toArray();
        int songs = 0, startingGenre = 0, withOrigin = 0, userRated = 0, noYear = 0;
        QSet<NameKey> ownGenres, ownTags, genresWithSongs;
        QSet<int> stars;
        // Both start values lie outside the possible years, so the first dated song replaces them
        // both.
        int earliest = 3000, latest = 0;
        QHash<QString, bool> albumArtwork;
        for (const QJsonValue &value : tracks) {
            const QJsonObject t = value.toObject();
            if (t[u"mediaKind"].toString() != u"kMdS")
                continue;
            ++songs;
            // Plural titles read as English: no "Starss", no "Echos".
            const QString name = t[u"name"].toString();
            QVERIFY2(!name.contains(QRegularExpression(u"\\b(Starss|Echos)\\b"_s)), qPrintable(name));
            const QString genre = t[u"genre"].toString();
            if (!genre.isEmpty()) {
                const NameKey key(genre);
                genresWithSongs.insert(key);
                // An unknown genre yields an empty section and counts as the user's own, as does a
                // name the seed file lists under another section.
                if (sectionOf.value(key) == u"Genre")
                    ++startingGenre;
                else
                    ownGenres.insert(key);
            }
            bool origin = false;
            for (const TagEntry &entry : TagBlock::parse(t[u"comment"].toString()).entries) {
                const NameKey key(entry.name);
                const QString section = sectionOf.value(key);
                // Genres belong in the genre field: a comment tag that names a starting genre is
                // an error.
                QVERIFY2(section != u"Genre", qPrintable(entry.name));
                if (section.isEmpty())
                    ownTags.insert(key);
                // The flag stays set once an origin is found, so a song with two origins still
                // counts once.
                origin = origin || section == u"Origin";
            }
            withOrigin += origin;
            // The line feed keeps artist and title apart; without it "AB" + "C" and "A" + "BC"
            // would be the same album.
            const QString album = t[u"albumArtist"].toString() + u'\n' + t[u"album"].toString();
            // One song with artwork is enough for its album, wherever it stands among the tracks.
            albumArtwork[album] = albumArtwork.value(album) || t.contains(u"artwork");
            if (t[u"ratingKind"].toString() == u"user" && t[u"rating"].toInt() > 0) {
                ++userRated;
                stars.insert(t[u"rating"].toInt() / 20);
            }
            const int year = t[u"year"].toInt();
            noYear += year == 0;
            // A missing year must not reach the minimum: a 0 there would make the 40-year spread
            // below pass by itself.
            if (year > 0) {
                earliest = std::min(earliest, year);
                latest = std::max(latest, year);
            }
        }
        // With 3000 songs this asks for 2550. Songs without a genre count against the share.
        QVERIFY2(startingGenre >= songs * 85 / 100, qPrintable(QString::number(startingGenre)));
        QVERIFY(!ownGenres.isEmpty() && ownGenres.size() <= 5);
        for (const NameKey &key : std::as_const(shownGenres))
            QVERIFY2(genresWithSongs.contains(key), qPrintable(key.rawValue()));
        QVERIFY(!ownTags.isEmpty() && ownTags.size() <= 6);
        QVERIFY2(withOrigin >= songs * 40 / 100, qPrintable(QString::number(withOrigin)));
        // Iterating a QHash yields its values, so this counts the albums whose flag is true.
        const auto albumsWithArt = std::count(albumArtwork.cbegin(), albumArtwork.cend(), true);
        QVERIFY2(albumsWithArt >= albumArtwork.size() * 70 / 100, qPrintable(QString::number(albumsWithArt)));
        QVERIFY(userRated > songs / 4 && userRated < songs * 6 / 10);
        QCOMPARE(stars, (QSet<int>{1, 2, 3, 4, 5}));
        QVERIFY(noYear < songs / 20);
        QVERIFY(latest - earliest >= 40);
    }

    void pngIsWellFormed()
    {
        // A picture of 4 by 4 pixels running from red to blue.
        const QByteArray png = DemoLibrary::artworkPng(0xff0000, 0x0000ff, 4);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // The chunk type stands at byte 12, after the 8-byte signature and the 4-byte chunk
        // length.
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(png.right(8), QByteArray("IEND\xae\x42\x60\x82", 8)); // the constant CRC of IEND
        // The compressed data starts right after the chunk type. It ends 8 bytes before "IEND",
        // because the CRC of this chunk and the length of the next one, 4 bytes each, lie between.
        const QByteArray idat = png.mid(png.indexOf("IDAT") + 4);
        // qUncompress wants the expected size as 4 big-endian bytes in front of the zlib data.
        // 0x40 is 64, enough for the 52 bytes that come out.
        const QByteArray raw = qUncompress(QByteArray("\0\0\0\x40", 4) + idat.left(idat.indexOf("IEND") - 8));
        // Each row is one filter byte and 4 pixels of 3 bytes, 13 bytes in all, which makes 52 for
        // 4 rows. The leading filter byte is why the first pixel is read from offset 1.
        QCOMPARE(raw.size(), 4 * (1 + 4 * 3));
        QCOMPARE(raw.mid(1, 3), QByteArray("\xff\x00\x00", 3)); // top left pixel
        QCOMPARE(raw.right(3), QByteArray("\x00\x00\xff", 3)); // bottom right pixel
    }
};

QTEST_GUILESS_MAIN(TestDemoLibrary)
#include "tst_demolibrary.moc"
