#pragma once

// The app model on the real bridge and queue engine, with the in-process Music stand-in,
// in virtual time. Settings, user defaults and state files live in a fresh temporary folder.
// Time moves only through advance()/run(), from one sleeper's deadline to the next, and
// everything due (notifications, replies of scripts, the engine's chain) is let settle
// at each step, so a run is the same every time.

#include "../queue/queueharness.h"

#include "appmodel.h"
#include "featureusage.h"
#include "jsonfile.h"
#include "queuesession.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// One song of a model test library.
struct ModelSong
{
    QString title;
    QString artist = QStringLiteral("Artist");
    QString genre = QStringLiteral("Pop");
    int year = 0;
    QString comment;
    int rating = 0;
    bool ratingComputed = false;
    QDate added = QDate(2020, 1, 1);
    bool favorited = false;
    bool disliked = false;
    bool enabled = true;
    double duration = 200.0;
    QString album;
};

class ModelHarness
{
public:
    explicit ModelHarness(const QList<ModelSong> &songs = defaultSongs(8))
        : clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC))
        , standIn(std::make_shared<MusicStandIn>(&clock))
        , recorder(std::make_shared<RecordingHost>(standIn))
    {
        AppModel::setDataFolder(dataFolder());
        JsonFile::forgetUnsaved(); // a failed write of another test's files is not this one's
        for (qsizetype i = 0; i < songs.size(); ++i)
            addSong(songs.at(i), int(i));
        standIn->model().setSoundVolume(70);
        AppleScriptRunner::shared().setHost(recorder);
        model = std::make_unique<AppModel>(&clock);
        model->setObserverStarter([this](NowPlayingObserver &observer, NowPlayingObserver::Callback callback) {
            observer.start(standIn.get(), std::move(callback));
        });
        model->setUrlOpener([this](const QUrl &url) { opened.append(url); });
        model->engine()->seedRandom(7);
    }

    ~ModelHarness()
    {
        settle();
        model.reset();
        AppleScriptRunner::shared().setHost(nullptr);
        AppModel::setDataFolder({});
        JsonFile::forgetUnsaved();
    }

    static QString idOf(int index) { return QueueHarness::idOf(index); }

    static QList<ModelSong> defaultSongs(int count)
    {
        QList<ModelSong> songs;
        for (int i = 0; i < count; ++i) {
            ModelSong song;
            song.title = QStringLiteral("Song %1").arg(i);
            song.artist = QStringLiteral("Artist %1").arg(i % 4);
            song.genre = i % 2 ? QStringLiteral("Rock") : QStringLiteral("Pop");
            song.year = 1990 + i;
            songs.append(song);
        }
        return songs;
    }

    void addSong(const ModelSong &song, int index)
    {
        MusicTrack track;
        track.persistentID = idOf(index);
        track.name = song.title;
        track.artist = song.artist;
        track.album = song.album.isEmpty() ? song.artist + QStringLiteral(" Album") : song.album;
        track.genre = song.genre;
        track.year = song.year;
        track.comment = song.comment;
        track.rating = song.rating;
        track.ratingComputed = song.ratingComputed;
        track.dateAdded = QDateTime(song.added, QTime(12, 0), Qt::UTC);
        track.favorited = song.favorited;
        track.disliked = song.disliked;
        track.enabled = song.enabled;
        track.duration = song.duration;
        track.trackNumber = index + 1;
        standIn->model().addTrack(track);
    }

    [[nodiscard]] QString dataFolder() const { return folders.dataFolder(); }

    // Lets everything that is due run without moving the clock: queued events, replies of
    // scripts, the engine's chain.
    void settle()
    {
        for (int round = 0; round < 1000000; ++round) {
            bool busy = false;
            while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                busy = true;
            if (AppleScriptRunner::shared().inFlight() > 0) {
                busy = true;
                QThread::usleep(50); // a script runs on the worker; its reply comes as an event
            }
            if (!busy)
                return;
        }
        QFAIL("the model never settled");
    }

    // Lets virtual time run to the clock reading `target` (ms).
    void advanceTo(qint64 target)
    {
        settle();
        while (clock.monotonicMs() < target) {
            armSongEnd();
            bool reached = false;
            sleepUntil(target, [&reached] { reached = true; });
            while (!reached) {
                clock.advanceToNextSleeper();
                settle();
                armSongEnd();
            }
        }
        settle();
    }
    void advance(qint64 ms) { advanceTo(clock.monotonicMs() + ms); }
    void advanceSeconds(double seconds) { advance(qint64(seconds * 1000)); }

    // Runs the task to its end, moving virtual time only while nothing else is due.
    template<class T>
    T run(QCoro::Task<T> task)
    {
        return AwaitTaskDetail::run(
            std::move(task),
            [this](const bool &done) {
                settle();
                while (!done) {
                    armSongEnd();
                    if (!clock.advanceToNextSleeper())
                        QThread::usleep(200);
                    settle();
                }
            },
            [] {});
    }

    // The library load, run to its end.
    void load() { run(model->loadLibrary()); }

    // ---- The player.

    // Plays library song `index` from the library playlist, `position` seconds in.
    void play(int index, double position = 0)
    {
        standIn->withModel([index, position](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(idOf(index)).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
            player.setPlayerPosition(position);
        });
        settle();
    }

    void inPlayer(const std::function<void(PlayerModel &)> &command)
    {
        standIn->withModel(command);
        settle();
    }

    // The library song as the player holds it.
    MusicTrack song(int index)
    {
        return standIn->withModel([index](PlayerModel &player) { return *player.libraryTrack(idOf(index)); });
    }

    [[nodiscard]] Track track(int index) const { return model->tracks().value(idOf(index)); }

    void failScriptsContaining(const QString &text) { recorder->failScriptsContaining(text); }
    [[nodiscard]] int scriptsContaining(const QString &text) const { return recorder->count(text); }

    static int uses(FeatureID feature) { return FeatureUsage::shared().uses(feature); }

    // The settings file's JSON, or an empty object when there is none.
    [[nodiscard]] QJsonObject settingsFile() const
    {
        QFile file(AppModel::settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeSettingsFile(const QByteArray &bytes) const
    {
        QDir().mkpath(dataFolder());
        QFile file(AppModel::settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    TestFolders folders; // first: in place before anything reads settings or files
    VirtualClock clock;
    std::shared_ptr<MusicStandIn> standIn;
    std::shared_ptr<RecordingHost> recorder;
    std::unique_ptr<AppModel> model;
    QList<QUrl> opened;

private:
    void sleepUntil(qint64 at, std::function<void()> done) { m_timeline.sleepUntil(at, std::move(done)); }
    void armSongEnd() { m_timeline.armSongEnd(); }

    PlayerTimeline m_timeline{clock, *standIn};
};
