#include "appmodel.h"

#include "artworkcache.h"

// The shown song: the selected library song, else the playing one. A change of the
// selection writes the tag edits still waiting (the song shown before's among them) at once.

void AppModel::setSelectedID(const std::optional<QString> &id)
{
    const std::optional<QString> previous = m_selectedID;
    if (assign(m_selectedID, id, &AppModel::selectedIDChanged))
        emit selectedTrackChanged();
    selectionChanged(previous);
}

void AppModel::selectionChanged(const std::optional<QString> &previous)
{
    // Selecting the playing song is following the player.
    if (m_selectedID && m_nowPlaying && *m_selectedID == m_nowPlaying->id)
        setSelectedID(std::nullopt);
    if (m_selectedID != previous)
        refreshShownSong();
}

void AppModel::refreshShownSong()
{
    if (isTagWriteWaiting())
        writePendingTagWrites();
    else if (m_saveState != SaveState::idle())
        setSaveState(SaveState::idle());
    reloadSongMarks();
    const std::optional<Track> shown = selectedTrack();
    if (shown && (!m_nowPlaying || m_nowPlaying->id != shown->id))
        m_artworkCache->request(*shown);
}
