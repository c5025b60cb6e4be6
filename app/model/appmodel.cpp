/*
 * Builds the model's services, stores its state and turns that state into plain values for the
 * views. The constructor creates the clock first and then the services, which are handed the ones
 * they depend on. Most writers pass the member, the new value and its signal to assign, and some
 * also announce values derived from that member. The library changes through setLibrary or
 * storeTrack, which keep track of whether the tag palette is out of date. The map, list and text
 * functions near the end convert between the C++ types and what QML can read.
 */
#include "appmodel.h"

#include "artworkcache.h"
#include "clock.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "palettesections.h"
#include "queuesession.h"
#include "savenotice.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "userdefaults.h"

#include <QBuffer>
#include <QImageReader>
#include <QSettings>

Q_LOGGING_CATEGORY(appLog, "com.velstrad.Tavorin.App")

namespace {

// The switch has no default, so a compiler can warn when a new kind lacks a name here. The empty
// string after it is reached just for a value outside the enum.
QString saveStateRaw(AppModel::SaveState::Kind kind)
{
    switch (kind) {
    case AppModel::SaveState::Kind::idle: return QStringLiteral("idle");
    case AppModel::SaveState::Kind::saving: return QStringLiteral("saving");
    case AppModel::SaveState::Kind::saved: return QStringLiteral("saved");
    case AppModel::SaveState::Kind::failed: return QStringLiteral("failed");
    }
    return {};
}

QString confidenceRaw(YearConfidence confidence)
{
    switch (confidence) {
    case YearConfidence::low: return QStringLiteral("low");
    case YearConfidence::medium: return QStringLiteral("medium");
    case YearConfidence::high: return QStringLiteral("high");
    }
    return {};
}

// An absent number becomes an invalid QVariant, which QML sees as undefined, so a view can tell
// "none" from 0.
QVariant optionalInt(const std::optional<int> &value) { return value ? QVariant(*value) : QVariant(); }

} // namespace

AppModel::AppModel(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    // A clock that is passed in is used but not owned; without one the model makes and keeps a
    // SystemClock. This has to come first, because the services below are handed m_clock.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    m_saveNotice = new SaveNotice(m_clock, [this](const QString &topic, const AppStatus &notice) {
        // Every save notice is shown, but just a success is also handed to clearNotice; notices of
        // other kinds are not cleared here.
        setNotice(topic, notice);
        if (notice.kind == AppStatus::Kind::success)
            clearNotice(notice.id, 4.0);
    }, this);
    // The services, in the order the rest of the system expects them to exist.
    m_engine = new QueueEngine(m_clock, this);
    m_artworkCache = new ArtworkCache(this);
    m_crowd = new CrowdStore(this);
    m_secrets = new SecretStore(this);
    // The client takes the secret store, and the vibe store and look-ahead take the client, so
    // these must be created in this order.
    m_claude = new ClaudeAPI(ServiceEndpoints::fromEnvironment().llm(), m_clock, m_secrets, this);
    m_vibeStore = new VibeStore(m_clock, m_claude, this);
    m_vibeStore->setFilePath(dataFolder() + QStringLiteral("/vibe-suggestions.json"));
    m_vibeHost = std::make_unique<ModelVibeHost>(*this);
    m_lookAhead = new VibeLookAhead(m_claude, this);
    m_crowdAhead = new CrowdLookAhead(this);
    m_songIDs = new SongIDStore(this);
    // The folder is given as a function, so dataFolder() is asked when the store needs it. The
    // vibe store's path above is worked out once, here.
    m_songIDs->setFolder([] { return dataFolder(); });
    m_idFinder = new SongIDFinder(nullptr, m_clock, this);
    // Both functions read the model when they are called, so the finder gets the library as it is
    // then and not the empty one of this moment.
    m_idFinder->setLibrary([this] { return m_tracks; }, [this](const QString &line) { m_engine->log(line); });
    // Access granted while the library is still empty starts nothing here, since there are no
    // songs yet to find IDs for.
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::authorizedChanged, this, [this] {
        if (AppleMusicAccess::shared().isAuthorized() && !m_tracks.isEmpty())
            updateSongIDsAtLaunch();
    });
    m_fetcher = makeCrowdFetcher(m_clock, this);
    // Guru Discover asks the fetcher's Last.fm client for similar tracks.
    m_discover = new GuruDiscover(m_clock, this);
    // Called once the fetcher and the discover engine both exist.
    installGuruDiscover();
    m_yearFetcher = new OriginalYearFetcher(this);
    m_yearFetcher->setClock(m_clock);
    m_observer = new NowPlayingObserver(this);
    // This just stores how the observer is to be started; nothing is observed yet when the
    // constructor ends.
    m_observerStarter = [](NowPlayingObserver &observer, NowPlayingObserver::Callback callback) {
        observer.start(std::move(callback));
    };

    const QSettings defaults = userDefaults();
    // Without a stored value the welcome counts as not shown, so it appears. The member is set
    // directly, with no signal.
    m_showingWelcome = !defaults.value(QStringLiteral("welcomeShown"), false).toBool();
    m_positionDate = now();
    m_ownUndoStack = new QUndoStack(this);
    // The model begins with its own undo stack; setUndoManager can point it at another one, and
    // the own stack lives on as a child of the model.
    m_undoManager = m_ownUndoStack;
    m_sessionSaver = std::make_unique<SessionSaver>();
    m_sortModes = loadSortModes();
    m_lastLiveRefresh = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    connect(m_engine, &QueueEngine::matchCountChanged, this, &AppModel::matchCountChanged);
    connect(m_engine, &QueueEngine::nextSongFailed, this, [this](const QString &description) {
        flashError(QStringLiteral("Couldn't skip to the next song: ") + description);
    });
}

