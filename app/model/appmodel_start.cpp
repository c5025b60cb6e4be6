#include "appmodel.h"

#include "artworkcache.h"
#include "clock.h"
#include "featureusage.h"
#include "crowdstore.h"
#include "gurudiscover.h"
#include "libraryreader.h"
#include "queuesession.h"
#include "saveleftovers.h"
#include "savenotice.h"
#include "twinqueue.h"
#include "vibestore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

// Start-up: the saved session, the two ten-second loops, the app's activation and
// termination, the player's notifications, the volume left low by a cut-short fade, the
// library load, the first tick and the automatic backup.

namespace {

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of a coroutine of the model must not keep.
void tellLeftoverRemoved(const QString &name)
{
    qCInfo(appLog, "Removed %s, left by a save that did not finish", qUtf8Printable(name));
}

void tellVolumeRestored(int volume)
{
    qCInfo(appLog, "Music volume was near 0 at launch; restored to %d", volume);
}

} // namespace

QCoro::Task<> AppModel::start()
{
    if (m_started)
        co_return;
    setStarted(true);
    for (const QString &name : SaveLeftovers::remove(dataFolder(), m_crowd->path()))
        tellLeftoverRemoved(name);
    m_saveNotice->tellWhatTheLastQuitLeft();
    QPointer<AppModel> self(this);
    // The platform's process activity, which keeps timers from being throttled, has no
    // counterpart here: nothing throttles the app's timers, so there is nothing to begin.
    restoreSessionAndWatch();
    positionLoop();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
    m_observerStarter(*m_observer, [self](const NowPlayingInfo &info) {
        if (self)
            self->nowPlayingChanged(info);
    });

    // Both scripts go to the player now: the volume check first, then the library read,
    // which the player answers and the runner decodes while the window is being built.
    // Their outcomes are taken in that order once the event loop runs.
    QCoro::Task<std::optional<int>> volumeCheck = TwinQueue::restoreVolumeIfLow();
    QCoro::Task<QList<Track>> reading = LibraryReader::tracks();
    if (const std::optional<int> volume = co_await std::move(volumeCheck)) {
        if (!self)
            co_return;
        tellVolumeRestored(*volume);
        m_engine->log(QStringLiteral("Music's volume was left near 0 (a song switch cut short); set back to ")
                      + QString::number(*volume));
    }
    if (!self)
        co_return;
    co_await loadLibrary(std::move(reading));
    if (!self)
        co_return;
    // Tag edits the last quit could not get to the player, unless the library shows that
    // they got there after all.
    m_saveNotice->tellTagsTheLastQuitLeft([this](const QString &songID) -> std::optional<QString> {
        const auto song = m_tracks.constFind(songID);
        return song == m_tracks.constEnd() ? std::nullopt : std::optional<QString>(song->comment);
    });
    // The player answers now: the playlists a quit cut short are looked for beside the start.
    detach(tellGuruSavesTheLastQuitLeft());
    // The access check reads the keyring and the service: it runs beside the start, and the
    // song identities' launch pass follows when it finds access (see the constructor).
    detach(AppleMusicAccess::shared().refresh(false));
    if (VibeSettingsStore::shared().value().lookUpWhilePlaying)
        FeatureUsage::shared().record(FeatureID::vibesAsPlay);
    chainTick();
    std::optional<NowPlayingInfo> current;
    try {
        current = co_await NowPlayingObserver::current();
    } catch (const std::exception &) {
        current = std::nullopt; // the first tick still runs
    }
    if (!self)
        co_return;
    if (current)
        co_await nowPlayingChanged(*current);
    if (self)
        co_await autoBackupIfDue();
}

void AppModel::restoreSessionAndWatch()
{
    if (const std::optional<QueueSession> session = QueueSession::load(m_clock)) {
        m_engine->setPendingRestore(session);
        m_discover->mergeCatalogIDs(session->catalogIDs);
        for (const Track &song : session->streamed) {
            if (const auto url = session->artworkURLs.constFind(song.id); url != session->artworkURLs.constEnd())
                m_artworkCache->setRemoteURL(*url, song.id);
        }
    }
    sessionSaveLoop();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &AppModel::applicationWillTerminate);
}

void AppModel::saveSessionIfChanged()
{
    // Unchanged snapshots (save time aside) are not written again; a failed write is tried
    // again at the next step.
    m_sessionSaver->saveIfChanged(m_engine->makeSession(m_discover->catalogByPID(), m_artworkCache), m_clock);
}

QCoro::Task<> AppModel::sessionSaveLoop()
{
    QPointer<AppModel> self(this);
    Clock *clock = m_clock;
    for (;;) {
        co_await clock->sleep(10'000);
        if (!self)
            co_return;
        self->saveSessionIfChanged();
    }
}

QCoro::Task<> AppModel::positionLoop()
{
    QPointer<AppModel> self(this);
    for (;;) {
        // The clock is the model's at every turn: a clock of the model's own goes with it.
        co_await self->m_clock->sleep(10'000);
        if (!self)
            co_return;
        if (self->m_isPlaying) {
            co_await self->refreshPosition(0);
            // The read waited for the player, and the model may have gone meanwhile.
            if (!self)
                co_return;
        }
    }
}

void AppModel::applicationBecameActive() { pickUpMusicChanges(false); }

void AppModel::applicationWillTerminate()
{
    flushSettingsSave();
    m_vibeStore->flushSave();
    saveSessionIfChanged();
    noteGuruSavesAtQuit();
    // Whatever could not be saved before gets one more try; what still fails is told.
    m_saveNotice->saveBeforeQuit();
    // Last, as it may wait for the player: the files are on disk meanwhile.
    finishTagWritesBeforeQuit();
}

void AppModel::startApp() { start(); }

void AppModel::retryLoad() { loadLibrary(); }
