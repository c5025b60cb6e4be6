// The songs by ID read through the library's entries: the first song of an ID wins, a
// song written later is seen at once by finds and iteration alike, and a copy taken
// before the write keeps the song as it was.
#include "selectionfixture.h"
#include "tracksbyid.h"

#include <QTest>

using namespace Qt::StringLiterals;
using SelectionFixture::song;

namespace {

Track titled(const QString &id, const QString &title)
{
    return song(id, [&title](Track &track) { track.title = title; });
}

QStringList titles(const TracksByID &songs)
{
    QStringList list;
    for (auto it = songs.cbegin(); it != songs.cend(); ++it) {
        if (it.key() != it.value().id || it->id != it.key())
            return {u"key and value apart"_s};
        list.append(it.value().title);
    }
    return list;
}

} // namespace

class TestTracksByID : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeAHash()
    {
        const TracksByID songs(QList<Track>{titled(u"A"_s, u"One"_s), titled(u"B"_s, u"Two"_s),
                                            titled(u"A"_s, u"Three"_s)});
        QCOMPARE(songs.size(), 2);
        QCOMPARE(titles(songs), (QStringList{u"One"_s, u"Two"_s}));
        QCOMPARE(songs.value(u"A"_s).title, u"One"_s);
        QCOMPARE(songs[u"B"_s].title, u"Two"_s);
        QVERIFY(songs.contains(u"B"_s));
        QVERIFY(!songs.contains(u"C"_s));
        QVERIFY(songs.constFind(u"C"_s) == songs.cend());
        QCOMPARE(songs.value(u"C"_s, titled(u"C"_s, u"Fallback"_s)).title, u"Fallback"_s);
        QCOMPARE(songs.keys(), (QList<QString>{u"A"_s, u"B"_s}));
        QCOMPARE(songs.values().size(), 2);
        QCOMPARE(songs.entries().value(u"A"_s).track().title, u"One"_s);
        // Built from a hash: the same songs in the hash's order.
        const TracksByID fromHash(QHash<QString, Track>{{u"A"_s, titled(u"A"_s, u"One"_s)},
                                                         {u"B"_s, titled(u"B"_s, u"Two"_s)}});
        QVERIFY(fromHash == songs);
        QVERIFY(!(fromHash == TracksByID(QList<Track>{titled(u"A"_s, u"One"_s), titled(u"B"_s, u"Changed"_s)})));
    }

    void writeIsSeenAndCopiesKeepTheirSongs()
    {
        TracksByID songs(QList<Track>{titled(u"A"_s, u"One"_s), titled(u"B"_s, u"Two"_s)});
        const TracksByID before = songs;
        const Track *held = &*before.constFind(u"A"_s);
        songs.insert(titled(u"A"_s, u"Written"_s));
        songs.insert(u"C"_s, titled(u"C"_s, u"Added"_s));
        QCOMPARE(songs.constFind(u"A"_s)->title, u"Written"_s);
        QCOMPARE(songs.entries().value(u"A"_s).track().title, u"Written"_s);
        QCOMPARE(titles(songs), (QStringList{u"Written"_s, u"Two"_s, u"Added"_s}));
        QCOMPARE(titles(before), (QStringList{u"One"_s, u"Two"_s}));
        QCOMPARE(held->title, u"One"_s);
        QVERIFY(!before.contains(u"C"_s));
    }
};

QTEST_GUILESS_MAIN(TestTracksByID)
#include "tst_tracksbyid.moc"