// Defined here and not inline, because a unique_ptr member needs the complete type of what it
// destroys.
AppModel::~AppModel() = default;

QDateTime AppModel::now() const { return m_clock->now(); }

// Cancelling just sets a flag: the task itself has to look at it and stop. An empty handle is
// ignored.
void AppModel::cancel(const TaskHandle &task)
{
    if (task)
        task->cancelled = true;
}

void AppModel::detach(QCoro::Task<> task)
{
    // A started task runs to its end on its own; dropping the handle does not stop it.
    Q_UNUSED(task)
}

int AppModel::matchCount() const { return m_engine->matchCount(); }

std::optional<QByteArray> AppModel::savedSession() const { return m_sessionSaver->lastFingerprint(); }

QList<IndexedTrack> AppModel::indexedList() const
{
    return m_tracks.entries().values();
}

// ---- Writers.

void AppModel::setVibesOfferFor(const std::optional<QString> &id) { assign(m_vibesOfferFor, id, &AppModel::vibesOfferForChanged); }
// In the writers below, an absent optional means that there is no topic, heading, request or other
// such value. Where another value depends on the member, the writer tests what assign returns and
// sends the second signal just for a real change.
void AppModel::setHelpTopic(const std::optional<QString> &topic) { assign(m_helpTopic, topic, &AppModel::helpTopicChanged); }
void AppModel::setHelpHeading(const std::optional<QString> &heading) { assign(m_helpHeading, heading, &AppModel::helpHeadingChanged); }
void AppModel::setMainRequest(const std::optional<MainRequest> &request) { assign(m_mainRequest, request, &AppModel::mainRequestChanged); }
void AppModel::setYearQuestions(const QList<YearQuestion> &questions) { assign(m_yearQuestions, questions, &AppModel::yearQuestionsChanged); }
void AppModel::setShowingFetch(bool on) { assign(m_showingFetch, on, &AppModel::showingFetchChanged); }
void AppModel::setShowingLastFMKey(bool on) { assign(m_showingLastFMKey, on, &AppModel::showingLastFMKeyChanged); }
void AppModel::setShowingClaudeKey(bool on) { assign(m_showingClaudeKey, on, &AppModel::showingClaudeKeyChanged); }
void AppModel::setShowingWelcome(bool on) { assign(m_showingWelcome, on, &AppModel::showingWelcomeChanged); }
void AppModel::setIsLoading(bool on) { assign(m_isLoading, on, &AppModel::isLoadingChanged); }
void AppModel::setLoadError(const std::optional<QString> &error) { assign(m_loadError, error, &AppModel::loadErrorChanged); }
void AppModel::setAddState(const AddState &state) { assign(m_addState, state, &AppModel::addStateChanged); }
void AppModel::setAddVersionsWarning(const std::optional<QList<Track>> &tracks) { assign(m_addVersionsWarning, tracks, &AppModel::addVersionsWarningChanged); }
void AppModel::setStarted(bool on) { assign(m_started, on, &AppModel::startedChanged); }
void AppModel::setRatingProposals(const QList<RatingProposal> &proposals) { assign(m_ratingProposals, proposals, &AppModel::ratingProposalsChanged); }
void AppModel::setReleasedCounts(const CountMap &counts) { assign(m_releasedCounts, counts, &AppModel::releasedCountsChanged); }
void AppModel::setAddedCounts(const CountMap &counts) { assign(m_addedCounts, counts, &AppModel::addedCountsChanged); }
void AppModel::setNoYearCount(int count) { assign(m_noYearCount, count, &AppModel::noYearCountChanged); }
void AppModel::setReleasedBounds(const YearRange &bounds) { assign(m_releasedBounds, bounds, &AppModel::releasedBoundsChanged); }
void AppModel::setAddedBounds(const YearRange &bounds) { assign(m_addedBounds, bounds, &AppModel::addedBoundsChanged); }
void AppModel::setDisplayNames(const QHash<NameKey, QString> &names) { assign(m_displayName, names, &AppModel::displayNameChanged); }
void AppModel::setPendingEntries(const QList<TagEntry> &entries) { assign(m_pendingEntries, entries, &AppModel::pendingEntriesChanged); }
void AppModel::setPendingTagSongID(const std::optional<QString> &id) { assign(m_pendingTagSongID, id, &AppModel::pendingTagSongIDChanged); }

