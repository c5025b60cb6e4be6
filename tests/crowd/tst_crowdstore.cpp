#include "crowdstore.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
Track song(const QString &id, const QString &artist, int rating = 0, const QString &genre = QStringLiteral("Rock"))
{
    Track track;
    track.id = id;
    track.title = id;
    track.artist = artist;
    track.genre = genre;
    track.rating = rating;
    return track;
}

CrowdRecord record(std::optional<qint64> listeners, std::optional<qint64> plays = std::nullopt)
{
    CrowdRecord r;
    r.fetchedAt = QDateTime(QDate(2025, 3, 1), QTime(18, 4, 5), Qt::UTC);
    r.listeners = listeners;
    r.playcount = plays;
    return r;
}

// The fit of the store's records for the library, with the inputs put together one by one
// as described for the store: every record of a library song, its artist lowercased, the
// artist's facts and its count of library songs, and the stars of every library song.
CrowdModel::Fit referenceFit(const CrowdStore &store, const QHash<QString, Track> &library)
{
    QHash<QString, int> songsPerArtist;
    QHash<QString, Stars> stars;
    for (const Track &track : library) {
        ++songsPerArtist[track.artist.toLower()];
        stars.insert(track.id, track.stars());
    }
    QList<CrowdInput> inputs;
    for (auto it = store.records().cbegin(); it != store.records().cend(); ++it) {
        if (!library.contains(it.key()))
            continue;
        const QString artist = library[it.key()].artist.toLower();
        const auto facts = store.artists().constFind(artist);
        inputs.append(CrowdInput(it.key(), artist, it->playcount, it->listeners,
                                 facts == store.artists().constEnd() ? std::nullopt : std::optional<qint64>(facts->topPlays),
                                 songsPerArtist.value(artist, 1)));
    }
    return CrowdModel::fit(inputs, stars);
}
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestCrowdStore : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("Tavorin/crowd.json")); }

