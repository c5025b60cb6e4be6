/*
 * Adds a catalogue song to the user's library and follows it until the player has it. add()
 * filters and marks the song, then starts addBody, which asks for permission, sends the ID, waits
 * for the song to arrive and gives it to the host. An entry in m_state blocks a second add of the
 * same song; a failed permission or request removes it, so the song can be tried again.
 */
#include "gurulibraryadds.h"

#include "featureusage.h"
#include "gurudiscover.h"
#include "guruhost.h"
#include "libraryreader.h"
#include "musicwriter.h"
#include "queueengine.h"
#include "songidfinder.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int arrivalTimeoutSeconds = 180;
constexpr double arrivalIntervalSeconds = 3.0;

} // namespace

GuruLibraryAdds::GuruLibraryAdds(GuruDiscover &engine) : QObject(&engine), m_engine(engine) {}

std::optional<GuruLibraryAdds::State> GuruLibraryAdds::stateOf(const QString &catalogID) const
{
    const auto it = m_state.constFind(catalogID);
    return it == m_state.cend() ? std::nullopt : std::optional(*it);
}

QVariantMap GuruLibraryAdds::stateMap() const
{
    QVariantMap map;
    for (auto it = m_state.cbegin(); it != m_state.cend(); ++it)
        map.insert(it.key(), *it == State::adding ? u"adding"_s : u"added"_s);
    return map;
}

void GuruLibraryAdds::add(const DiscoverCandidate &candidate)
{
    FeatureUsage::shared().record(FeatureID::addToLibrary);
    const QString &catalogID = candidate.song.id;
    // A library song has nothing to add; only a catalogue ID (digits) is ever sent.
    if (candidate.libraryID || candidate.isLibraryOnly() || !GuruDiscover::isCatalogID(catalogID)
        || m_state.contains(catalogID))
        return;
    // Marked before the task starts, so a second request for the same ID already finds the entry.
    setState(catalogID, State::adding);
    flash(u"Adding "_s + candidate.song.title + u" to your library…"_s);
    addBody(catalogID, candidate.song.title, candidate.song.artist);
}

void GuruLibraryAdds::addPick(const QString &id)
{
    // The first hit wins, in the order list, reserve, pool; an unknown ID does nothing.
    for (const QList<DiscoverCandidate> *list : {&m_engine.list(), &m_engine.reserve(), &m_engine.pool()}) {
        const auto found = std::ranges::find_if(*list, [&id](const DiscoverCandidate &c) { return c.id() == id; });
        if (found != list->cend()) {
            add(*found);
            return;
        }
    }
}

QCoro::Task<> GuruLibraryAdds::addBody(QString catalogID, QString title, QString artist)
{
    // This object may be deleted during a wait, so self is checked after the waits before a member
    // is touched again.
    const QPointer<GuruLibraryAdds> self(this);
    DiscoverCatalog *catalog = m_engine.catalog();
    // Without a catalogue source this stays false and ends as a missing permission does.
    bool allowed = false;
    if (catalog)
        allowed = co_await catalog->requestAuthorization();
    if (!self)
        co_return;
    if (!allowed) {
        setState(catalogID, std::nullopt);
        fail(title, SongIDFinder::noPermissionText);
        co_return;
    }
    std::optional<QString> failure;
    try {
        co_await catalog->addToLibrary(catalogID);
    } catch (const Error &error) {
        // The text is kept for later, so the check of self runs before setState and fail use the
        // object.
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        setState(catalogID, std::nullopt);
        fail(title, u"Couldn't add "_s + title + u": "_s + *failure);
        co_return;
    }
    // Acceptance is what counts: the state stays `added` even if the song doesn't show up below.
    setState(catalogID, State::added);
    GuruHost *host = m_engine.host();
    if (host && host->engine())
        host->engine()->log(u"Guru Add to Library \""_s + title + u"\": Apple Music API accepted catalogue ID "_s + catalogID);

    // The cloud brings the song into the player after a while.
    std::optional<Track> song;
    try {
        const std::optional<QString> persistentID = co_await MusicWriter::findPersistentID(
            title, artist, arrivalTimeoutSeconds, arrivalIntervalSeconds, m_engine.clock());
        if (persistentID)
            song = co_await LibraryReader::track(*persistentID);
    } catch (const Error &) {
        // A failed lookup is no failed add; it is treated like a song that hasn't arrived yet.
        song.reset();
    }
    if (!self)
        co_return;
    // The host is asked for again, since the earlier pointer may be out of date after the wait.
    host = m_engine.host();
    if (!song || !host) {
        flash(u"Apple Music accepted "_s + title + u"; it shows in your library in a minute."_s);
        co_return;
    }
    // The song may have joined the library during the wait; that record is then kept. Relinking
    // comes after the insert so that the library already holds the song.
    if (!host->tracks().contains(song->id))
        host->insertTrack(*song);
    m_engine.relinkToLibrary();
    flash(u"Added to your library: "_s + title);
}

void GuruLibraryAdds::setState(const QString &catalogID, std::optional<State> state)
{
    // A missing entry compares equal to an absent state, so clearing an unknown song sends no
    // signal.
    if (stateOf(catalogID) == state)
        return;
    if (state)
        m_state.insert(catalogID, *state);
    else
        m_state.remove(catalogID);
    emit stateChanged();
}

void GuruLibraryAdds::flash(const QString &text) const
{
    if (GuruHost *host = m_engine.host())
        host->flash(text);
}

void GuruLibraryAdds::fail(const QString &title, const QString &text)
{
    // A failure waits for the user in the main window, and the Discover window says it too.
    if (GuruHost *host = m_engine.host())
        host->flashError(text);
    emit failed(title, text);
}
