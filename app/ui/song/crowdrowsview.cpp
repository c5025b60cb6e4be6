/*
 * Works out what the panel's crowd rows show for the selected library song. Signals from the app
 * model, the crowd store, the look-ahead and the key check schedule a refresh; rebuild() then
 * collects the song's score, vibes, genre pair and look-up state, lets choose() pick the row, and
 * emits changed. The button methods act on what that last rebuild left in the fields, so a click
 * does what the drawn row offers. Without a selected song in the library, both the song ID and the
 * state map are empty.
 */
#include "crowdrowsview.h"

#include "appmodel.h"
#include "failuretext.h"
#include "genresuggestion.h"
#include "lastfmlink.h"
#include "servicekeys.h"
#include "songactions.h"


namespace {

// Every row carries all five keys; a row without a message or button has empty strings there.
QVariantMap state(const QString &row, const QString &message, const QString &tone, const QString &button,
                  const QString &action)
{
    return {{QStringLiteral("row"), row},
            {QStringLiteral("message"), message},
            {QStringLiteral("tone"), tone},
            {QStringLiteral("button"), button},
            {QStringLiteral("action"), action}};
}

} // namespace

CrowdRowsView::CrowdRowsView(QObject *parent) : AppModelView(parent) {}

// The order of the tests is the rule. A running fetch hides data already there, and data hides a
// missing key or a failure. A missing key comes before a failure, so the button offered is "Add
// Key…" and not "Try Again".
QVariantMap CrowdRowsView::choose(const Inputs &in)
{
    const QString tertiary = QStringLiteral("tertiary");
    if (in.inFlight)
        return state(QStringLiteral("fetching"), QStringLiteral("Fetching from Last.fm…"), QStringLiteral("secondary"), {}, {});
    if (in.hasData)
        return state(QStringLiteral("data"), {}, {}, {}, {});
    const QString empty = QStringLiteral("empty");
    if (!in.hasKey)
        return state(empty, QStringLiteral("Crowd ratings need a Last.fm key"), tertiary, QStringLiteral("Add Key…"),
                     QStringLiteral("addKey"));
    if (in.failure)
        return state(empty, QStringLiteral("Fetch failed: ") + FailureText::clean(*in.failure), QStringLiteral("orange"),
                     QStringLiteral("Try Again"), QStringLiteral("fetch"));
    if (in.lastfmChecked)
        return state(empty, QStringLiteral("Last.fm has no data for this song"), tertiary, QStringLiteral("Try Again"),
                     QStringLiteral("fetch"));
    if (in.isOn && in.queuedOrPlaying)
        return state(empty, QStringLiteral("Fetches next"), tertiary, {}, {});
    return state(empty, QStringLiteral("No crowd data yet"), tertiary, QStringLiteral("Fetch Now"),
                 QStringLiteral("fetch"));
}

void CrowdRowsView::attach(AppModel &model)
{
    for (auto signal : {&AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged, &AppModel::tracksChanged,
                        &AppModel::songMarksChanged, &AppModel::namesChanged})
        connect(&model, signal, this, &CrowdRowsView::scheduleRefresh);
    connect(model.crowd(), &CrowdStore::scoresChanged, this, &CrowdRowsView::scheduleRefresh);
    connect(model.crowd(), &CrowdStore::recordsChanged, this, &CrowdRowsView::scheduleRefresh);
    for (auto signal : {&CrowdLookAhead::inFlightChanged, &CrowdLookAhead::failuresChanged, &CrowdLookAhead::queueChanged,
                        &CrowdLookAhead::isOnChanged, &CrowdLookAhead::offerForChanged})
        connect(model.crowdAhead(), signal, this, &CrowdRowsView::scheduleRefresh);
    connect(&ServiceKeys::shared(), &ServiceKeys::lastFMKeyStoredChanged, this,
            [this] { setHasKey(ServiceKeys::shared().lastFMKeyStored()); });
    // The connection above reports only changes, so the present answer is read once here.
    m_hasKey = ServiceKeys::shared().lastFMKeyStored();
}

void CrowdRowsView::setHasKey(bool on)
{
    if (on == m_hasKey)
        return;
    m_hasKey = on;
    // The row follows with the scheduled rebuild, while readers of hasKey are told at once by the
    // signal below.
    scheduleRefresh();
    emit changed();
}