void AppModel::setShowingUnavailable(bool on)
{
    assign(m_showingUnavailable, on, &AppModel::showingUnavailableChanged);
    // The use is counted whenever the value is set to true, even if it was true already, because
    // the result of assign isn't consulted. setShowingDeleteOneStar counts in the same way.
    if (on)
        FeatureUsage::shared().record(FeatureID::unavailable);
}

void AppModel::setShowingDeleteOneStar(bool on)
{
    assign(m_showingDeleteOneStar, on, &AppModel::showingDeleteOneStarChanged);
    if (on)
        FeatureUsage::shared().record(FeatureID::deleteOneStar);
}

void AppModel::setSearch(const QString &text)
{
    // The visible names have a signal of their own, so a new search text has to announce them as
    // well. setNames does the same for a new palette.
    if (assign(m_search, text, &AppModel::searchChanged))
        emit visibleNamesChanged();
}

void AppModel::setTagDefinitions(const QList<TagDefinition> &definitions)
{
    if (assign(m_tagDefinitions, definitions, &AppModel::tagDefinitionsChanged))
        m_paletteStale = true; // the palette was made with other definitions
}

void AppModel::setDeletedSeeds(const QSet<NameKey> &keys) { assign(m_deletedSeeds, keys, &AppModel::deletedSeedsChanged); }

void AppModel::setSectionOverrides(const QHash<NameKey, QString> &overrides)
{
    assign(m_sectionOverrides, overrides, &AppModel::sectionOverridesChanged);
}

void AppModel::setNames(const QList<PaletteName> &names)
{
    if (assign(m_names, names, &AppModel::namesChanged))
        emit visibleNamesChanged();
}

void AppModel::setSectionOf(const QHash<NameKey, QString> &sections)
{
    // The count of songs without a vibe is announced with the sections, so that views showing it
    // read it again.
    if (assign(m_sectionOf, sections, &AppModel::sectionOfChanged))
        emit songsWithoutVibeCountChanged();
}

