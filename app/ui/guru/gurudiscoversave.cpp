// Saving the list as a playlist: the name sheet, the warning before anything reaches the
// player, the save itself (it outlives the window), and the notice of songs the player
// added to the library with their removal.
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "appmodel.h"
#include "discovertexts.h"
#include "error.h"
#include "modelguruhost.h"
#include "musicwriter.h"
#include "plural.h"

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

namespace {

// The names saved in earlier runs are playlists in the player: once it has answered, the
// sheet offers a name it does not hold yet, unless the user has typed one meanwhile.
QCoro::Task<> offerFreeName(QPointer<GuruDiscoverView> view, QPointer<GuruDiscover> engine, QString lead, QString offered)
{
    QStringList taken = GuruDiscoverView::savedNames();
    try {
        taken += co_await engine->playlistNamesStartingWith(DiscoverTexts::freeNamePrefix(lead));
    } catch (const Error &) {
        co_return; // the save tells when the name is taken
    }
    if (!view || !view->askingName() || view->saveName() != offered)
        co_return;
    view->setSaveName(DiscoverTexts::defaultName(lead, taken));
}

} // namespace

// ---- Save sheet and warning.

QString GuruDiscoverView::pendingAction() const { return m_pendingAction ? actionRaw(*m_pendingAction) : QString(); }

QString GuruDiscoverView::actionWord() const
{
    return m_pendingAction == Action::save ? u"Save"_s : u"Play"_s;
}

void GuruDiscoverView::setSaveName(const QString &name)
{
    const QString limited = DiscoverTexts::limitName(name);
    if (limited == m_saveName) {
        if (limited != name)
            emit saveNameChanged(); // the field shows the cut name again
        return;
    }
    m_saveName = limited;
    emit saveNameChanged();
}

QString GuruDiscoverView::noticeTitle() const { return DiscoverTexts::noticeTitle(m_addedToLibrary.size()); }

QString GuruDiscoverView::confirmTitle() const { return DiscoverTexts::confirmTitle(m_addedToLibrary.size()); }

void GuruDiscoverView::openSaveSheet()
{
    if (!canPlay())
        return;
    // The title as the window shows it: a name offered for Music holds no line breaks or
    // controls the sheet would then refuse.
    const QString lead = DiscoverTexts::shownName(engine()->leadSeedTitle());
    setSaveName(DiscoverTexts::defaultName(lead, savedNames()));
    m_askingName = true;
    emit sheetsChanged();
    detachTask(offerFreeName(this, engine(), lead, m_saveName));
}

void GuruDiscoverView::saveSheetClosed(bool confirmed)
{
    if (!m_askingName)
        return;
    m_askingName = false;
    emit sheetsChanged();
    // The sheet's own rule holds here too: nothing that can't be a playlist name is saved.
    if (confirmed && DiscoverTexts::nameProblem(m_saveName).isEmpty())
        request(Action::save);
}

QSet<QString> GuruDiscoverView::libraryIDs() const
{
    QSet<QString> ids;
    if (!m_model)
        return ids;
    ids.reserve(m_model->tracks().size());
    for (auto it = m_model->tracks().cbegin(); it != m_model->tracks().cend(); ++it)
        ids.insert(it.key());
    // Songs a save or play just brought in are the user's from the moment they show so,
    // though the app's library holds them only after a rescan.
    if (const GuruDiscover *e = engine())
        ids.unite(e->joinedLibrary());
    return ids;
}

