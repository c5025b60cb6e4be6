/*
 * Caches what the panel shows of one song, so its getters stay plain reads. The model's signals
 * lead to scheduleRefresh(), and rebuild() recomputes the whole set from the model and emits the
 * one changed() signal that the properties share. Clicks go the other way: they call the model and
 * leave the cached fields to the next rebuild().
 */
#include "thissongview.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "releasemarker.h"
#include "nowplayingview.h"
#include "rowcover.h"
#include "songactions.h"
#include "tagblock.h"


ThisSongView::ThisSongView(QObject *parent) : AppModelView(parent) {}

void ThisSongView::attach(AppModel &model)
{
    // The braced list deduces one type, so a signal with another signature can't join it; the
    // artwork cache is another class and needs its own connect.
    for (auto signal : {&AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged, &AppModel::tracksChanged,
                        &AppModel::songMarksChanged, &AppModel::songOrderChanged, &AppModel::addStateChanged,
                        &AppModel::artworkChanged, &AppModel::selectedIDChanged})
        connect(&model, signal, this, &ThisSongView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &ThisSongView::scheduleRefresh);
}

QString ThisSongView::artistHelp() const
{
    return m_isOther ? QStringLiteral("Selected song (blue): tagging it doesn't affect playback")
                     : QStringLiteral("The song that's playing");
}

std::optional<int> ThisSongView::lineYear(const Track &track)
{
    const auto marker = ReleaseMarker::year(track.comment);
    // With a marker of 1999, a Year of 2005 gives 1999, a Year of 1999 gives nothing because the
    // marker must be earlier, and no Year gives 1999.
    if (!marker || (track.year && *marker >= *track.year))
        return std::nullopt;
    return marker;
}

QString ThisSongView::releasedText(const Track &track)
{
    return QStringLiteral("Released ") + (track.year ? QString::number(*track.year) : QStringLiteral("\u2013"))
        + QStringLiteral(" \u00B7 first released");
}

void ThisSongView::rebuild()
{
    // Without a model, shown and now stay empty and other stays false, so a set value also proves
    // m_model non-null; the unguarded uses below rely on that.
    const std::optional<Track> shown = m_model ? m_model->selectedTrack() : std::nullopt;
    const bool other = m_model && m_model->isShowingOtherSong();
    const auto &now = m_model ? m_model->nowPlaying() : std::nullopt;
    // Only the playing song can count as streamed; showing another song clears the flag, which
    // lets its stars and pills through.
    const bool streamed = now && m_model->isStreamed(*now) && !other;
    const bool library = shown && m_model->tracks().contains(shown->id);

    m_hasShown = shown.has_value();
    m_songID = shown ? shown->id : QString();
    m_isOther = other;
    m_streamedShown = streamed;
    m_librarySong = library;
    m_artistLine = shown ? shown->artist.toUpper() : QString();
    m_title = shown ? shown->title : QStringLiteral("Nothing playing");
    m_stars = shown && !streamed ? std::optional<int>(toRaw(shown->stars())) : std::nullopt;
    m_favorited = shown && shown->favorited;
    m_disliked = shown && shown->disliked;
    m_tagBlock = m_model && shown ? TagBlock::render(m_model->songEntries()).value_or(QStringLiteral("(no tags)"))
                                  : QStringLiteral("(no tags)");
    const auto year = library ? lineYear(*shown) : std::nullopt;
    // 0 stands for no year and hides the line, since yearLineShown() tests for more than 0.
    m_originalYear = year.value_or(0);
    m_yearText = shown ? releasedText(*shown) : QString();
    m_addLabel = m_model && m_model->addState().kind == AppModel::AddState::Kind::adding ? QStringLiteral("Adding…")
                                                                                        : QStringLiteral("Add to Library");
    // The shown song's cover while another song is shown, else the playing song's.
    QUrl cover;
    if (other && shown) {
        // The request comes first; if the image arrives later, imagesChanged schedules another
        // refresh and the address is read again.
        RowCover::request(*m_model->artworkCache(), *shown);
        cover = RowCover::address(*m_model->artworkCache(), shown->id);
        m_placeholder = shown->album.isEmpty() ? shown->artist : shown->album;
    } else {
        cover = m_model ? m_model->artworkSource() : QUrl();
        // The placeholder every cover of the song shows: the album, else the artist.
        m_placeholder = !now ? QStringLiteral("Tavorin") : now->album.isEmpty() ? now->artist : now->album;
    }
    m_cover = cover;
    m_versions = shown ? SongActions::versionList(*m_model, *shown) : QVariantList();
    // The wording follows library membership, not m_streamedShown: three versions read "3
    // versions" for a library song, else "3 in your library".
    m_versionsText = versionsLabel(m_versions.size(), !library);
    emit changed();
}

QString ThisSongView::versionsLabel(qsizetype count, bool streamed)
{
    // One version is the song alone (or, for a stream, no choice to make): no pill.
    if (count < 2)
        return {};
    return QString::number(count) + (streamed ? QStringLiteral(" in your library") : QStringLiteral(" versions"));
}

void ThisSongView::rate(int stars)
{
    if (!m_model)
        return;
    // m_songID is the song last drawn, so the rating goes to what the user saw; an empty id
    // becomes nullopt, and a number without a star value becomes unrated.
    m_model->setRating(starsFromRaw(stars).value_or(Stars::unrated),
                       m_songID.isEmpty() ? std::nullopt : std::optional<QString>(m_songID), true, true);
}

void ThisSongView::toggleFavourite()
{
    if (m_model)
        SongActions::toggleFavourite(*m_model, m_songID);
}

void ThisSongView::toggleDislike()
{
    if (m_model)
        SongActions::toggleDislike(*m_model, m_songID);
}

void ThisSongView::backToPlaying()
{
    if (m_model)
        m_model->setSelectedID(std::nullopt);
}

void ThisSongView::addToLibrary()
{
    if (m_model)
        m_model->addToLibrary(false);
}