void AppModel::setSortModes(const QMap<QString, SortOrder> &modes) { assign(m_sortModes, modes, &AppModel::sortModesChanged); }

// Replaces the whole library without comparing it to the old one, so the signals go out on each
// call. The selected track is among them because it is looked up in the library by ID.
void AppModel::setLibrary(TrackMap tracks)
{
    m_tracks = std::move(tracks);
    m_paletteStale = true;
    emit tracksChanged();
    emit indexedChanged();
    emit songsWithoutVibeCountChanged();
    emit selectedTrackChanged();
}

void AppModel::storeTrack(const Track &track)
{
    // A new song makes the whole palette stale. For a known song, a changed comment or genre just
    // saves its old entry in m_paletteBehind, and the first one saved stays: Rock changed to Pop
    // and then to Jazz keeps the Rock entry. Changes to other fields mark nothing.
    if (const auto old = m_tracks.entries().constFind(track.id); old == m_tracks.entries().constEnd())
        m_paletteStale = true;
    else if ((old->track().comment != track.comment || old->track().genre != track.genre)
             && !m_paletteBehind.contains(track.id))
        m_paletteBehind.insert(track.id, *old);
    // The insert must follow the comparison above, since it replaces the old entry that is being
    // compared and saved.
    m_tracks.insert(track);
    emit tracksChanged();
    emit indexedChanged();
    emit songsWithoutVibeCountChanged();
    emit selectedTrackChanged();
}

void AppModel::setNowPlaying(const std::optional<Track> &track)
{
    // The shown song falls back to the playing one, so a new playing song can change the selected
    // track too.
    if (assign(m_nowPlaying, track, &AppModel::nowPlayingValueChanged))
        emit selectedTrackChanged();
}

void AppModel::setArtwork(const std::optional<QImage> &image, const QByteArray &bytes)
{
    // Images are compared by cache key, not by pixels: copies of one QImage count as equal, while
    // the same picture decoded twice counts as a change. When the key is the same, the bytes
    // passed in are ignored as well.
    if (m_artwork.has_value() == image.has_value() && (!image || m_artwork->cacheKey() == image->cacheKey()))
        return;
    m_artwork = image;
    // Bytes are kept just together with an image, so clearing the artwork clears both.
    m_artworkBytes = image ? bytes : QByteArray();
    emit artworkChanged();
}

void AppModel::setIsPlaying(bool on) { assign(m_isPlaying, on, &AppModel::isPlayingChanged); }

void AppModel::setPosition(double anchor, const QDateTime &at, double duration, bool playing)
{
    // A value that is not a number always counts as a change.
    if (m_positionAnchor != anchor || std::isnan(anchor)) {
        m_positionAnchor = anchor;
        emit positionAnchorChanged();
    }
    // The values are stored one after another, each with its own signal. A directly connected
    // listener to an early signal therefore still reads the old values of the later ones.
    assign(m_positionDate, at, &AppModel::positionDateChanged);
    if (m_duration != duration || std::isnan(duration)) {
        m_duration = duration;
        emit durationChanged();
    }
    setIsPlaying(playing);
}

void AppModel::setStreamedCrowd(const std::optional<double> &score)
{
    if (m_streamedCrowd == score && !(score && std::isnan(*score)))
        return;
    m_streamedCrowd = score;
    emit streamedCrowdChanged();
}

void AppModel::setLibraryCopy(const QString &streamedID, const QString &libraryID)
{
    // value() returns an empty string for an unknown key as well, so contains is needed to tell a
    // stored empty ID from no entry at all.
    if (m_libraryCopy.value(streamedID) == libraryID && m_libraryCopy.contains(streamedID))
        return;
    m_libraryCopy.insert(streamedID, libraryID);
    emit libraryCopyChanged();
}

void AppModel::setSongMarks(const QHash<NameKey, TagMark> &marks) { assign(m_songMarks, marks, &AppModel::songMarksChanged); }
void AppModel::setSongOrder(const QList<NameKey> &order) { assign(m_songOrder, order, &AppModel::songOrderChanged); }