QCoro::Task<> GuruDiscoverView::saveBody(QPointer<GuruDiscoverView> self, QPointer<AppModel> model, QString name)
{
    QPointer<GuruDiscover> engine = model->discover();
    QSet<QString> before = self->libraryIDs();
    const GuruDiscover::Progress progress = [self](const QString &text) {
        if (self)
            self->setBusy(text);
    };
    try {
        const GuruDiscover::SaveOutcome outcome = co_await engine->save(name, std::move(before), progress);
        savedNames().append(name);
        if (self && self->m_shown) {
            self->setMessage(outcome.message);
            self->setAddedToLibrary(outcome.addedToLibrary);
            self->setBusy(std::nullopt);
            co_return;
        }
        if (self)
            self->setBusy(std::nullopt);
        if (!model)
            co_return;
        // The window has closed: the main window's status line tells how it went, and
        // offers Keep and Remove for songs the player added.
        if (outcome.addedToLibrary.isEmpty()) {
            const AppStatus status = AppStatus::make(AppStatus::Kind::success, u"Guru Discover"_s, outcome.message);
            model->setStatus(status);
            detachTask(model->clearStatus(status.id, 6.0));
            co_return;
        }
        AppStatus status = AppStatus::make(AppStatus::Kind::warning, DiscoverTexts::noticeTitle(outcome.addedToLibrary.size()),
                                           u"Add & Delete Playlist Songs is on (Music › Settings › Advanced). "_s
                                               + outcome.message + u'.');
        status.addedToLibrary = outcome.addedToLibrary;
        if (auto *host = model->findChild<ModelGuruHost *>(QString(), Qt::FindDirectChildrenOnly))
            for (const QString &id : outcome.addedToLibrary)
                if (!host->addedSongs.contains(id))
                    host->addedSongs.append(id);
        model->setStatus(status);
    } catch (const Error &error) {
        if (self && self->m_shown) {
            self->setMessage(u"Couldn't save: "_s + error.description());
            self->setBusy(std::nullopt);
            co_return;
        }
        if (self)
            self->setBusy(std::nullopt);
        if (model) {
            const AppStatus status = AppStatus::make(AppStatus::Kind::error, u"Guru Discover couldn't save"_s, error.description());
            model->setStatus(status);
            detachTask(model->clearStatus(status.id, 15.0));
        }
    }
}

void GuruDiscoverView::confirmWarning()
{
    if (!m_pendingAction)
        return;
    if (m_dontShowAgain)
        setWarningOff(true);
    const Action action = *m_pendingAction;
    m_pendingAction.reset();
    emit sheetsChanged();
    perform(action);
}

void GuruDiscoverView::cancelWarning()
{
    if (!m_pendingAction)
        return;
    m_pendingAction.reset();
    emit sheetsChanged();
}

void GuruDiscoverView::setAddedToLibrary(const QStringList &ids)
{
    // Only persistent IDs can be named to the player; the notice offers exactly these.
    QStringList checked;
    for (const QString &id : ids)
        if (MusicWriter::isPersistentID(id) && !checked.contains(id))
            checked.append(id);
    m_addedToLibrary = checked;
    m_confirmRemove = false;
    emit noticeChanged();
}

// ---- Library additions notice.

void GuruDiscoverView::keepAdded() { setAddedToLibrary({}); }

void GuruDiscoverView::askRemoveAdded()
{
    if (m_addedToLibrary.isEmpty())
        return;
    m_confirmRemove = true;
    emit noticeChanged();
}

void GuruDiscoverView::openMusicFromNotice()
{
    openMusic();
    setAddedToLibrary({});
}

void GuruDiscoverView::cancelRemove() { setAddedToLibrary({}); }

void GuruDiscoverView::removeAdded()
{
    const QStringList ids = m_addedToLibrary;
    setAddedToLibrary({});
    if (ids.isEmpty() || !engine())
        return;
    // The capsule counts the seconds while the player works, or keeps the user waiting
    // for it: a player that does not answer ends it with an error at its time-out.
    setMessage(std::nullopt);
    m_busyStarted = QDateTime::currentDateTimeUtc();
    setBusy(u"Removing "_s + Plural::count(ids.size(), u"song"_s) + u" from your library…"_s);
    detachTask(removalBody(this, engine(), ids));
}

QCoro::Task<> GuruDiscoverView::removalBody(QPointer<GuruDiscoverView> self, QPointer<GuruDiscover> engine, QStringList ids)
{
    std::optional<QString> outcome;
    try {
        QStringList removed;
        if (engine)
            removed = co_await engine->deleteLibraryTracks(ids);
        // What the player really removed, not how many were asked for.
        outcome = u"Removed "_s + Plural::count(removed.size(), u"song"_s) + u" from your library."_s;
    } catch (const Error &error) {
        outcome = u"Couldn't remove them: "_s + error.description();
    }
    if (self) {
        self->setMessage(outcome);
        self->setBusy(std::nullopt);
    }
}
