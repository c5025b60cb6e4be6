// Guru play from the model: playing the Discover list with its progress and outcome on
// the status line, Guru Me for one song, and removing what a play added to the library.
#include "appmodel.h"

#include "clock.h"

#include "gurudiscover.h"
#include "modelguruhost.h"
#include "plural.h"
#include "shownname.h"
#include "unsavedplaylists.h"

#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A trailing count of seconds ("… 12 s") shows as the ellipsis alone.
QString withoutCountdown(const QString &text)
{
    // The pattern is anchored at the end, so a count in the middle of a text stays, and so does a
    // trailing "12 s" with no ellipsis before it.
    static const QRegularExpression countdown(u"…\\s*\\d+ s$"_s);
    QString shown = text;
    shown.replace(countdown, u"…"_s);
    return shown;
}

// Looks only among the model's direct children and gives null when there is no host, so each
// caller tests the result before using it.
ModelGuruHost *hostOf(const AppModel &model)
{
    return model.findChild<ModelGuruHost *>(QString(), Qt::FindDirectChildrenOnly);
}

// Takes the start time as a parameter, so that callers pass the model's own now() and the helper
// needs no clock.
AppStatus startedStatus(AppStatus::Kind kind, const QString &title, const std::optional<QString> &detail, QDateTime now)
{
    AppStatus status = AppStatus::make(kind, title, detail);
    status.started = std::move(now);
    return status;
}

// Runs one play and turns its end into exactly one status: a failed check, nothing added, songs
// added, or an error. The coroutine may outlive the model, so the QPointer is tested after the
// await, in the catch block too, before anything is written.
QCoro::Task<> playBody(QPointer<AppModel> model)
{
    GuruDiscover *engine = model->discover();
    const QPointer<AppModel> weak = model;
    // Not a temporary of the awaited call: a failing play must not destroy it twice.
    const GuruDiscover::Progress progress = [weak](const QString &text) {
        // The engine may report after the model is gone. The callback holds its own weak pointer,
        // and such a text is dropped.
        if (weak)
            weak->showGuruProgress(text);
    };
    try {
        const GuruDiscover::PlayOutcome outcome = co_await engine->play(progress);
        if (!model)
            co_return;
        const auto n = outcome.addedToLibrary.size();
        // Tested before the count: with a failed check, the list of added songs is neither shown
        // nor noted in the host.
        if (outcome.warning) {
            // The list plays; only the check of what Music added failed.
            const AppStatus status = AppStatus::make(AppStatus::Kind::warning, u"Guru Discover"_s,
                                                     outcome.summary + u" after this song. Couldn't check what Music added to your library: "_s
                                                         + *outcome.warning);
            model->setStatus(status);
            model->clearStatus(status.id, 15.0);
        } else if (n == 0) {
            const AppStatus status = AppStatus::make(AppStatus::Kind::success, u"Guru Discover"_s,
                                                     outcome.summary + u" after this song"_s);
            model->setStatus(status);
            model->clearStatus(status.id, 6.0);
        } else {
            // Unlike the other outcomes this status gets no clearStatus call, because it carries
            // the IDs that keepAddedSongs and removeAddedSongs act on.
            AppStatus status = AppStatus::make(
                AppStatus::Kind::warning,
                n == 1 ? u"Music added 1 song to your library"_s
                       : u"Music added "_s + Plural::count(n, u"song"_s) + u" to your library"_s,
                u"Add & Delete Playlist Songs is on (Music › Settings › Advanced). "_s + outcome.summary + u'.');
            status.addedToLibrary = outcome.addedToLibrary;
            // The status knows only this play's songs, while the host gathers them over several
            // plays without duplicates. With A and B noted, a play that added B and C leaves A, B,
            // C.
            if (ModelGuruHost *host = hostOf(*model))
                for (const QString &id : outcome.addedToLibrary)
                    if (!host->addedSongs.contains(id))
                        host->addedSongs.append(id);
            model->setStatus(status);
        }
    } catch (const Error &error) {
        if (!model)
            co_return;
        const AppStatus status = AppStatus::make(AppStatus::Kind::error, u"Guru Discover couldn't play"_s, error.description());
        model->setStatus(status);
        model->clearStatus(status.id, 15.0);
        // The host's listeners hear of the failure as well, independently of the status line,
        // whose message is cleared later.
        if (ModelGuruHost *host = hostOf(*model))
            emit host->discoverPlayFailed(error.description());
    }
}

// Rewrites the Guru status's detail from the engine's text every 0.4 s until stopped.
QCoro::Task<> progressLoop(QPointer<AppModel> model, std::shared_ptr<bool> stopped)
{
    // Both conditions are read again after every sleep, so the loop ends at its first wake-up
    // after the flag is set or the model is gone.
    while (model && !*stopped) {
        const std::optional<QString> &text = model->discover()->status();
        // Another message may have taken the status line meanwhile. The test of the kind keeps the
        // engine's text from overwriting its detail.
        if (text && model->status() && model->status()->kind == AppStatus::Kind::guru)
            model->setStatusDetail(withoutCountdown(ShownName::oneLine(*text)));
        co_await model->clock()->sleep(400);
    }
}