void AppModel::setUndoManager(QUndoStack *stack)
{
    if (m_undoManager.data() == stack)
        return;
    m_undoManager = stack;
    emit undoManagerChanged();
}

void AppModel::setShareLink(const QString &songID, const std::optional<QUrl> &link)
{
    // An absent link is stored too, which keeps a song recorded as having no link apart from a
    // song with no entry. The signal goes out even when the link is the same as before.
    m_shareLinks.insert(songID, link);
    emit shareLinksChanged();
}

// ---- The shown song and the unavailable songs.

std::optional<Track> AppModel::selectedTrack() const
{
    // The selected song wins as long as the library holds it. A selected ID that is not in the
    // library falls through to the playing song, which may itself be absent.
    if (m_selectedID) {
        const auto found = m_tracks.constFind(*m_selectedID);
        if (found != m_tracks.constEnd())
            return *found;
    }
    return m_nowPlaying;
}

// A song counts as streamed when the library has no song with its ID; nothing in the track itself
// is consulted.
bool AppModel::isStreamed(const Track &track) const { return !m_tracks.contains(track.id); }

bool AppModel::isShowingOtherSong() const
{
    if (!m_selectedID)
        return false;
    const std::optional<Track> shown = selectedTrack();
    // The comparison is by ID, with absent as a value of its own. A library song selected while
    // nothing plays gives true; a selected ID missing from the library shows the playing song and
    // gives false.
    const std::optional<QString> shownID = shown ? std::optional<QString>(shown->id) : std::nullopt;
    const std::optional<QString> playingID = m_nowPlaying ? std::optional<QString>(m_nowPlaying->id) : std::nullopt;
    return shownID != playingID;
}

QList<Track> AppModel::unavailableSongs() const
{
    QList<Track> songs;
    for (const Track &track : m_tracks) {
        // One missing condition is enough: a song that is playable but not enabled is listed too.
        if (!(track.isPlayable && track.isEnabled))
            songs.append(track);
    }
    // Sorted by artist and then by title, without regard to case. Songs that are equal in both
    // keep the library's order.
    std::stable_sort(songs.begin(), songs.end(), [](const Track &a, const Track &b) {
        const QString artistA = a.artist.toLower();
        const QString artistB = b.artist.toLower();
        if (artistA != artistB)
            return artistA < artistB;
        return a.title.toLower() < b.title.toLower();
    });
    return songs;
}

// ---- Raw values.

QString AppModel::toRaw(SortOrder mode)
{
    switch (mode) {
    case SortOrder::alphabetical: return QStringLiteral("alphabetical");
    case SortOrder::mostUsed: return QStringLiteral("mostUsed");
    case SortOrder::custom: return QStringLiteral("custom");
    }
    return {};
}

std::optional<AppModel::SortOrder> AppModel::sortOrderFromRaw(const QString &raw)
{
    // Reading goes through toRaw, so the two directions can't drift apart. A new mode must join
    // this list, or its text is not recognised. The match is exact, including case.
    for (const SortOrder mode : {SortOrder::alphabetical, SortOrder::mostUsed, SortOrder::custom}) {
        if (raw == toRaw(mode))
            return mode;
    }
    return std::nullopt;
}

QString AppModel::toRaw(ResearchScope scope)
{
    switch (scope) {
    case ResearchScope::unrated: return QStringLiteral("Unrated songs");
    case ResearchScope::upNext: return QStringLiteral("Up Next");
    case ResearchScope::filters: return QStringLiteral("Current filter matches");
    case ResearchScope::library: return QStringLiteral("Whole library");
    }
    return {};
}

// These texts differ from those of ResearchScope: "Filter matches" and "Library" here, "Current
// filter matches" and "Whole library" there. One can't be read as the other.
QString AppModel::toRaw(YearScope scope)
{
    switch (scope) {
    case YearScope::likely: return QStringLiteral("Likely remasters");
    case YearScope::upNext: return QStringLiteral("Up Next");
    case YearScope::filters: return QStringLiteral("Filter matches");
    case YearScope::library: return QStringLiteral("Library");
    }
    return {};
}