private slots:
    void init() { QDir(m_dir.path()).removeRecursively(); }

    void roundTripsEveryField()
    {
        CrowdStore store(path());
        CrowdRecord full = record(1200, 5400);
        full.appleGenre = QStringLiteral("Alternative");
        full.songTags = LastFm::TagMap{{QStringLiteral("rock"), 100}, {QStringLiteral("chill"), 12}};
        full.lastfmChecked = true;
        full.appleTries = 1;
        store.setRecord(full, QStringLiteral("00000000000000A1"));
        store.setRecord(record(std::nullopt), QStringLiteral("00000000000000A2"));
        store.setAlbumGenre(QStringLiteral("the night owls|night songs"), QString());
        store.setArtist(std::nullopt, QStringLiteral("The Night OWLS"));
        store.setOverrides({{QStringLiteral("alternative"), QStringLiteral("Indie")}});
        store.save();

        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains('\n')); // compact
        QVERIFY(bytes.contains("\"fetchedAt\":\"2025-03-01T18:04:05Z\""));
        QVERIFY(!bytes.contains("null"));

        CrowdStore loaded(path());
        loaded.load();
        QCOMPARE(loaded.records(), store.records());
        QCOMPARE(loaded.albumGenre(QStringLiteral("the night owls|night songs")), std::optional<QString>(QString()));
        QCOMPARE(loaded.albumGenre(QStringLiteral("never")), std::nullopt);
        QCOMPARE(loaded.artists().value(QStringLiteral("the night owls")), LastFm::ArtistInfo{});
        QCOMPARE(loaded.mapping().overrides, store.mapping().overrides);
    }

    void filesThatDoNotDecodeAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::newRow("without artists") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z"}},"albumGenres":{},"overrides":{}})") << true;
        QTest::newRow("without overrides") << QByteArray(R"({"records":{},"albumGenres":{}})") << false;
        QTest::newRow("fractional seconds") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05.120Z"}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("listeners as text") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","listeners":"5"}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("artist without tags") << QByteArray(R"({"records":{},"albumGenres":{},"overrides":{},"artists":{"x":{"topPlays":3}}})") << false;
        QTest::newRow("not json") << QByteArray("{\"records\":") << false;
        // Counts are never negative: a file that holds one is not taken in.
        QTest::newRow("negative listeners") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","listeners":-5}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("negative playcount") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","playcount":-1}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("negative apple tries") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","appleTries":-2}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("negative song tag count") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","songTags":{"rock":-3}}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("negative artist top plays") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z"}},"albumGenres":{},"overrides":{},"artists":{"x":{"topPlays":-100,"tags":{}}}})") << false;
        QTest::newRow("negative artist tag count") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z"}},"albumGenres":{},"overrides":{},"artists":{"x":{"topPlays":100,"tags":{"rock":-1}}}})") << false;
        QTest::newRow("huge listeners") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","listeners":1e30}},"albumGenres":{},"overrides":{}})") << false;
        QTest::newRow("listeners not a whole number") << QByteArray(R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","listeners":2.5}},"albumGenres":{},"overrides":{}})") << false;
    }
    void filesThatDoNotDecodeAreKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QDir().mkpath(QFileInfo(path()).path());
        write(path(), bytes);
        CrowdStore store(path());
        store.setRecord(record(5), QStringLiteral("KEEP"));
        QSignalSpy recordsSpy(&store, &CrowdStore::recordsChanged);
        QSignalSpy artistsSpy(&store, &CrowdStore::artistsChanged);
        if (!loads)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("crowd.json could not be read; kept it as")));
        store.load();
        if (!loads) {
            QCOMPARE(recordsSpy.count(), 0);
            QCOMPARE(artistsSpy.count(), 0);
        }
        QCOMPARE(store.records().contains(QStringLiteral("A")), loads);
        QCOMPARE(store.records().contains(QStringLiteral("KEEP")), !loads); // a failed load changes nothing
        if (loads) {
            QVERIFY(store.artists().isEmpty());
            return;
        }
        store.save();
        const QStringList aside = QDir(QFileInfo(path()).path()).entryList({QStringLiteral("crowd.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path()).path() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // A file that cannot be read is logged and reported once, and kept aside; when it
    // cannot be kept aside, nothing ever writes over it.
    void anUnreadableFileIsKeptAsideOrNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("canKeep");
        const QByteArray whole = R"({"records":{"A":{"fetchedAt":"2025-03-01T18:04:05Z","listeners":12}},"albumGenres":{},"overrides":{}})";
        QTest::newRow("cut short") << whole.left(whole.size() / 2) << true;
        QTest::newRow("garbage") << QByteArray("\xff\xfe garbage \x01") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cut short, no room for another name") << whole.left(whole.size() / 2) << false;
        QTest::newRow("garbage, no room for another name") << QByteArray("not json at all") << false;
    }
    void anUnreadableFileIsKeptAsideOrNeverWrittenOver()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, canKeep);
        // A file name one step short of the longest a folder takes leaves no room for the
        // name it would be kept under.
        const QString folder = m_dir.filePath(QStringLiteral("Tavorin"));
        QDir().mkpath(folder);
        const QString file = folder + u'/' + (canKeep ? QStringLiteral("crowd.json") : QString(250, u'c'));
        write(file, bytes);
        CrowdStore store(file);
        store.setRecord(record(7), QStringLiteral("KEEP"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(canKeep ? QStringLiteral("crowd.json could not be read; kept it as \\S+")
                                                                      : QStringLiteral("could not be read nor kept aside")));
        store.load();
        const std::optional<CrowdStore::UnreadableNotice> notice = store.takeUnreadableNotice();
        QVERIFY(notice);
        QVERIFY(!store.takeUnreadableNotice()); // told once
        QCOMPARE(store.saveBlocked(), !canKeep);
        QVERIFY(store.records().contains(QStringLiteral("KEEP")));
        store.save();
        if (canKeep) {
            QVERIFY(!notice->keptAs.isEmpty());
            QFile kept(folder + u'/' + notice->keptAs);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
            CrowdStore reread(file);
            reread.load();
            QVERIFY(reread.records().contains(QStringLiteral("KEEP"))); // the new file
            return;
        }
        QVERIFY(notice->keptAs.isEmpty());
        QFile same(file);
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), bytes); // never written over
        same.close();
        store.load(); // no second report
        QVERIFY(!store.takeUnreadableNotice());
        store.save();
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), bytes);
    }

    void scoresFollowTheLibrary()
    {
        CrowdStore store(path());
        QSignalSpy scoresChanged(&store, &CrowdStore::scoresChanged);
        store.setRecord(record(100), QStringLiteral("A"));
        store.setRecord(record(300), QStringLiteral("B"));
        store.setRecord(record(900), QStringLiteral("GONE"));
        const QHash<QString, Track> library{{QStringLiteral("A"), song(QStringLiteral("A"), QStringLiteral("x"))},
                                            {QStringLiteral("B"), song(QStringLiteral("B"), QStringLiteral("y"), 80)}};
        store.recomputeScores(library);
        QCOMPARE(store.scores().size(), 2); // the song that left the library keeps its record, not a score
        QCOMPARE(store.scores().value(QStringLiteral("A")), 2.0);
        QCOMPARE(store.scores().value(QStringLiteral("B")), 5.0);
        QCOMPARE(store.model().report->samples, 1);
        QCOMPARE(scoresChanged.size(), 1);
        store.recomputeScores(library);
        QCOMPARE(scoresChanged.size(), 1); // the same scores do not notify

        // A song outside the library: ranked among the library's songs, nothing stored.
        const auto streamed = store.streamedScore(QStringLiteral("S"), QStringLiteral("z"), 200, 50, std::nullopt, library);
        QVERIFY(streamed && *streamed > 2.0 && *streamed < 5.0);
        QCOMPARE(store.scores().size(), 2);
        CrowdStore empty(path());
        QVERIFY(std::abs(*empty.streamedScore(QStringLiteral("S"), QStringLiteral("z"), 1, 1, std::nullopt, {}) - 3.499) < 1e-9);
    }

    // A mixed library: one artist under three spellings with more than five songs, artists
    // with one or two songs (with facts, with a top of 0, without facts), songs with
    // listeners only or plays only, songs without records, a record of a song that is not
    // in the library, and enough ratings for the user's own shares.
    void scoresFollowTheInputsOfEveryRecord_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as fetched") << QString();
        QTest::newRow("songs left the library") << QStringLiteral("remove");
        QTest::newRow("new numbers and a new rating") << QStringLiteral("refetch");
        QTest::newRow("few rated songs") << QStringLiteral("unrate");
        QTest::newRow("empty library") << QStringLiteral("empty");
    }
    void scoresFollowTheInputsOfEveryRecord()
    {
        QFETCH(QString, change);
        CrowdStore store(path());
        QHash<QString, Track> library;
        const QStringList spellings{QStringLiteral("The Owls"), QStringLiteral("the owls"), QStringLiteral("THE OWLS")};
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper();
            QString artist;
            if (i < 9)
                artist = spellings[i % 3];
            else if (i < 11)
                artist = i == 9 ? QStringLiteral("Duo") : QStringLiteral("DUO");
            else if (i < 13)
                artist = QStringLiteral("Pair Without Top");
            else if (i < 30)
                artist = QStringLiteral("Band %1").arg(i % 4);
            else
                artist = QStringLiteral("Single %1").arg(i);
            library.insert(id, song(id, artist, (i * 37) % 6 * 20));
            if (i % 11 == 5)
                continue; // not fetched
            CrowdRecord r = record(i % 5 == 4 ? std::nullopt : std::optional<qint64>(1000 + (i * 7919) % 5000),
                                   i % 4 == 3 ? std::nullopt : std::optional<qint64>(i % 6 == 0 ? 50 : 200 + (i * 104729) % 90000));
            store.setRecord(r, id);
        }
        store.setRecord(record(999'999, 999'999), QStringLiteral("NOT IN LIBRARY"));
        store.setArtist(LastFm::ArtistInfo{800'000, {}}, QStringLiteral("The OWLS"));
        store.setArtist(LastFm::ArtistInfo{120'000, {}}, QStringLiteral("duo"));
        store.setArtist(std::nullopt, QStringLiteral("Pair without top"));
        store.setArtist(LastFm::ArtistInfo{90'000, {}}, QStringLiteral("band 1"));
        for (int i = 30; i < 40; i += 2)
            store.setArtist(LastFm::ArtistInfo{qint64(i) * 1'000, {}}, QStringLiteral("single %1").arg(i));
        store.recomputeScores(library);
        const CrowdModel::Fit first = referenceFit(store, library);
        QCOMPARE(store.scores(), first.scores);
        QVERIFY(store.model().report);

        QSignalSpy scoresChanged(&store, &CrowdStore::scoresChanged);
        const QHash<QString, double> before = store.scores();
        if (change == u"remove") {
            library.remove(QStringLiteral("0000000000000001"));
            library.remove(QStringLiteral("000000000000000A"));
        } else if (change == u"refetch") {
            store.setRecord(record(1, 3), QStringLiteral("0000000000000002"));
            store.setRecord(record(7, std::nullopt), QStringLiteral("0000000000000010")); // was not fetched
            library[QStringLiteral("0000000000000004")].rating = 100;
        } else if (change == u"unrate") {
            for (Track &track : library)
                track.rating = track.id.endsWith(u'3') ? 60 : 0;
        } else if (change == u"empty") {
            library.clear();
        }
        store.recomputeScores(library);

        const CrowdModel::Fit expected = referenceFit(store, library);
        QCOMPARE(store.scores(), expected.scores);
        QCOMPARE(store.model(), expected.model);
        QCOMPARE(scoresChanged.size(), change.isEmpty() ? 0 : 1);
        QCOMPARE(store.scores() == before, change.isEmpty());
        QCOMPARE(before, first.scores); // a copy taken earlier keeps its values
    }

    void mappingAndTagSources()
    {
        CrowdStore store(path());
        CrowdRecord withGenre = record(10);
        withGenre.appleGenre = QStringLiteral("Alternative");
        store.setRecord(withGenre, QStringLiteral("A"));
        store.setRecord(record(10), QStringLiteral("B"));
        const QHash<QString, Track> library{{QStringLiteral("A"), song(QStringLiteral("A"), QStringLiteral("x"), 0, QStringLiteral("Indie"))},
                                            {QStringLiteral("B"), song(QStringLiteral("B"), QStringLiteral("y"))}};
        store.learnMapping(library);
        QCOMPARE(store.mapping().learned.value(QStringLiteral("alternative")).value(QStringLiteral("Indie")), 1);

        QCOMPARE(store.tagSources(library[QStringLiteral("B")]).has_value(), false); // no tags, no artist facts
        store.setArtist(LastFm::ArtistInfo{5, {{QStringLiteral("mellow"), 40}}}, QStringLiteral("Y"));
        const auto sources = store.tagSources(library[QStringLiteral("B")]);
        QVERIFY(sources && sources->songTags.isEmpty());
        QCOMPARE(sources->artistTags, (QList<QPair<QString, qint64>>{{QStringLiteral("mellow"), 40}}));
        QCOMPARE(store.tagSources(song(QStringLiteral("NONE"), QStringLiteral("y"))).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(TestCrowdStore)
#include "tst_crowdstore.moc"
