#pragma once

// The Discover window's state on the real app model in virtual time: the Music stand-in
// in-process with a small library, and the web stand-in's catalogue, whose playlists reach
// the player after the cloud's delay and which serves covers and preview clips itself.

#include "../../model/modelharness.h"

#include "applemusicaccess.h"
#include "applemusiccatalog.h"
#include "artworkmodule.h"
#include "catalogmodule.h"
#include "gurudiscover.h"
#include "guru/gurudiscoverview.h"
#include "serviceendpoints.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

class GuruViewFixture
{
public:
    explicit GuruViewFixture(const QList<ModelSong> &songs = ModelHarness::defaultSongs(8)) : h(songs)
    {
        h.load();
        WebLibrary library;
        for (const Track &track : h.model->tracks())
            library.songs.append({track.id, track.title, track.artist, track.albumArtist, track.album, track.genre,
                                  track.year.value_or(2001), track.duration});
        module = new CatalogModule(library, &h.clock);
        module->setCloudDelivery([this](const QJsonObject &arrival) { h.standIn->arriveFromCloud(arrival); });
        web.addModule(module);
        web.addModule(new ArtworkModule);
        if (web.listen() == 0)
            qFatal("the web stand-in cannot listen");
        qputenv(ServiceEndpoints::standInVariable, web.baseUrl().toString().toUtf8());
        catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(web.baseUrl()).catalog(), nullptr,
                                                      &h.clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{QStringLiteral("d"), QStringLiteral("u")});
        AppleMusicCatalog::setShared(catalog.get());
        GuruDiscoverView::setOpener([this](const QUrl &url) { opened.append(url); });
        GuruDiscoverView::savedNames().clear();
    }
    ~GuruViewFixture()
    {
        GuruDiscoverView::setOpener({});
        AppleMusicCatalog::setShared(nullptr);
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    [[nodiscard]] GuruDiscover &engine() const { return *h.model->discover(); }

    // Moves virtual time on until `done`; time stands still while a web request is out.
    bool waitFor(const std::function<bool()> &done)
    {
        for (int step = 0; step < 200000 && !done(); ++step) {
            h.settle();
            if (done())
                return true;
            if (catalog->requestsInFlight() > 0) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                continue;
            }
            if (!h.clock.advanceToNextSleeper())
                QThread::usleep(200);
        }
        return done();
    }

    // A Discover list for the first library song.
    bool discover()
    {
        engine().setSeeds({h.model->tracks().value(ModelHarness::idOf(0))});
        h.run(engine().discover(true));
        return !engine().list().isEmpty();
    }

    // A view on the model, refreshed.
    std::unique_ptr<GuruDiscoverView> view()
    {
        auto made = std::make_unique<GuruDiscoverView>();
        made->setAppModel(h.model.get());
        made->refresh();
        made->appeared();
        return made;
    }

    // A Discover list for the first library song and a view on it whose saves add their
    // songs to the library (Add & Delete Playlist Songs on), without the warning first.
    // Null when Discover finds nothing.
    std::unique_ptr<GuruDiscoverView> viewAddingToLibrary()
    {
        h.inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        if (!discover())
            return nullptr;
        auto made = view();
        made->setWarningOff(true);
        return made;
    }

    // Saves the view's list as its Save as Playlist sheet does when closed with Save, under
    // the name it offers; true once the save is over.
    bool saveUnderTheOfferedName(GuruDiscoverView &view)
    {
        view.openSaveSheet();
        view.saveSheetClosed(true);
        return waitFor([&] { return !view.isBusy(); });
    }

    [[nodiscard]] qsizetype librarySongs()
    {
        return h.standIn->withModel([](PlayerModel &player) { return player.libraryTrackIDs().size(); });
    }

    // A library of many artists, with titles a person could read, for the window's looks.
    static QList<ModelSong> variedSongs(int count)
    {
        static const QStringList first{u"Golden"_s, u"Midnight"_s, u"Paper"_s, u"Silver"_s, u"Electric"_s, u"Quiet"_s,
                                       u"Neon"_s, u"Wild"_s, u"Northern"_s, u"Velvet"_s, u"Broken"_s, u"Summer"_s};
        static const QStringList second{u"Hearts"_s, u"Rivers"_s, u"Lights"_s, u"Streets"_s, u"Skies"_s, u"Dreams"_s,
                                        u"Echoes"_s, u"Roads"_s, u"Waves"_s, u"Fires"_s, u"Shadows"_s};
        static const QStringList artists{u"The Lanterns"_s, u"Mara Vey"_s, u"Coastal Drift"_s, u"Jonah Pike"_s,
                                         u"Orla & the Moths"_s, u"Static Bloom"_s, u"Tessa Grey"_s, u"Low Orbit"_s,
                                         u"Harbour Kids"_s, u"Ivo Brand"_s, u"Night Swim"_s, u"Ada Morrow"_s};
        QList<ModelSong> songs;
        for (int i = 0; i < count; ++i) {
            ModelSong song;
            song.title = first.at(i % first.size()) + u' ' + second.at((i / first.size() + i) % second.size());
            song.artist = artists.at(i % artists.size());
            song.album = song.artist + u" Sessions"_s;
            song.genre = i % 2 ? u"Rock"_s : u"Pop"_s;
            song.year = 1975 + (i * 7) % 45;
            song.rating = (i % 5 == 0) ? 80 : 0;
            song.duration = 150 + (i * 13) % 150;
            songs.append(song);
        }
        return songs;
    }

    ModelHarness h;
    WebStandIn web{&h.clock};
    CatalogModule *module = nullptr;
    std::unique_ptr<AppleMusicCatalog> catalog;
    QList<QUrl> opened;
};

// The player's own state in the stand-in.
inline PlayerState musicState(GuruViewFixture &f)
{
    return f.h.standIn->withModel([](PlayerModel &player) { return player.playerState(); });
}

// The first two songs of the list with a preview clip: their ids and clip addresses.
inline QList<std::pair<QString, QString>> previews(GuruViewFixture &f)
{
    QList<std::pair<QString, QString>> found;
    for (const DiscoverCandidate &c : f.engine().list())
        if (c.song.previewURL && found.size() < 2)
            found.append({c.song.id, *c.song.previewURL});
    return found;
}

// Where a case of the view's previews starts: the list discovered, a view on it, the list's
// first two songs with a preview clip in `clips`, and Music playing the library's first
// song. A step that fails fails the case (see QTest::currentTestFailed()).
inline void startPreviews(GuruViewFixture &f, std::unique_ptr<GuruDiscoverView> &view,
                          QList<std::pair<QString, QString>> &clips)
{
    QVERIFY(f.discover());
    view = f.view();
    clips = previews(f);
    QCOMPARE(clips.size(), 2);
    f.h.play(0);
}

// Waits in real time (a clip plays on the sound server's clock), letting the model's
// scripts answer meanwhile.
inline bool waitReal(GuruViewFixture &f, const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        f.h.settle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(2000);
    }
    return done();
}