QString AppModel::toRaw(PillState state)
{
    switch (state) {
    case PillState::off: return QStringLiteral("off");
    case PillState::include: return QStringLiteral("include");
    case PillState::exclude: return QStringLiteral("exclude");
    case PillState::library: return QStringLiteral("library");
    case PillState::suggested: return QStringLiteral("suggested");
    case PillState::claude: return QStringLiteral("claude");
    }
    return {};
}

QString AppModel::toRaw(SongNameState state)
{
    switch (state) {
    case SongNameState::untagged: return QStringLiteral("untagged");
    case SongNameState::library: return QStringLiteral("library");
    case SongNameState::has: return QStringLiteral("has");
    case SongNameState::isNot: return QStringLiteral("isNot");
    }
    return {};
}

// ---- Values for views.

QVariantMap AppModel::trackMap(const Track &track) const
{
    // A snapshot of the track: later changes don't reach a map already handed out. An unknown year
    // becomes 0, and isStreamed is worked out against the library of this moment. The stars use
    // the global toRaw, which the member functions of that name would otherwise hide.
    return {
        {QStringLiteral("id"), track.id},
        {QStringLiteral("title"), track.title},
        {QStringLiteral("artist"), track.artist},
        {QStringLiteral("albumArtist"), track.albumArtist},
        {QStringLiteral("album"), track.album},
        {QStringLiteral("genre"), track.genre},
        {QStringLiteral("year"), track.year.value_or(0)},
        {QStringLiteral("stars"), ::toRaw(track.stars())},
        {QStringLiteral("rating"), track.rating},
        {QStringLiteral("ratingIsComputed"), track.ratingIsComputed},
        {QStringLiteral("favorited"), track.favorited},
        {QStringLiteral("disliked"), track.disliked},
        {QStringLiteral("comment"), track.comment},
        {QStringLiteral("duration"), track.duration},
        {QStringLiteral("isEnabled"), track.isEnabled},
        {QStringLiteral("isPlayable"), track.isPlayable},
        {QStringLiteral("isStreamed"), isStreamed(track)},
    };
}

QVariantMap AppModel::paletteNameMap(const PaletteName &name, const QString &section)
{
    // "key" is the raw value of the name's key, the same form that the section and song mark maps
    // use, so a view can look a name up in them.
    return {
        {QStringLiteral("name"), name.name},
        {QStringLiteral("key"), name.id().rawValue()},
        {QStringLiteral("kind"), name.kind == PaletteName::Kind::genre ? QStringLiteral("genre") : QStringLiteral("tag")},
        {QStringLiteral("count"), name.count},
        {QStringLiteral("isTaggable"), name.isTaggable},
        {QStringLiteral("section"), section},
    };
}

QObject *AppModel::engineObject() const { return m_engine; }

void AppModel::setHelpTopicText(const QString &topic)
{
    // QML passes plain strings, so an empty one stands for "no topic". The heading and the
    // selected ID are handled the same way.
    setHelpTopic(topic.isEmpty() ? std::nullopt : std::optional<QString>(topic));
}

void AppModel::setHelpHeadingText(const QString &heading)
{
    setHelpHeading(heading.isEmpty() ? std::nullopt : std::optional<QString>(heading));
}

QString AppModel::mainRequestText() const
{
    if (!m_mainRequest)
        return {};
    // Whatever isn't a search reads as "editNames", so a new kind of request needs a case of its
    // own here and in setMainRequestText.
    return *m_mainRequest == MainRequest::search ? QStringLiteral("search") : QStringLiteral("editNames");
}

void AppModel::setMainRequestText(const QString &request)
{
    // An unknown text, the empty one included, clears the request.
    if (request == u"search")
        setMainRequest(MainRequest::search);
    else if (request == u"editNames")
        setMainRequest(MainRequest::editNames);
    else
        setMainRequest(std::nullopt);
}