void CrowdRowsView::rebuild()
{
    const std::optional<Track> shown = m_model ? m_model->selectedTrack() : std::nullopt;
    // Everything tied to a song is emptied first, so a song without score, vibes or genre shows
    // nothing of the one before. m_state is not among them because both branches below set it.
    m_songID.clear();
    m_score.reset();
    m_vibes.clear();
    m_genre.clear();
    m_lastFMUrl.clear();
    m_showsOffer = false;
    if (shown && m_model->tracks().contains(shown->id)) {
        m_songID = shown->id;
        const Track &song = m_model->tracks()[shown->id];
        m_score = m_model->crowdScore(song.id);
        const QList<SourcedVibe> vibes = m_model->crowdVibes(song.id);
        for (qsizetype i = 0; i < vibes.size(); ++i) {
            m_vibes.append(QVariantMap{{QStringLiteral("text"), QString(QString::number(i + 1) + QStringLiteral(". ") + vibes.at(i).name)},
                                       {QStringLiteral("help"), vibes.at(i).fromArtist ? QStringLiteral("From the artist's Last.fm tags")
                                                                                       : QStringLiteral("From this song's Last.fm tags")}});
        }
        const auto record = m_model->crowd()->records().constFind(song.id);
        const bool hasRecord = record != m_model->crowd()->records().cend();
        if (const auto genreFit = m_model->genreFit(song.id)) {
            // Apple's genre and the library genre the crowd store's mapping fits it to.
            const QString official = genreFit->appleGenre;
            const std::optional<GenreMapping::Fit> &fit = genreFit->fit;
            // nameState() is asked without a song, so its answer counts only while the selected
            // song is the one being drawn.
            const bool sameSong = m_model->selectedTrack() && m_model->selectedTrack()->id == song.id;
            const bool untagged = fit && m_model->nameState(NameKey(fit->genre)) == SongNameState::untagged;
            m_genre = GenreSuggestion::describe(official, fit, song.genre, sameSong && untagged);
        }
        // A genre pair alone brings no Last.fm link, although it counts as data below.
        if (m_score || !vibes.isEmpty())
            m_lastFMUrl = LastFmLink::songUrl(song.artist, song.title);
        Inputs in;
        in.hasKey = m_hasKey;
        in.lastfmChecked = hasRecord && record->isLastfmChecked();
        const CrowdLookAhead &ahead = *m_model->crowdAhead();
        in.isOn = ahead.isOn();
        in.inFlight = ahead.inFlight().contains(song.id);
        if (const auto failure = ahead.failures().constFind(song.id); failure != ahead.failures().cend())
            in.failure = *failure;
        in.queuedOrPlaying = (m_model->nowPlaying() && m_model->nowPlaying()->id == song.id) || ahead.queue().contains(song.id);
        // An Apple genre is enough: describe() fills in at least "official", so a song with a
        // genre fit but no score or vibes gets the data row even after a failed look-up.
        in.hasData = m_score || !vibes.isEmpty() || !m_genre.isEmpty();
        m_state = choose(in);
        // After a look-up by hand has brought the data, while the look-up as songs play is off.
        m_showsOffer = m_state.value(QStringLiteral("row")) == QLatin1String("data") && !in.isOn
                       && ahead.offerFor() == song.id;
    } else {
        m_state.clear();
    }
    emit changed();
}

// Rows without a button have an empty action, for which this does nothing.
void CrowdRowsView::act()
{
    if (!m_model)
        return;
    const QString action = m_state.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("addKey"))
        m_model->setShowingLastFMKey(true);
    else if (action == QLatin1String("fetch")) {
        SongActions::run(*m_model, QStringLiteral("fetchCrowd"), m_songID);
        refresh(); // the fetching row from the click on
    }
}

void CrowdRowsView::openLastFM()
{
    // The song may have left the library since the last rebuild, so it is looked up again before
    // its artist and title are read.
    if (m_model && m_model->tracks().contains(m_songID))
        LastFmLink::open(m_model->tracks()[m_songID].artist, m_model->tracks()[m_songID].title);
}

void CrowdRowsView::fetchAsSongsPlay()
{
    if (m_model)
        SongActions::setCrowdAsSongsPlay(*m_model, true);
}

void CrowdRowsView::changeGenre()
{
    // The map has a "genre" only when describe() ended in "suggest"; for "none" and "agrees" the
    // call does nothing.
    if (m_model && m_genre.contains(QStringLiteral("genre")))
        m_model->setGenre(m_genre.value(QStringLiteral("genre")).toString(), m_songID);
}

void CrowdRowsView::addGenre()
{
    // The pill is toggled, not set, so this runs only when the last rebuild found the name
    // untagged. A missing showAdd reads as false.
    if (m_model && m_genre.value(QStringLiteral("showAdd")).toBool())
        m_model->togglePill(NameKey::fromRawValue(m_genre.value(QStringLiteral("key")).toString()));
}