// Makes the song the engine's only seed, searches while progressLoop shows the engine's text, then
// either hands over to guruDiscoverPlay or says that nothing was found.
QCoro::Task<> guruMeBody(QPointer<AppModel> model, Track song)
{
    GuruDiscover *engine = model->discover();
    engine->setSeeds({song});
    // The flag is shared because the loop is a coroutine of its own and may read it after this one
    // has returned early.
    auto stopped = std::make_shared<bool>(false);
    auto loop = progressLoop(model, stopped);
    co_await engine->discover(true);
    *stopped = true;
    if (!model)
        co_return;
    if (!engine->list().isEmpty()) {
        // From here the play reports for itself: guruDiscoverPlay replaces the Guru Me status with
        // its own and starts playBody.
        model->guruDiscoverPlay();
        co_return;
    }
    // The engine's last text serves as the explanation, with a general hint when it left none.
    const AppStatus status = AppStatus::make(AppStatus::Kind::warning, u"Nothing found like "_s + ShownName::oneLine(song.title),
                                             ShownName::oneLine(engine->status().value_or(u"Try other Guru settings"_s)));
    model->setStatus(status);
    model->clearStatus(status.id, 10.0);
    co_await loop;
}

QCoro::Task<> removalBody(QPointer<AppModel> model, QStringList ids)
{
    try {
        const QStringList removed = co_await model->discover()->deleteLibraryTracks(ids);
        if (!model)
            co_return;
        // Every requested ID is forgotten, also one the player did not remove, so a later
        // removeAddedSongs does not ask for it again.
        if (ModelGuruHost *host = hostOf(*model))
            for (const QString &id : ids)
                host->addedSongs.removeAll(id);
        // What the player really removed, not what was asked for.
        const AppStatus status = AppStatus::make(
            AppStatus::Kind::success, u"Removed "_s + Plural::count(removed.size(), u"song"_s) + u" from your library"_s);
        model->setStatus(status);
        model->clearStatus(status.id, 5.0);
    } catch (const Error &error) {
        if (!model)
            co_return;
        // The host's list is left as it was. The status that carried the IDs has been replaced by
        // now, so another removeAddedSongs takes them from the host.
        const AppStatus status = AppStatus::make(AppStatus::Kind::error, u"Couldn't remove them"_s, error.description());
        model->setStatus(status);
        model->clearStatus(status.id, 12.0);
    }
}

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of a coroutine of the model must not keep.
void tellNoticeAtStart(const AppStatus &notice)
{
    qCInfo(appLog, "Told at start: %s. %s", qUtf8Printable(notice.title), qUtf8Printable(notice.detail.value_or(QString())));
}

} // namespace

void AppModel::installGuruDiscover()
{
    ModelGuruHost::install(*this);
}

void AppModel::guruDiscoverPlay()
{
    // The status must be up before the play starts, because showGuruProgress drops a text that
    // finds no status to write into.
    setStatus(startedStatus(AppStatus::Kind::guru, u"Guru Discover"_s, u"Preparing the list…"_s, now()));
    detach(playBody(this));
}

void AppModel::guruPlay(const Track &moreLike)
{
    // A search or play under way keeps its seeds: the request is ignored and the status line stays
    // as it is.
    if (m_discover->isWorking())
        return;
    setStatus(startedStatus(AppStatus::Kind::guru, u"Guru Me"_s, u"Finding songs like "_s + ShownName::oneLine(moreLike.title) + u"…"_s, now()));
    detach(guruMeBody(this, moreLike));
}

void AppModel::guruPlayMoreLike(const QString &songID)
{
    // An ID that is not in the library does nothing.
    if (const auto song = m_tracks.constFind(songID); song != m_tracks.cend())
        guruPlay(*song);
}

void AppModel::showGuruProgress(const QString &text)
{
    // Progress edits a status but never creates one, so a line that was emptied during the play
    // stays empty.
    if (!m_status)
        return;
    setStatusDetail(withoutCountdown(ShownName::oneLine(text)));
}

QStringList AppModel::guruAddedSongs() const
{
    const ModelGuruHost *host = hostOf(*this);
    return host ? host->addedSongs : QStringList();
}

void AppModel::keepAddedSongs()
{
    if (ModelGuruHost *host = hostOf(*this))
        host->addedSongs.clear();
    // Only a status that lists added songs is taken down; an unrelated message stays. The songs
    // themselves are not touched.
    if (m_status && !m_status->addedToLibrary.isEmpty())
        setStatus(std::nullopt);
}

void AppModel::removeAddedSongs()
{
    // The shown status comes first, so its button removes just the songs it names; without such a
    // status, all the IDs gathered in the host are taken. They are copied here because the working
    // status set below replaces the one that holds them.
    QStringList ids = m_status ? m_status->addedToLibrary : QStringList();
    if (ids.isEmpty())
        ids = guruAddedSongs();
    if (ids.isEmpty())
        return;
    setStatus(startedStatus(AppStatus::Kind::working,
                            u"Removing "_s + Plural::count(ids.size(), u"song"_s) + u" from your library…"_s, std::nullopt,
                            now()));
    detach(removalBody(this, ids));
}

// ---- Saves cut short by a quit.

void AppModel::noteGuruSavesAtQuit() { UnsavedPlaylists::noteAtQuit(m_discover->savesUnderWay()); }

QCoro::Task<> AppModel::tellGuruSavesTheLastQuitLeft()
{
    const QList<GuruDiscover::SaveUnderWay> noted = UnsavedPlaylists::take();
    if (noted.isEmpty())
        co_return;
    // The model may be destroyed while the notice is being prepared, so members are reached only
    // through this pointer after the await.
    QPointer<AppModel> self(this);
    const std::optional<AppStatus> notice = co_await UnsavedPlaylists::noticeFor(noted);
    if (!self || !notice)
        co_return;
    tellNoticeAtStart(*notice);
    self->setNotice(UnsavedPlaylists::topic, notice);
}