QVariantList AppModel::yearQuestionsList() const
{
    QVariantList list;
    for (const YearQuestion &question : m_yearQuestions) {
        list.append(QVariantMap{
            {QStringLiteral("id"), question.id},
            {QStringLiteral("title"), question.title},
            {QStringLiteral("year"), question.year},
            {QStringLiteral("current"), optionalInt(question.current)},
            {QStringLiteral("confidence"), confidenceRaw(question.confidence)},
            {QStringLiteral("next"), optionalInt(question.next)},
        });
    }
    return list;
}

QVariantList AppModel::namesList() const
{
    QVariantList list;
    list.reserve(m_names.size());
    // A name without a section gets an empty section text, because value() returns a default
    // string for a missing key.
    for (const PaletteName &name : m_names)
        list.append(paletteNameMap(name, m_sectionOf.value(name.id())));
    return list;
}

QStringList AppModel::shownList() const
{
    QStringList keys;
    for (const NameKey &key : m_shown)
        keys.append(key.rawValue());
    return keys;
}

QVariantList AppModel::tagDefinitionsList() const
{
    QVariantList list;
    for (const TagDefinition &definition : m_tagDefinitions) {
        // The map is the definition's own JSON form with the key added, so a field added to toJson
        // shows up here without further work.
        QVariantMap map = definition.toJson().toVariantMap();
        map.insert(QStringLiteral("key"), definition.id().rawValue());
        list.append(map);
    }
    return list;
}

QStringList AppModel::deletedSeedsList() const
{
    QStringList keys;
    for (const NameKey &key : m_deletedSeeds)
        keys.append(key.rawValue());
    // A QSet has no fixed order, so sorting makes the same set give the same list each time.
    keys.sort();
    return keys;
}

QVariantMap AppModel::filterMap() const { return m_filter.toJson().toVariantMap(); }

void AppModel::setFilterMap(const QVariantMap &filter)
{
    // A map that can't be read as a filter leaves the current one in place and just writes a
    // warning. An unknown order text, in setOrderText, is dropped without one.
    if (const std::optional<FilterState> state = FilterState::fromJson(QJsonObject::fromVariantMap(filter)))
        setFilter(*state);
    else
        qCWarning(appLog, "A selection that is not a What-to-play selection was ignored");
}

void AppModel::setOrderText(const QString &order)
{
    if (const std::optional<PlayOrder> value = playOrderFromRaw(order))
        setOrder(*value);
}

namespace {
// The keys of a QVariantMap are strings, so a count of 12 under 1999 becomes "1999": 12. The map
// sorts its keys as text, not as numbers.
QVariantMap countsMap(const QMap<int, int> &counts)
{
    QVariantMap map;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}
QVariantMap boundsMap(const YearRange &range)
{
    return {{QStringLiteral("lower"), range.lower}, {QStringLiteral("upper"), range.upper}};
}
} // namespace

QVariantMap AppModel::releasedCountsMap() const { return countsMap(m_releasedCounts); }
QVariantMap AppModel::addedCountsMap() const { return countsMap(m_addedCounts); }
QVariantMap AppModel::releasedBoundsMap() const { return boundsMap(m_releasedBounds); }
QVariantMap AppModel::addedBoundsMap() const { return boundsMap(m_addedBounds); }

// With nothing playing the view gets an empty map, not undefined, so it can still read fields from
// it.
QVariantMap AppModel::nowPlayingMap() const { return m_nowPlaying ? trackMap(*m_nowPlaying) : QVariantMap(); }

