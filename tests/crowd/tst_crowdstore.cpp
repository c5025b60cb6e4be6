#include "crowdstore.h"

#include <QDir>
#include <QJsonDocument>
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
    }
    void filesThatDoNotDecodeAreKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QDir().mkpath(QFileInfo(path()).path());
        write(path(), bytes);
        CrowdStore store(path());
        store.setRecord(record(5), QStringLiteral("KEEP"));
        store.load();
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
