// The preview player on a desktop with no sound output (no sound server reachable): a
// preview plays nothing, the app goes on (its audio thread never writes to a sink that did
// not open), the song shows as loaded until it is toggled, and the player paused for the
// run plays again at its end.
#include "guruviewfixture.h"

#include "previewplayer.h"
#include "secretstore.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPreviewNoSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, "-previewnosound");
        // No sound server: the session's is out of reach from here on (the media devices
        // are read once, on first use).
        qputenv("PULSE_SERVER", "unix:/nonexistent/tavorin-no-sound");
        QVERIFY(QMediaDevices::defaultAudioOutput().isNull());
    }

    void aPreviewWithoutSoundOutput()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        QString id;
        QString url;
        for (const DiscoverCandidate &c : f.engine().list()) {
            if (c.song.previewURL) {
                id = c.song.id;
                url = *c.song.previewURL;
                break;
            }
        }
        QVERIFY(!id.isEmpty());
        f.h.play(0);
        QCOMPARE(musicState(f), PlayerState::Playing);

        PreviewPlayer preview;
        preview.toggle(id, url);
        QVERIFY(waitReal(f, [&] { return preview.playingID() == id; }));
        QCOMPARE(musicState(f), PlayerState::Paused);
        // Long enough for a clip to have started on a sound output.
        QVERIFY(!waitReal(f, [&] { return preview.progress() > 0; }, 2000));
        QCOMPARE(preview.playingID(), id);

        preview.toggle(id, url);
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
    }
};

QTEST_MAIN(TestPreviewNoSound)
#include "tst_previewnosound.moc"