QUrl AppModel::artworkSource() const
{
    // Both the image and its bytes are needed; without either the URL is empty, which a view can
    // take as no artwork.
    if (!m_artwork || m_artworkBytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(m_artworkBytes);
    buffer.open(QIODevice::ReadOnly);
    // The type is read from the bytes themselves, and the buffer has to be open for that. PNG data
    // gives "data:image/png;base64," and the encoded bytes; an unrecognised format gives plain
    // "image" as the type.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    const QString type = format.isEmpty() ? QStringLiteral("image") : QStringLiteral("image/") + QString::fromLatin1(format);
    return QUrl(QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(m_artworkBytes.toBase64()));
}

void AppModel::setSelectedIDText(const QString &id)
{
    setSelectedID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

QVariantMap AppModel::addStateMap() const
{
    // The kind's number is the index into this list, so the texts must stay in the order of the
    // enum. A new kind without a text would index past the end.
    static const QStringList states{QStringLiteral("idle"), QStringLiteral("adding"), QStringLiteral("failed")};
    return {{QStringLiteral("state"), states.at(int(m_addState.kind))}, {QStringLiteral("message"), m_addState.message}};
}

QVariant AppModel::streamedCrowdValue() const { return m_streamedCrowd ? QVariant(*m_streamedCrowd) : QVariant(); }

QVariantList AppModel::addVersionsWarningList() const
{
    QVariantList list;
    // No warning and a warning without tracks look the same to the view: both give an empty list.
    if (m_addVersionsWarning) {
        for (const Track &track : *m_addVersionsWarning)
            list.append(trackMap(track));
    }
    return list;
}

QVariantMap AppModel::songMarksMap() const
{
    QVariantMap map;
    for (auto it = m_songMarks.cbegin(); it != m_songMarks.cend(); ++it)
        map.insert(it.key().rawValue(), symbol(it.value()));
    return map;
}

QStringList AppModel::songOrderList() const
{
    QStringList keys;
    for (const NameKey &key : m_songOrder)
        keys.append(key.rawValue());
    return keys;
}

QVariantMap AppModel::saveStateMap() const
{
    return {{QStringLiteral("state"), saveStateRaw(m_saveState.kind)}, {QStringLiteral("message"), m_saveState.message}};
}

// Without a status the view gets undefined, not an empty map as for the playing song.
QVariant AppModel::statusValue() const { return m_status ? QVariant(m_status->toVariant()) : QVariant(); }

namespace {
QVariantMap sectionMap(const QHash<NameKey, QString> &sections)
{
    QVariantMap map;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        map.insert(it.key().rawValue(), it.value());
    return map;
}
} // namespace

QVariantMap AppModel::sectionOfMap() const { return sectionMap(m_sectionOf); }
QVariantMap AppModel::sectionOverridesMap() const { return sectionMap(m_sectionOverrides); }

QVariantMap AppModel::sortModesMap() const
{
    QVariantMap map;
    // The text is the one sortOrderFromRaw reads back.
    for (auto it = m_sortModes.cbegin(); it != m_sortModes.cend(); ++it)
        map.insert(it.key(), toRaw(it.value()));
    return map;
}

QVariantList AppModel::ratingProposalsList() const
{
    QVariantList list;
    for (const RatingProposal &proposal : m_ratingProposals) {
        list.append(QVariantMap{
            {QStringLiteral("id"), proposal.id},
            {QStringLiteral("title"), proposal.title},
            {QStringLiteral("artist"), proposal.artist},
            {QStringLiteral("score"), proposal.score},
            {QStringLiteral("stars"), proposal.stars},
        });
    }
    return list;
}

QVariantMap AppModel::selectedTrackMap() const
{
    const std::optional<Track> shown = selectedTrack();
    return shown ? trackMap(*shown) : QVariantMap();
}

QVariantList AppModel::unavailableSongsList() const
{
    QVariantList list;
    for (const Track &track : unavailableSongs())
        list.append(trackMap(track));
    return list;
}

QVariantList AppModel::visibleNamesList() const
{
    QVariantList list;
    // Sections are looked up as in namesList, so an entry has the same form in both lists.
    for (const PaletteName &name : visibleNames())
        list.append(paletteNameMap(name, m_sectionOf.value(name.id())));
    return list;
}

QVariantMap AppModel::trackByID(const QString &songID) const
{
    // The library's record wins over the playing one when both have the ID. The playing song is
    // the fallback for a streamed song, which the library doesn't hold; another unknown ID gives
    // an empty map.
    if (const auto found = m_tracks.constFind(songID); found != m_tracks.constEnd())
        return trackMap(*found);
    if (m_nowPlaying && m_nowPlaying->id == songID)
        return trackMap(*m_nowPlaying);
    return {};
}
