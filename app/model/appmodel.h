#pragma once

#include "albumchanges.h"
#include "appstatus.h"
#include "catalogservices.h"
#include "crowdservices.h"
#include "filterengine.h"
#include "filterstate.h"
#include "indexedtrack.h"
#include "libraryentries.h"
#include "namekey.h"
#include "nowplayinginfo.h"
#include "nowplayingobserver.h"
#include "palettename.h"
#include "playorder.h"
#include "queueengine.h"
#include "songmetadata.h"
#include "soundcheck.h"
#include "stars.h"
#include "tagdefinition.h"
#include "tagentry.h"
#include "tagmark.h"
#include "track.h"
#include "tracksbyid.h"
#include "vibeservices.h"
#include "yearrange.h"
#include "yearservices.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ArtworkCache;
class Clock;
class GuruDiscover;
class SaveNotice;
class SecretStore;

Q_DECLARE_LOGGING_CATEGORY(appLog) // "com.velstrad.Tavorin.App"

// The one model every view holds: the library and its index, the palette of names, the
// What-to-play selection, the player's state and the shown song with its tag marks, the
// status line, settings.json, the writes of tags, ratings, favourites and original years
// with their undo steps, the pick-up of changes made in the player, start-up and the two
// ten-second loops. It owns the queue engine and the long-lived services.
//
// For QML: the app creates exactly one AppModel and registers that instance as the
// singleton "AppModel" (qmlRegisterSingletonInstance); tests may set it as a context
// property instead. Observable state is Q_PROPERTYs in plain QML types (texts, numbers,
// lists and maps of plain values), each notifying only when its value changes; absent
// optional texts read as "". Operations the views call are Q_INVOKABLE and take name keys
// as their raw text. Asynchronous operations are QCoro tasks for C++ callers and have a
// void Q_INVOKABLE twin for QML that starts them. The typed C++ state (tracks, index
// entries, FilterState, Track records) is reached through the plain C++ accessors.
//
// Lives on the GUI thread; every wait (a script to the player, a timer) suspends a task
// on that thread instead of blocking it. Timers run on the injected clock, so tests drive
// the model in virtual time.
class AppModel : public QObject
{
    Q_OBJECT

public:
    // ---- Nested types.

    // The state of the latest write to a song.
    struct SaveState
    {
        enum class Kind { idle, saving, saved, failed };
        Kind kind = Kind::idle;
        QString message; // failed only: the reason as the user reads it
        [[nodiscard]] static SaveState idle() { return {}; }
        [[nodiscard]] static SaveState saving() { return {Kind::saving, {}}; }
        [[nodiscard]] static SaveState saved() { return {Kind::saved, {}}; }
        [[nodiscard]] static SaveState failed(QString message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const SaveState &, const SaveState &) = default;
    };

    // The order of a palette section's shown names.
    enum class SortOrder { alphabetical, mostUsed, custom };

    // One original-year finding waiting for the user's answer.
    struct YearQuestion
    {
        QString id;
        QString title;
        int year = 0;
        std::optional<int> current;
        YearConfidence confidence = YearConfidence::low;
        std::optional<int> next;
        friend bool operator==(const YearQuestion &, const YearQuestion &) = default;
    };

    // Add to Library of a streamed playing song.
    struct AddState
    {
        enum class Kind { idle, adding, failed };
        Kind kind = Kind::idle;
        QString message; // failed only
        friend bool operator==(const AddState &, const AddState &) = default;
    };

    // A request to the main window, which consumes it.
    enum class MainRequest { search, editNames };

    // A crowd-based star rating waiting for review.
    struct RatingProposal
    {
        QString id;
        QString title;
        QString artist;
        double score = 0.0;
        int stars = 0;
        friend bool operator==(const RatingProposal &, const RatingProposal &) = default;
    };

    // The songs a crowd research covers; the raw value is the text the window shows.
    enum class ResearchScope { unrated, upNext, filters, library };
    // The songs an original-year look-up covers; likewise.
    enum class YearScope { likely, upNext, filters, library };

    // The answer of addName().
    struct AddNameOutcome
    {
        enum class Kind { added, shown, moved, invalid };
        Kind kind = Kind::invalid;
        QString name;    // added: the name as stored; shown and moved: the existing display form
        QString from;    // moved: the section the name came from
        QString message; // invalid
        friend bool operator==(const AddNameOutcome &, const AddNameOutcome &) = default;
    };

    // What settings.json keeps.
    struct Settings
    {
        QList<NameKey> shown;
        QList<TagDefinition> userTags;
        FilterState filter;
        PlayOrder order = PlayOrder::random;
        QHash<NameKey, QString> sectionOverrides;
        QList<NameKey> deletedSeeds;

        // Every key, "sectionOverrides" and "deletedSeeds" included when empty.
        [[nodiscard]] QJsonObject toJson() const;
        // Nothing when a required key ("shown", "userTags", "filter", "order") is missing
        // or any value has the wrong type.
        [[nodiscard]] static std::optional<Settings> fromJson(const QJsonObject &object);
        friend bool operator==(const Settings &, const Settings &) = default;
    };

    // A debounced tag write taken out of its wait.
    struct PendingTagWrite
    {
        QString songID;
        QList<TagEntry> entries;
    };

    // The library's songs by ID and their index entries, sharing the queue engine's list
    // of entries (each song is held once).
    using TrackMap = TracksByID;
    using IndexMap = LibraryEntries;
    using CountMap = QMap<int, int>;

    // ---- Construction.

    // The clock gives every timer and "now"; it must outlive the model. Without one the
    // model uses the system clock. Reads only the user defaults "welcomeShown" and
    // "nameSortModes"; starts nothing.
    explicit AppModel(Clock *clock = nullptr, QObject *parent = nullptr);
    ~AppModel() override;

    // Where player notifications come from: by default the player program on the session
    // bus; tests hand in the in-process player.
    using ObserverStarter = std::function<void(NowPlayingObserver &, NowPlayingObserver::Callback)>;
    void setObserverStarter(ObserverStarter starter) { m_observerStarter = std::move(starter); }
    // How addresses are opened: by default with the desktop's handler; tests record them.
    using UrlOpener = std::function<void(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    [[nodiscard]] Clock *clock() const { return m_clock; }

    // ---- The services (constant).
    [[nodiscard]] QueueEngine *engine() const { return m_engine; }
    [[nodiscard]] ArtworkCache *artworkCache() const { return m_artworkCache; }
    [[nodiscard]] CrowdStore *crowd() const { return m_crowd; }
    [[nodiscard]] VibeStore *vibeStore() const { return m_vibeStore; }
    [[nodiscard]] VibeLookAhead *lookAhead() const { return m_lookAhead; }
    [[nodiscard]] ClaudeAPI *claude() const { return m_claude; }
    // The model as the vibe look-ahead and runners see it.
    [[nodiscard]] VibeHost &vibeHost() const { return *m_vibeHost; }
    [[nodiscard]] CrowdLookAhead *crowdAhead() const { return m_crowdAhead; }
    [[nodiscard]] SongIDStore *songIDs() const { return m_songIDs; }
    [[nodiscard]] SongIDFinder *idFinder() const { return m_idFinder; }
    [[nodiscard]] GuruDiscover *discover() const { return m_discover; }
    [[nodiscard]] CrowdFetcher *fetcher() const { return m_fetcher; }
    [[nodiscard]] OriginalYearFetcher *yearFetcher() const { return m_yearFetcher; }
    [[nodiscard]] NowPlayingObserver *observer() const { return m_observer; }

    // ---- QML: observable state.
    Q_PROPERTY(QObject *engine READ engineObject CONSTANT)
    Q_PROPERTY(QString vibesOfferFor READ vibesOfferForText NOTIFY vibesOfferForChanged)
    Q_PROPERTY(bool songIDsUpdatedThisLaunch READ songIDsUpdatedThisLaunch NOTIFY songIDsUpdatedThisLaunchChanged)
    Q_PROPERTY(QString helpTopic READ helpTopicText WRITE setHelpTopicText NOTIFY helpTopicChanged)
    Q_PROPERTY(QString helpHeading READ helpHeadingText WRITE setHelpHeadingText NOTIFY helpHeadingChanged)
    Q_PROPERTY(QString mainRequest READ mainRequestText WRITE setMainRequestText NOTIFY mainRequestChanged)
    Q_PROPERTY(QVariantList yearQuestions READ yearQuestionsList NOTIFY yearQuestionsChanged)
    Q_PROPERTY(bool showingFetch READ showingFetch WRITE setShowingFetch NOTIFY showingFetchChanged)
    Q_PROPERTY(bool showingLastFMKey READ showingLastFMKey WRITE setShowingLastFMKey NOTIFY showingLastFMKeyChanged)
    Q_PROPERTY(bool showingClaudeKey READ showingClaudeKey WRITE setShowingClaudeKey NOTIFY showingClaudeKeyChanged)
    Q_PROPERTY(bool showingUnavailable READ showingUnavailable WRITE setShowingUnavailable NOTIFY showingUnavailableChanged)
    Q_PROPERTY(bool showingDeleteOneStar READ showingDeleteOneStar WRITE setShowingDeleteOneStar NOTIFY showingDeleteOneStarChanged)
    Q_PROPERTY(bool showingWelcome READ showingWelcome WRITE setShowingWelcome NOTIFY showingWelcomeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY tracksChanged)
    // Each {name, key, kind ("genre"/"tag"), count, isTaggable, section}.
    Q_PROPERTY(QVariantList names READ namesList NOTIFY namesChanged)
    Q_PROPERTY(QStringList shown READ shownList NOTIFY shownChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // Each {name, key, section, definition, isUserDefined, group}.
    Q_PROPERTY(QVariantList tagDefinitions READ tagDefinitionsList NOTIFY tagDefinitionsChanged)
    Q_PROPERTY(QStringList deletedSeeds READ deletedSeedsList NOTIFY deletedSeedsChanged)
    // The selection in its stored JSON form (as in settings.json); writing one replaces it.
    Q_PROPERTY(QVariantMap filter READ filterMap WRITE setFilterMap NOTIFY filterValueChanged)
    Q_PROPERTY(QString order READ orderText WRITE setOrderText NOTIFY orderChanged)
    // Year (as text) -> count.
    Q_PROPERTY(QVariantMap releasedCounts READ releasedCountsMap NOTIFY releasedCountsChanged)
    Q_PROPERTY(QVariantMap addedCounts READ addedCountsMap NOTIFY addedCountsChanged)
    Q_PROPERTY(int noYearCount READ noYearCount NOTIFY noYearCountChanged)
    // {lower, upper}.
    Q_PROPERTY(QVariantMap releasedBounds READ releasedBoundsMap NOTIFY releasedBoundsChanged)
    Q_PROPERTY(QVariantMap addedBounds READ addedBoundsMap NOTIFY addedBoundsChanged)
    // A song as a map (see trackMap()); empty when none.
    Q_PROPERTY(QVariantMap nowPlaying READ nowPlayingMap NOTIFY nowPlayingValueChanged)
    // The playing song's cover as an address an Image can show; empty when none.
    Q_PROPERTY(QUrl artwork READ artworkSource NOTIFY artworkChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double positionAnchor READ positionAnchor NOTIFY positionAnchorChanged)
    Q_PROPERTY(QDateTime positionDate READ positionDate NOTIFY positionDateChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)
    // {state: "idle"/"adding"/"failed", message}.
    Q_PROPERTY(QVariantMap addState READ addStateMap NOTIFY addStateChanged)
    // A number, or undefined when none.
    Q_PROPERTY(QVariant streamedCrowd READ streamedCrowdValue NOTIFY streamedCrowdChanged)
    Q_PROPERTY(QVariantList addVersionsWarning READ addVersionsWarningList NOTIFY addVersionsWarningChanged)
    // Name key -> "+" or "~".
    Q_PROPERTY(QVariantMap songMarks READ songMarksMap NOTIFY songMarksChanged)
    Q_PROPERTY(QStringList songOrder READ songOrderList NOTIFY songOrderChanged)
    // {state: "idle"/"saving"/"saved"/"failed", message}.
    Q_PROPERTY(QVariantMap saveState READ saveStateMap NOTIFY saveStateChanged)
    Q_PROPERTY(QString pendingTagSongID READ pendingTagSongIDText NOTIFY pendingTagSongIDChanged)
    Q_PROPERTY(QUndoStack *undoManager READ undoManager WRITE setUndoManager NOTIFY undoManagerChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    // AppStatus::toVariant(), or undefined when no status is shown.
    Q_PROPERTY(QVariant status READ statusValue NOTIFY statusChanged)
    // The lasting notices, AppStatus::toVariant() each, oldest first.
    Q_PROPERTY(QVariantList notices READ noticesList NOTIFY noticesChanged)
    Q_PROPERTY(QVariantMap sectionOf READ sectionOfMap NOTIFY sectionOfChanged)
    Q_PROPERTY(QVariantMap sectionOverrides READ sectionOverridesMap NOTIFY sectionOverridesChanged)
    // Section -> "alphabetical"/"mostUsed"/"custom"; a section without an entry is custom.
    Q_PROPERTY(QVariantMap sortModes READ sortModesMap NOTIFY sortModesChanged)
    Q_PROPERTY(QVariantList ratingProposals READ ratingProposalsList NOTIFY ratingProposalsChanged)
    // Derived state, refreshed when what it derives from changes.
    Q_PROPERTY(QVariantMap selectedTrack READ selectedTrackMap NOTIFY selectedTrackChanged)
    Q_PROPERTY(bool isShowingOtherSong READ isShowingOtherSong NOTIFY selectedTrackChanged)
    Q_PROPERTY(QVariantList unavailableSongs READ unavailableSongsList NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList visibleNames READ visibleNamesList NOTIFY visibleNamesChanged)
    Q_PROPERTY(int songsWithoutVibeCount READ songsWithoutVibeCount NOTIFY songsWithoutVibeCountChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY matchCountChanged)

    // ---- Typed state (C++).
    [[nodiscard]] const std::optional<QString> &vibesOfferFor() const { return m_vibesOfferFor; }
    void setVibesOfferFor(const std::optional<QString> &id);
    [[nodiscard]] bool songIDsUpdatedThisLaunch() const { return m_songIDsUpdatedThisLaunch; }
    [[nodiscard]] const std::optional<QString> &helpTopic() const { return m_helpTopic; }
    void setHelpTopic(const std::optional<QString> &topic);
    [[nodiscard]] const std::optional<QString> &helpHeading() const { return m_helpHeading; }
    void setHelpHeading(const std::optional<QString> &heading);
    [[nodiscard]] const std::optional<MainRequest> &mainRequest() const { return m_mainRequest; }
    void setMainRequest(const std::optional<MainRequest> &request);
    [[nodiscard]] const QList<YearQuestion> &yearQuestions() const { return m_yearQuestions; }
    void setYearQuestions(const QList<YearQuestion> &questions);
    [[nodiscard]] bool showingFetch() const { return m_showingFetch; }
    void setShowingFetch(bool on);
    [[nodiscard]] bool showingLastFMKey() const { return m_showingLastFMKey; }
    void setShowingLastFMKey(bool on);
    [[nodiscard]] bool showingClaudeKey() const { return m_showingClaudeKey; }
    void setShowingClaudeKey(bool on);
    [[nodiscard]] bool showingUnavailable() const { return m_showingUnavailable; }
    // Every assignment of true counts a use of the unavailable-songs sheet.
    void setShowingUnavailable(bool on);
    [[nodiscard]] bool showingDeleteOneStar() const { return m_showingDeleteOneStar; }
    // Every assignment of true counts a use of the delete-1-star sheet.
    void setShowingDeleteOneStar(bool on);
    [[nodiscard]] bool showingWelcome() const { return m_showingWelcome; }
    void setShowingWelcome(bool on);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &loadError() const { return m_loadError; }
    [[nodiscard]] const TrackMap &tracks() const { return m_tracks; }
    [[nodiscard]] const IndexMap &indexed() const { return m_tracks.entries(); }
    [[nodiscard]] int trackCount() const { return int(m_tracks.size()); }
    [[nodiscard]] const QList<PaletteName> &names() const { return m_names; }
    [[nodiscard]] const QHash<NameKey, QString> &displayNames() const { return m_displayName; }
    [[nodiscard]] const QList<NameKey> &shown() const { return m_shown; }
    // Every assignment schedules the settings save, also of an equal list.
    void setShown(const QList<NameKey> &shown);
    [[nodiscard]] const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    [[nodiscard]] const QList<TagDefinition> &tagDefinitions() const { return m_tagDefinitions; }
    void setTagDefinitions(const QList<TagDefinition> &definitions);
    [[nodiscard]] const QSet<NameKey> &deletedSeeds() const { return m_deletedSeeds; }
    void setDeletedSeeds(const QSet<NameKey> &keys);
    [[nodiscard]] const FilterState &filter() const { return m_filter; }
    // Every assignment runs filterChanged(from:) with the previous value, also of an
    // equal one.
    void setFilter(const FilterState &filter);
    // One change of the selection in place, followed by one filterChanged(from:).
    void modifyFilter(const std::function<void(FilterState &)> &change);
    [[nodiscard]] PlayOrder order() const { return m_order; }
    // Every assignment hands the order to the engine and schedules the settings save.
    void setOrder(PlayOrder order);
    [[nodiscard]] const CountMap &releasedCounts() const { return m_releasedCounts; }
    [[nodiscard]] const CountMap &addedCounts() const { return m_addedCounts; }
    [[nodiscard]] int noYearCount() const { return m_noYearCount; }
    [[nodiscard]] const YearRange &releasedBounds() const { return m_releasedBounds; }
    [[nodiscard]] const YearRange &addedBounds() const { return m_addedBounds; }
    [[nodiscard]] const std::optional<Track> &nowPlaying() const { return m_nowPlaying; }
    [[nodiscard]] const std::optional<QImage> &artwork() const { return m_artwork; }
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    [[nodiscard]] double positionAnchor() const { return m_positionAnchor; }
    [[nodiscard]] const QDateTime &positionDate() const { return m_positionDate; }
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] const std::optional<QString> &selectedID() const { return m_selectedID; }
    // Stores the selection and runs its change handling, also for an equal value.
    void setSelectedID(const std::optional<QString> &id);
    [[nodiscard]] const AddState &addState() const { return m_addState; }
    void setAddState(const AddState &state);
    [[nodiscard]] const std::optional<double> &streamedCrowd() const { return m_streamedCrowd; }
    void setStreamedCrowd(const std::optional<double> &score);
    [[nodiscard]] const QHash<QString, QString> &libraryCopy() const { return m_libraryCopy; }
    void setLibraryCopy(const QString &streamedID, const QString &libraryID);
    [[nodiscard]] const std::optional<QList<Track>> &addVersionsWarning() const { return m_addVersionsWarning; }
    void setAddVersionsWarning(const std::optional<QList<Track>> &tracks);
    [[nodiscard]] const QHash<NameKey, TagMark> &songMarks() const { return m_songMarks; }
    [[nodiscard]] const QList<TagEntry> &pendingEntries() const { return m_pendingEntries; }
    [[nodiscard]] const QList<NameKey> &songOrder() const { return m_songOrder; }
    [[nodiscard]] const SaveState &saveState() const { return m_saveState; }
    // Stores the state; a change posts its notice (reportSaveState()).
    void setSaveState(const SaveState &state);
    [[nodiscard]] const std::optional<QString> &pendingTagSongID() const { return m_pendingTagSongID; }
    // The window's undo stack, held weakly. The model makes one of its own at
    // construction, which is used until the window hands over another.
    [[nodiscard]] QUndoStack *undoManager() const { return m_undoManager.data(); }
    void setUndoManager(QUndoStack *stack);
    [[nodiscard]] bool started() const { return m_started; }
    // Fingerprint of the last session this process wrote.
    [[nodiscard]] std::optional<QByteArray> savedSession() const;
    // Built on first use after a load: only the look-up of a streamed song's library copy
    // reads it, and building it for a large library costs more than the rest of a load.
    [[nodiscard]] const QHash<QString, QStringList> &versionIndex() const;
    [[nodiscard]] const std::optional<AppStatus> &status() const { return m_status; }
    void setStatus(const std::optional<AppStatus> &status);
    // Lasting notices, apart from the status line: what the app could not save. Each stays
    // until the user closes it or the next notice of its topic replaces it; a status posted
    // later never hides one. Oldest first.
    [[nodiscard]] QList<AppStatus> notices() const;
    // Shows the notice as its topic's (nullopt removes the topic's notice).
    void setNotice(const QString &topic, const std::optional<AppStatus> &notice);
    // The user closed the notice with this id (AppStatus::toVariant's "id").
    Q_INVOKABLE void dismissNotice(const QString &id);
    [[nodiscard]] const QHash<NameKey, QString> &sectionOf() const { return m_sectionOf; }
    [[nodiscard]] const QHash<NameKey, QString> &sectionOverrides() const { return m_sectionOverrides; }
    void setSectionOverrides(const QHash<NameKey, QString> &overrides);
    [[nodiscard]] const QMap<QString, SortOrder> &sortModes() const { return m_sortModes; }
    [[nodiscard]] const QList<RatingProposal> &ratingProposals() const { return m_ratingProposals; }
    void setRatingProposals(const QList<RatingProposal> &proposals);
    [[nodiscard]] const QHash<QString, std::optional<QUrl>> &shareLinks() const { return m_shareLinks; }
    [[nodiscard]] const QDateTime &lastLiveRefresh() const { return m_lastLiveRefresh; }
    [[nodiscard]] const QHash<QString, QDateTime> &recentWrites() const { return m_recentWrites; }
    [[nodiscard]] int matchCount() const;

    // ---- State and construction.
    [[nodiscard]] QList<Track> unavailableSongs() const;
    [[nodiscard]] std::optional<Track> selectedTrack() const;
    [[nodiscard]] bool isStreamed(const Track &track) const;
    [[nodiscard]] bool isShowingOtherSong() const;

    // ---- Start-up, loops and session hooks.
    QCoro::Task<> start();
    void restoreSessionAndWatch();
    void saveSessionIfChanged();
    // Tells the user once when the crowd store could not read its file.
    void tellUnreadableCrowdFile();

    // ---- Following the player.
    QCoro::Task<> nowPlayingChanged(NowPlayingInfo info);
    QCoro::Task<> refreshPosition(double after);

    // ---- Library load.
    QCoro::Task<> loadLibrary();
    // The same with the player's library read already sent.
    QCoro::Task<> loadLibrary(QCoro::Task<QList<Track>> reading);
    // Everything the load does once the songs are read (steps after the read), at once.
    void applyLibrary(const QList<Track> &read);
    [[nodiscard]] FilterEngine::CrowdStars crowdStarMap() const;
    [[nodiscard]] FilterEngine::CrowdNames crowdNameSets() const;
    // One song added or replaced without a full load.
    void insertTrack(const Track &track);

    // ---- Settings file.
    void scheduleSettingsSave();
    // Writes a settings change still waiting out its delay at once (quitting).
    void flushSettingsSave();
    // Throws JsonFile::WriteError.
    static void writeSettings(const Settings &settings);
    // Nothing when the file is missing, unreadable or not settings.
    [[nodiscard]] static std::optional<Settings> readSettings();
    // <data>/Tavorin/settings.json.
    [[nodiscard]] static QString settingsPath();
    // The folder of the app's state files: the XDG data folder + "/Tavorin" unless set.
    // An empty folder restores the default; tests point it at a temporary folder.
    [[nodiscard]] static QString dataFolder();
    static void setDataFolder(const QString &folder);
    // Where the starting names are read: the core library's seed resource unless set. An
    // empty path restores it; tests point it at a file of their own.
    static void setStartingNamesPath(const QString &path);

    // ---- Name palette, sections and order.
    // The palette from the whole library and the definitions.
    void rebuildPalette();
    // The palette after songs' Comments changed: moved by each changed song alone where
    // that gives what rebuildPalette() would, else rebuilt.
    void updatePalette();
    [[nodiscard]] QString displayName(const NameKey &key) const;
    [[nodiscard]] QList<PaletteName> names(const QString &section) const;
    [[nodiscard]] QList<NameKey> shownNames(const QString &section) const;
    void setShown(const NameKey &key, bool on);
    void replaceShown(const QString &section, const QList<NameKey> &keys);
    void setSortMode(SortOrder mode, const QString &section);
    void sortShown(const QString &section, SortOrder mode);
    void restoreCustomOrder(const QString &section);
    void moveShown(const QString &section, const QSet<int> &fromOffsets, int toOffset);
    [[nodiscard]] bool sortsBefore(const PaletteName &a, const PaletteName &b, const QString &section) const;
    [[nodiscard]] static QMap<QString, SortOrder> loadSortModes();
    [[nodiscard]] QList<PaletteName> visibleNames() const;
    [[nodiscard]] QList<std::pair<QString, QList<PaletteName>>> sectionedNames(const QList<PaletteName> &extra) const;
    [[nodiscard]] QList<PaletteName> songPaletteNames() const;
    AddNameOutcome addName(const QString &name, const QString &section);
    [[nodiscard]] bool isUserDefined(const NameKey &key) const;
    [[nodiscard]] QList<TagDefinition> vibeDefinitions() const;
    [[nodiscard]] QList<std::pair<Track, QSet<NameKey>>> songVibes() const;
    [[nodiscard]] QSet<NameKey> vibeKeys(const QString &songID) const;
    void moveName(const NameKey &key, const QString &section);
    void applySortModes();
    [[nodiscard]] QStringList vibeNames() const;
    void noteStartingNames(const QList<TagDefinition> &definitions, bool hadSettings);

    // ---- Deleting and restoring names.
    [[nodiscard]] QStringList songIDs(const NameKey &taggedWith) const;
    [[nodiscard]] bool canDelete(const NameKey &key) const;
    // Every name some song carries or excludes in its tag block, and every genre key: a name
    // in it is used. For many canDelete() questions at once, one pass over the library.
    [[nodiscard]] QSet<NameKey> namesInUse() const;
    [[nodiscard]] bool canDelete(const NameKey &key, const QSet<NameKey> &inUse) const;
    void deleteName(const NameKey &key);
    int restoreStartingNames();

    // ---- Filter changes and year counts.
    void filterChanged(const FilterState &from);
    void recountYears();

    // ---- Tag marks and the debounced tag write.
    void togglePill(const NameKey &key);
    void setMark(const NameKey &key, const std::optional<TagMark> &mark);
    [[nodiscard]] QList<TagEntry> songEntries() const;
    // Each song's clicks wait for a write of their own: a click on another song never
    // takes the place of a song's waiting edit.
    void scheduleTagWrite(const QString &songID);
    // The song's waiting edit, out of its wait; nothing when none waits.
    std::optional<PendingTagWrite> takePendingTagWrite(const QString &songID);
    // Every waiting edit, out of its wait, in the order of their first clicks.
    QList<PendingTagWrite> takePendingTagWrites();
    [[nodiscard]] bool isTagWriteWaiting(const QString &songID) const;
    [[nodiscard]] bool isTagWriteWaiting() const { return !m_waitingTagWrites.isEmpty(); }
    // Takes every waiting edit and writes it, one after the other.
    QCoro::Task<> writePendingTagWrites();
    QCoro::Task<> writeEntries(QList<TagEntry> entries, QString songID);
    // Quitting: the waiting tag edits and those whose write is under way reach the player
    // before the process ends, each within what is left of quitTagWriteMs; what does not
    // is noted for the next start's notice. The event loop does not run meanwhile.
    void finishTagWritesBeforeQuit();
    static constexpr int defaultQuitTagWriteMs = 3000;
    void setQuitTagWriteMs(int ms) { m_quitTagWriteMs = ms; }
    QCoro::Task<bool> queueVibeWrite(QStringList names, QString songID);
    // The same, with the names taken when the write's turn comes: a decision made while
    // the write waited (a vibe rejected meanwhile) is seen. No names: nothing is written.
    QCoro::Task<bool> queueVibeWrite(std::function<QStringList()> names, QString songID);
    // Adds the names to the song's tags. A name whose suggestion the user rejects or skips
    // while the write waits on the player is taken out again once it is in; when the player
    // refuses that, the song keeps it and the store marks it accepted. False when a write
    // was refused: the save state says why.
    QCoro::Task<bool> writeVibes(QStringList names, QString songID);
    // Those of the names whose suggestion for the song is rejected or skipped.
    [[nodiscard]] QStringList decidedAgainst(const QString &songID, const QStringList &names) const;
    void registerTagUndo(const QString &songID, const QString &comment);
    void restoreTags(const QString &songID, const QString &comment);
    void noteRecentWrite(const QString &songID);
    void replaceTrack(const Track &track);
    void reportSaveState();

    // ---- Ratings, favourite and dislike.
    void setRating(Stars stars, const std::optional<QString> &songID, bool toggle = true, bool record = true);
    void setRatingOfSelection(Stars stars);
    void writeRating(const QString &songID, qint64 rating, bool computed, const QString &actionName);
    void setFavourite(bool favourite, bool dislike, const std::optional<QString> &songID);

    // ---- Original-year writes and year questions.
    QCoro::Task<std::optional<QString>> saveOriginalYear(int year, QString songID);

    // ---- Original-year look-ups: batches in the fetcher, an album, one song.
    // The songs a batch of this scope looks up: playable, not looked up yet, no release marker.
    [[nodiscard]] QList<Track> yearCandidates(YearScope scope) const;
    void findOriginalYears(YearScope scope, int limit);
    void resumeOriginalYears();
    void findOriginalYearsInAlbumOf(const std::optional<QString> &songID);
    // Runs to its end (the look-up and the save); the QML twin starts it.
    QCoro::Task<> lookUpOriginalYear(std::optional<QString> songID);
    // The MusicBrainz client of the look-ups (MusicBrainz::shared() unless a test sets one).
    void setYearClient(MusicBrainz *client);
    // Whether sure years are saved at once: "yearsAutoSave", absent or not a Boolean counting as on.
    [[nodiscard]] static bool yearsAutoSave();
    void saveYearQuestions(const QSet<QString> &ids);
    void dismissYearQuestions(const QSet<QString> &ids);
    void answerYearQuestions(bool save, bool all);

    // ---- Selection and the shown song.
    void refreshShownSong();

    // ---- Playback controls, links and sharing.
    [[nodiscard]] double position(const QDateTime &at) const;
    void seek(double to);
    QCoro::Task<> playPause();
    QCoro::Task<> previous();
    void skip();
    void reshuffle();
    void showInMusic(const std::optional<QString> &songID);
    QCoro::Task<> openInAppleMusic(Track track);
    QCoro::Task<std::optional<QUrl>> shareLink(Track track);
    // The address that opens the song in the player's catalogue: its link when one is
    // known, else the catalogue's search for artist and title; nothing when it cannot be
    // formed. Only https links of the catalogue's host are taken.
    [[nodiscard]] static std::optional<QUrl> appleMusicAddress(const Track &track, const std::optional<QUrl> &link);

    // ---- Fix Sound.
    QCoro::Task<SoundCheck> fixSound();

    // ---- Status messages.
    // A transient notice: working when the text holds "…" or a count like "3 of 12",
    // else success; cleared after 4 seconds unless replaced.
    void flash(const QString &text);
    // A failure notice: kind error, the text as the title; it stays until dismissed or
    // replaced.
    void flashError(const QString &text);
    QCoro::Task<> clearStatus(QUuid id, double after);
    // Removes the notice with this id after the time, unless it was replaced or closed.
    QCoro::Task<> clearNotice(QUuid id, double after);

    // ---- Picking up changes made in the player.
    QCoro::Task<> pickUpMusicChanges(bool songChanged);

    // ---- Marks of the shown song.
    void reloadSongMarks();

    // ---- Original-year map.
    [[nodiscard]] FilterEngine::OriginalYears originalYears() const;

    // ---- Pill states and tag suggestions.
    enum class PillState { off, include, exclude, library, suggested, claude };
    [[nodiscard]] SongNameState nameState(const NameKey &key) const;
    [[nodiscard]] PillState pillState(const NameKey &key) const;
    [[nodiscard]] bool isSuggested(const NameKey &key) const;
    [[nodiscard]] std::optional<VibeSuggestion> vibeSuggestion(const NameKey &key) const;
    [[nodiscard]] QList<VibeSuggestion> openVibeSuggestions() const;
    [[nodiscard]] QList<SourcedVibe> crowdVibes(const QString &songID) const;

    // ---- Crowd ratings: fetches, crowd data, genre fit and rating proposals.
    // A song's Apple genre and the library genre the mapping fits it to, if any.
    struct GenreFit
    {
        QString appleGenre;
        std::optional<GenreMapping::Fit> fit;
    };
    // The scope's songs a crowd fetch covers; without Apple genres only those not yet
    // checked on Last.fm.
    [[nodiscard]] QList<Track> crowdCandidates(ResearchScope scope, bool includeApple) const;
    void startCrowdFetch(ResearchScope scope, int limit, bool includeApple);
    void resumeCrowdFetch();
    void crowdFetchFinished(const QStringList &songIDs);
    // One song at once through the look-ahead, or its album as a batch; the key sheet
    // opens when no Last.fm key is stored.
    void fetchCrowd(const std::optional<QString> &songID, bool album);
    // Relearns the genre mapping, refits the scores and hands the engine the crowd's view.
    void crowdDataChanged();
    void setCrowdAsSongsPlay(bool on);
    [[nodiscard]] std::optional<GenreFit> genreFit(const QString &songID) const;
    [[nodiscard]] QList<SourcedVibe> sourcedVibes(const Track &track, const QStringList &vibes) const;
    [[nodiscard]] std::optional<RatingProposal> ratingProposal(const QString &songID) const;
    [[nodiscard]] std::optional<Stars> crowdStars(const QString &songID) const;
    void applyCrowdStars(const QString &songID);
    void addRatingProposals(const QStringList &songIDs, bool force);
    void proposeRatingsForUnrated();
    void dropRatingProposals(const QSet<QString> &songIDs);
    void applyRatingProposals(const QHash<QString, int> &chosen);

    // ---- Filter shortcuts.
    void cycleFilter(const NameKey &name);
    void cycleFilter(Stars stars);
    void selectAllGenres();
    void unselectAllGenres();
    void invertGenres();
    [[nodiscard]] int songsWithoutVibeCount() const;

    // ---- Operations of the feature hooks that the core calls.
    // The library song a streamed song is, by version key, album and length.
    [[nodiscard]] std::optional<QString> findLibraryCopy(const QString &artist, const QString &title,
                                                         const QString &album, double duration) const;
    QCoro::Task<> enrichNowPlaying(Track track);
    // Adds the playing streamed song to the library: by the player's own add, else
    // through the catalogue; without `ignoringVersions`, library versions of it only
    // raise the versions warning.
    Q_INVOKABLE void addToLibrary(bool ignoringVersions);
    // The library songs that are versions of the song, oldest first (no year last).
    [[nodiscard]] QList<Track> versions(const Track &track) const;
    void logAdd(const QString &step, const Track &song);
    void updateSongIDsAtLaunch();
    QCoro::Task<> autoBackupIfDue();

    // ---- Raw values.
    [[nodiscard]] static QString toRaw(SortOrder mode);
    [[nodiscard]] static std::optional<SortOrder> sortOrderFromRaw(const QString &raw);
    [[nodiscard]] static QString toRaw(ResearchScope scope);
    [[nodiscard]] static QString toRaw(YearScope scope);
    [[nodiscard]] static QString toRaw(PillState state);
    [[nodiscard]] static QString toRaw(SongNameState state);
    // A song for views: id, title, artist, albumArtist, album, genre, year (0: none),
    // stars, rating, ratingIsComputed, favorited, disliked, comment, duration, isEnabled,
    // isPlayable, isStreamed.
    [[nodiscard]] QVariantMap trackMap(const Track &track) const;
    [[nodiscard]] static QVariantMap paletteNameMap(const PaletteName &name, const QString &section);

    // ---- QML operations (keys are raw name-key texts; ids are persistent IDs).
    Q_INVOKABLE void startApp();
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void applicationBecameActive();
    Q_INVOKABLE void applicationWillTerminate();
    // Guru Discover's playlist saves that a quit cuts short: noted at the quit, told at the
    // next start once the player can be asked (see UnsavedPlaylists).
    void noteGuruSavesAtQuit();
    QCoro::Task<> tellGuruSavesTheLastQuitLeft();
    Q_INVOKABLE QString displayName(const QString &key) const { return displayName(NameKey::fromRawValue(key)); }
    Q_INVOKABLE QVariantList namesIn(const QString &section) const;
    Q_INVOKABLE QStringList shownNamesIn(const QString &section) const;
    Q_INVOKABLE void setShown(const QString &key, bool on) { setShown(NameKey::fromRawValue(key), on); }
    Q_INVOKABLE void setSortMode(const QString &mode, const QString &section);
    Q_INVOKABLE void moveShownNames(const QString &section, const QList<int> &fromOffsets, int toOffset);
    // Each {section, names: [palette name maps]}; extra names as maps with name, kind, count.
    Q_INVOKABLE QVariantList sectionedNamesList(const QVariantList &extra = {}) const;
    Q_INVOKABLE QVariantList songPaletteNamesList() const;
    // {outcome: "added"/"shown"/"moved"/"invalid", name, from, message}.
    Q_INVOKABLE QVariantMap addNameNow(const QString &name, const QString &section);
    Q_INVOKABLE bool isUserDefined(const QString &key) const { return isUserDefined(NameKey::fromRawValue(key)); }
    Q_INVOKABLE void moveName(const QString &key, const QString &section) { moveName(NameKey::fromRawValue(key), section); }
    Q_INVOKABLE bool canDelete(const QString &key) const { return canDelete(NameKey::fromRawValue(key)); }
    Q_INVOKABLE void deleteName(const QString &key) { deleteName(NameKey::fromRawValue(key)); }
    Q_INVOKABLE int restoreStartingNamesNow() { return restoreStartingNames(); }
    Q_INVOKABLE void togglePill(const QString &key) { togglePill(NameKey::fromRawValue(key)); }
    // "untagged", "library", "has", "isNot".
    Q_INVOKABLE QString nameStateOf(const QString &key) const;
    // "off", "include", "exclude", "library", "suggested", "claude".
    Q_INVOKABLE QString pillStateOf(const QString &key) const;
    Q_INVOKABLE bool isSuggested(const QString &key) const { return isSuggested(NameKey::fromRawValue(key)); }
    Q_INVOKABLE void cycleFilterName(const QString &key) { cycleFilter(NameKey::fromRawValue(key)); }
    Q_INVOKABLE void cycleFilterStars(int stars);
    Q_INVOKABLE void cycleFilterFavorite();
    Q_INVOKABLE void cycleFilterDisliked();
    Q_INVOKABLE void cycleFilterNone(const QString &section);
    // An absent range: lower > upper.
    Q_INVOKABLE void setReleasedRange(int lower, int upper);
    Q_INVOKABLE void setAddedRange(int lower, int upper);
    Q_INVOKABLE void setIncludeNoYear(bool on);
    Q_INVOKABLE void setOnlyNoYear(bool on);
    Q_INVOKABLE void setUseOriginalYear(bool on);
    // "mine", "crowd" or "both".
    Q_INVOKABLE void setRatingSource(const QString &source);
    Q_INVOKABLE void clearFilter();
    Q_INVOKABLE void selectAllGenresNow() { selectAllGenres(); }
    Q_INVOKABLE void unselectAllGenresNow() { unselectAllGenres(); }
    Q_INVOKABLE void invertGenresNow() { invertGenres(); }
    Q_INVOKABLE void rateSong(int stars, const QString &songID);
    Q_INVOKABLE void rateSelection(int stars);
    Q_INVOKABLE void setFavouriteOf(bool favourite, bool dislike, const QString &songID);
    Q_INVOKABLE void selectSong(const QString &songID) { setSelectedIDText(songID); }
    Q_INVOKABLE double positionNow() const;
    Q_INVOKABLE void seekTo(double seconds) { seek(seconds); }
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void goToPrevious();
    Q_INVOKABLE void skipNow() { skip(); }
    Q_INVOKABLE void reshuffleNow() { reshuffle(); }
    Q_INVOKABLE void showInMusicNow(const QString &songID);
    Q_INVOKABLE void openInAppleMusicNow(const QString &songID);
    Q_INVOKABLE void fixSoundNow();
    Q_INVOKABLE void dismissStatus() { setStatus(std::nullopt); }
    Q_INVOKABLE void saveYearQuestionsNow(const QStringList &ids);
    Q_INVOKABLE void dismissYearQuestionsNow(const QStringList &ids);
    Q_INVOKABLE void answerYearQuestionsNow(bool save, bool all) { answerYearQuestions(save, all); }
    Q_INVOKABLE void lookUpOriginalYearNow(const QString &songID) { detach(lookUpOriginalYear(songID)); }
    Q_INVOKABLE void findOriginalYearsInAlbumNow(const QString &songID) { findOriginalYearsInAlbumOf(songID); }
    Q_INVOKABLE QVariantMap trackByID(const QString &songID) const;

    // ---- QML readers.
    [[nodiscard]] QObject *engineObject() const;
    [[nodiscard]] QString vibesOfferForText() const { return m_vibesOfferFor.value_or(QString()); }
    [[nodiscard]] QString helpTopicText() const { return m_helpTopic.value_or(QString()); }
    void setHelpTopicText(const QString &topic);
    [[nodiscard]] QString helpHeadingText() const { return m_helpHeading.value_or(QString()); }
    void setHelpHeadingText(const QString &heading);
    [[nodiscard]] QString mainRequestText() const;
    void setMainRequestText(const QString &request);
    [[nodiscard]] QVariantList yearQuestionsList() const;
    [[nodiscard]] QString loadErrorText() const { return m_loadError.value_or(QString()); }
    [[nodiscard]] QVariantList namesList() const;
    [[nodiscard]] QStringList shownList() const;
    [[nodiscard]] QVariantList tagDefinitionsList() const;
    [[nodiscard]] QStringList deletedSeedsList() const;
    [[nodiscard]] QVariantMap filterMap() const;
    void setFilterMap(const QVariantMap &filter);
    [[nodiscard]] QString orderText() const { return ::toRaw(m_order); }
    void setOrderText(const QString &order);
    [[nodiscard]] QVariantMap releasedCountsMap() const;
    [[nodiscard]] QVariantMap addedCountsMap() const;
    [[nodiscard]] QVariantMap releasedBoundsMap() const;
    [[nodiscard]] QVariantMap addedBoundsMap() const;
    [[nodiscard]] QVariantMap nowPlayingMap() const;
    [[nodiscard]] QUrl artworkSource() const;
    [[nodiscard]] QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    void setSelectedIDText(const QString &id);
    [[nodiscard]] QVariantMap addStateMap() const;
    [[nodiscard]] QVariant streamedCrowdValue() const;
    [[nodiscard]] QVariantList addVersionsWarningList() const;
    [[nodiscard]] QVariantMap songMarksMap() const;
    [[nodiscard]] QStringList songOrderList() const;
    [[nodiscard]] QVariantMap saveStateMap() const;
    [[nodiscard]] QString pendingTagSongIDText() const { return m_pendingTagSongID.value_or(QString()); }
    [[nodiscard]] QVariant statusValue() const;
    [[nodiscard]] QVariantList noticesList() const;
    [[nodiscard]] QVariantMap sectionOfMap() const;
    [[nodiscard]] QVariantMap sectionOverridesMap() const;
    [[nodiscard]] QVariantMap sortModesMap() const;
    [[nodiscard]] QVariantList ratingProposalsList() const;
    [[nodiscard]] QVariantMap selectedTrackMap() const;
    [[nodiscard]] QVariantList unavailableSongsList() const;
    [[nodiscard]] QVariantList visibleNamesList() const;

signals:
    void vibesOfferForChanged();
    void songIDsUpdatedThisLaunchChanged();
    void helpTopicChanged();
    void helpHeadingChanged();
    void mainRequestChanged();
    void yearQuestionsChanged();
    void showingFetchChanged();
    void showingLastFMKeyChanged();
    void showingClaudeKeyChanged();
    void showingUnavailableChanged();
    void showingDeleteOneStarChanged();
    void showingWelcomeChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void tracksChanged();
    void indexedChanged();
    void namesChanged();
    void displayNameChanged();
    void shownChanged();
    void searchChanged();
    void tagDefinitionsChanged();
    void deletedSeedsChanged();
    void filterValueChanged();
    void orderChanged();
    void releasedCountsChanged();
    void addedCountsChanged();
    void noYearCountChanged();
    void releasedBoundsChanged();
    void addedBoundsChanged();
    void nowPlayingValueChanged();
    void artworkChanged();
    void isPlayingChanged();
    void positionAnchorChanged();
    void positionDateChanged();
    void durationChanged();
    void selectedIDChanged();
    void addStateChanged();
    void streamedCrowdChanged();
    void libraryCopyChanged();
    void addVersionsWarningChanged();
    void songMarksChanged();
    void pendingEntriesChanged();
    void songOrderChanged();
    void saveStateChanged();
    void pendingTagSongIDChanged();
    void undoManagerChanged();
    void startedChanged();
    void versionIndexChanged();
    void statusChanged();
    void noticesChanged();
    void sectionOfChanged();
    void sectionOverridesChanged();
    void sortModesChanged();
    void ratingProposalsChanged();
    void shareLinksChanged();
    void lastLiveRefreshChanged();
    void recentWritesChanged();
    void selectedTrackChanged();
    void visibleNamesChanged();
    void songsWithoutVibeCountChanged();
    void matchCountChanged();

private:
    // The handle of a debounced task: cancelling sets the flag it checks after its sleep.
    struct TimedTask
    {
        bool cancelled = false;
    };
    using TaskHandle = std::shared_ptr<TimedTask>;
    static void cancel(const TaskHandle &task);

    // Writes a member, notifying only when the value changes.
    template<class T>
    bool assign(T &member, const T &value, void (AppModel::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        emit(this->*changed)();
        return true;
    }

    void setIsLoading(bool on);
    void setLoadError(const std::optional<QString> &error);
    void setLibrary(TrackMap tracks);
    // Puts one song into tracks and indexed (a new index entry), notifying.
    void storeTrack(const Track &track);
    void setNames(const QList<PaletteName> &names);
    void applyPalette(const QList<PaletteName> &names);
    void setDisplayNames(const QHash<NameKey, QString> &names);
    void setSectionOf(const QHash<NameKey, QString> &sections);
    void setSortModes(const QMap<QString, SortOrder> &modes);
    void setReleasedCounts(const CountMap &counts);
    void setAddedCounts(const CountMap &counts);
    void setNoYearCount(int count);
    void setReleasedBounds(const YearRange &bounds);
    void setAddedBounds(const YearRange &bounds);
    void setNowPlaying(const std::optional<Track> &track);
    void setArtwork(const std::optional<QImage> &image, const QByteArray &bytes = {});
    void setIsPlaying(bool on);
    void setPosition(double anchor, const QDateTime &at, double duration, bool playing);
    void setSongMarks(const QHash<NameKey, TagMark> &marks);
    void setSongOrder(const QList<NameKey> &order);
    void setPendingEntries(const QList<TagEntry> &entries);
    void setPendingTagSongID(const std::optional<QString> &id);
    void setStarted(bool on);
    void setShareLink(const QString &songID, const std::optional<QUrl> &link);
    void selectionChanged(const std::optional<QString> &previous);
    // The settings the load applies. A file that exists but is not settings is kept
    // beside it under a new name, so the next save cannot overwrite it, and the user is
    // told once.
    std::optional<Settings> readSettingsForLoad();
    // The starting names of the seed file; none when it cannot be loaded.
    [[nodiscard]] static QList<TagDefinition> startingDefinitions();
    // The same, nothing when the seed file cannot be loaded.
    [[nodiscard]] static std::optional<QList<TagDefinition>> loadStartingDefinitions();
    // song-ids.json into the song-identity store while the store is empty.
    void loadSongIDs();
    // The library changed: the versions index is built again on its next use.
    void versionIndexOutdated();

    // Runs a task to its end without keeping it; failures are the task's own business.
    static void detach(QCoro::Task<> task);
    // The body of the debounced settings save, the tag write wait and the loops.
    QCoro::Task<> settingsSaveBody(TaskHandle task);
    void saveSettingsNow();
    QCoro::Task<> tagWriteBody(TaskHandle task, QString songID);
    // m_pendingTagSongID after a waiting edit was taken or dropped.
    void updatePendingTagSong();
    void tagWriteEnded(const QString &songID, quint64 write);
    QCoro::Task<> sessionSaveLoop();
    QCoro::Task<> positionLoop();
    QCoro::Task<> seekBody(double target);
    QCoro::Task<> writeRatingBody(QString songID, Stars stars, qint64 rating, bool computed, qint64 previousRating,
                                  bool previousComputed);
    QCoro::Task<> writeFavouriteBody(QString songID, bool favourite, bool dislike, bool previousFavourite,
                                     bool previousDislike);
    QCoro::Task<> writeTagsBody(QString songID, QList<TagEntry> entries);
    QCoro::Task<> takeBackRefusedTags(QString songID, quint64 write);
    QCoro::Task<> takeInJoinedSong(QString persistentID);
    QCoro::Task<> saveQuestionsBody(QList<YearQuestion> questions);
    QCoro::Task<> showInMusicBody(Track track);
    // The three writes of the undo steps, without registering another step.
    // Puts the Comments into the model and writes its tag block; returns the Comments it
    // replaced, nothing for a song outside the library.
    std::optional<QString> applyTags(const QString &songID, const QString &comment);
    void applyRating(const QString &songID, qint64 rating, bool computed, const QString &actionName, bool registerUndo);
    void applyFavourite(bool favourite, bool dislike, const QString &songID, bool registerUndo);
    void pushUndo(const QString &actionName, std::function<void()> undo, std::function<void()> redo);
    // After a year was written: the engine's original years, the counts, the fetcher.
    void yearSaved(const Track &changed, const QString &field);
    // How a year write ended: the field written, or nothing (and whether it failed).
    struct YearWrite
    {
        std::optional<QString> field;
        bool failed = false;
    };
    QCoro::Task<YearWrite> writeOriginalYear(int year, QString songID);
    // The progress of a run in the status line while the fetcher runs, then its summary.
    QCoro::Task<> watchYearLookup(QString label, qsizetype firstItem, bool makeQuestions);
    [[nodiscard]] OriginalYearFetcher::SaveFunction yearSaveFunction();
    [[nodiscard]] MusicBrainz *yearClient() const;
    QPointer<MusicBrainz> m_yearClient;
    void handOriginalYearsToEngine();
    // The library song a notified persistent ID stands for (a streamed song may be one).
    std::optional<QString> resolvePlayingID(const QString &persistentID, const NowPlayingInfo &info);
    // Appends a tick of the engine to its chain.
    void chainTick();
    static void openWithDesktop(const QUrl &url);
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QList<IndexedTrack> indexedList() const;
    [[nodiscard]] QList<PaletteName> listedGenres() const;

    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
    // Tells the user of state files that could not be saved, and writes them again.
    SaveNotice *m_saveNotice = nullptr;
    ObserverStarter m_observerStarter;
    UrlOpener m_urlOpener = &AppModel::openWithDesktop;

    // Constant services.
    QueueEngine *m_engine = nullptr;
    ArtworkCache *m_artworkCache = nullptr;
    CrowdStore *m_crowd = nullptr;
    VibeStore *m_vibeStore = nullptr;
    VibeLookAhead *m_lookAhead = nullptr;
    SecretStore *m_secrets = nullptr;
    ClaudeAPI *m_claude = nullptr;
    std::unique_ptr<ModelVibeHost> m_vibeHost;
    CrowdLookAhead *m_crowdAhead = nullptr;
    SongIDStore *m_songIDs = nullptr;
    SongIDFinder *m_idFinder = nullptr;
    GuruDiscover *m_discover = nullptr;
    CrowdFetcher *m_fetcher = nullptr;
    OriginalYearFetcher *m_yearFetcher = nullptr;
    NowPlayingObserver *m_observer = nullptr;

    std::optional<QString> m_vibesOfferFor;
    bool m_songIDsUpdatedThisLaunch = false;
    std::optional<QString> m_helpTopic;
    std::optional<QString> m_helpHeading;
    std::optional<MainRequest> m_mainRequest;
    QList<YearQuestion> m_yearQuestions;
    bool m_showingFetch = false;
    bool m_showingLastFMKey = false;
    bool m_showingClaudeKey = false;
    bool m_showingUnavailable = false;
    bool m_showingDeleteOneStar = false;
    bool m_showingWelcome = true;
    bool m_isLoading = true;
    std::optional<QString> m_loadError;
    TrackMap m_tracks;
    QList<PaletteName> m_names;
    // The songs changed in Comments or genre since the palette was made, as they were
    // then; stale: the library changed in a way only a rebuild follows.
    QHash<QString, IndexedTrack> m_paletteBehind;
    bool m_paletteStale = false;
    QHash<NameKey, QString> m_displayName;
    QList<NameKey> m_shown;
    QString m_search;
    QList<TagDefinition> m_tagDefinitions;
    QSet<NameKey> m_deletedSeeds;
    FilterState m_filter;
    PlayOrder m_order = PlayOrder::random;
    CountMap m_releasedCounts;
    CountMap m_addedCounts;
    int m_noYearCount = 0;
    YearRange m_releasedBounds{1950, 2026};
    YearRange m_addedBounds{2007, 2026};
    std::optional<Track> m_nowPlaying;
    std::optional<QImage> m_artwork;
    QByteArray m_artworkBytes;
    bool m_isPlaying = false;
    double m_positionAnchor = 0.0;
    QDateTime m_positionDate;
    double m_duration = 0.0;
    std::optional<QString> m_selectedID;
    AddState m_addState;
    std::optional<double> m_streamedCrowd;
    QHash<QString, QString> m_libraryCopy;
    // Counts the player's notifications handled: a handler that a later one overtook
    // while it waited leaves the shown song to the later one.
    quint64 m_followSerial = 0;
    // The old song's tag write that a change of song is flushing, for a later change to
    // wait for.
    std::optional<QFuture<void>> m_songChangeFlush;
    std::optional<QList<Track>> m_addVersionsWarning;
    QHash<NameKey, TagMark> m_songMarks;
    QList<TagEntry> m_pendingEntries;
    QList<NameKey> m_songOrder;
    SaveState m_saveState;
    // The tag edits waiting for their write: each song's entries as last clicked and its
    // own wait, in the order of their first clicks.
    struct WaitingTagWrite
    {
        QString songID;
        QList<TagEntry> entries;
        TaskHandle wait;
    };
    QList<WaitingTagWrite> m_waitingTagWrites;
    // The song clicked last whose edit still waits.
    std::optional<QString> m_pendingTagSongID;
    // The tag writes under way, by song: the entries of the latest one started.
    struct TagWriteUnderWay
    {
        quint64 write = 0;
        QList<TagEntry> entries;
    };
    QHash<QString, TagWriteUnderWay> m_tagWritesUnderWay;
    int m_quitTagWriteMs = defaultQuitTagWriteMs;
    quint64 m_tagWritesStarted = 0;
    QUndoStack *m_ownUndoStack = nullptr;
    QPointer<QUndoStack> m_undoManager;
    bool m_started = false;
    std::unique_ptr<SessionSaver> m_sessionSaver;
    mutable QHash<QString, QStringList> m_versionIndex;
    mutable bool m_versionIndexStale = false;
    std::optional<AppStatus> m_status;
    QList<std::pair<QString, AppStatus>> m_notices; // topic and notice, oldest first
    QHash<NameKey, QString> m_sectionOf;
    QHash<NameKey, QString> m_sectionOverrides;
    QMap<QString, SortOrder> m_sortModes;
    TaskHandle m_saveTask;
    std::optional<QFuture<bool>> m_vibeWriteChain;
    QList<RatingProposal> m_ratingProposals;
    QHash<QString, std::optional<QUrl>> m_shareLinks;
    QDateTime m_lastLiveRefresh;
    QHash<QString, QDateTime> m_recentWrites;

public:
    // Feature hooks
    // The feature hooks' own operations and state are declared in this section.

    // ---- Status line.
    // Replaces the detail line of the shown status in place: kind, title, start, added
    // songs and id stay, so its clearing timer still applies. Nothing when none is shown.
    void setStatusDetail(const std::optional<QString> &detail);

    // ---- Album, genre and song info edits.
    // The library songs of the song's album, by disc, track and title (plain order): the
    // song alone when its album title is empty; for a compilation the compilation songs
    // of the same album title; else the other songs of its album key. Empty for a song
    // outside the library.
    [[nodiscard]] QList<Track> songsInAlbumOf(const QString &songID) const;
    // The album key of a song: album artist (the artist when empty), "|", album title,
    // lowercased; "track:" and the ID for a song without an album title.
    [[nodiscard]] static QString albumKey(const Track &track);
    // The palette's genre names, in palette order.
    [[nodiscard]] QStringList genreNames() const;
    // Writes the changes into the library songs among the IDs, then registers the
    // "Album Info" undo step and updates the songs. Throws what the write throws; the
    // model and the undo stack stay as they were then.
    QCoro::Task<> applyAlbumChanges(QStringList songIDs, AlbumChanges changes);
    // Writes the song's genre in a task; saveState tells how it went.
    Q_INVOKABLE void setGenre(const QString &genre, const QString &songID);
    // Writes the fields in which `edited` differs from `original`, registers the
    // "Song Info" undo step and updates the song. Throws what the write throws; nothing
    // changes then.
    QCoro::Task<> saveSongInfo(SongMetadata::SongEdit edited, SongMetadata::SongEdit original, QString songID);

    // ---- Album play actions and song shortcuts.
    void playAlbum(const std::optional<QString> &songID);
    Q_INVOKABLE void playRestOfAlbumNext(const QString &songID);
    Q_INVOKABLE void rateOneStarAndSkip(const QString &songID);
    QCoro::Task<> copyShareLink(Track track);
    [[nodiscard]] std::optional<double> crowdScore(const QString &songID) const;

    // ---- Automatic library backups.
    // Writes one backup of the library and flashes how it went; never throws.
    QCoro::Task<> makeBackup();
    // The newest modification time among the ".json" files of the backups folder.
    [[nodiscard]] static std::optional<QDateTime> lastBackupDate();
    static void pruneBackups();

    // ---- Launch chores and library copies.
    // The library song among the candidates (IDs in index order) that a stream is: same
    // album ignoring case and within 2 seconds of its length; a rated one first.
    [[nodiscard]] std::optional<QString> libraryCopyAmong(const QStringList &candidates, const QString &album,
                                                          double duration) const;
    // The add of a streamed song, its road through the catalogue (a failure message or
    // nothing) and its end.
    QCoro::Task<> addBody(Track song);
    QCoro::Task<std::optional<QString>> addThroughAppleMusic(Track song);
    QCoro::Task<std::optional<QString>> acceptCopy(QString persistentID, Track song, QSet<QString> before);
    void finishAdd(const std::optional<QString> &message, const QString &streamedID, const Track &song);
    // The order of a song's versions: by year (none last), then album title in plain order.
    [[nodiscard]] static bool versionSortsBefore(const Track &a, const Track &b);

    // ---- Rescan, review lists and library search.
    QCoro::Task<> rescanLibrary();
    Q_INVOKABLE void playReviewList(const QStringList &songIDs, const QString &label);
    // Up to 60 songs whose title, artist or album hold every typed word, best first.
    [[nodiscard]] QList<Track> searchLibrary(const QString &text);

    // ---- Research scopes.
    [[nodiscard]] static QList<ResearchScope> allResearchScopes();
    [[nodiscard]] static std::optional<ResearchScope> researchScopeFromRaw(const QString &raw);
    // The scope's songs that still need crowd data, those in Up Next first.
    [[nodiscard]] QList<Track> songs(ResearchScope scope) const;
    // The songs, those in Up Next first in Up Next order, the rest after in their order.
    [[nodiscard]] QList<Track> upNextFirst(const QList<Track> &songs) const;

    // ---- Look-ahead switches and Claude look-ups.
    // Turns look-up as songs play on or off; without a stored key, turning it on opens
    // the key sheet instead and answers false.
    QCoro::Task<bool> setLookUpWhilePlaying(bool on);
    // The user's look-up of one song or of its album; opens the key sheet without a key.
    QCoro::Task<> lookUpVibes(std::optional<QString> songID, bool album);
    // What one look-up came to, in the status line (the look-ahead calls it).
    void reportVibeLookup(const Track &song, const VibeStore::Outcome &outcome);
    Q_INVOKABLE void switchLookUpWhilePlaying(bool on) { detach([](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(setLookUpWhilePlaying(on))); }
    Q_INVOKABLE void lookUpVibesFor(const QString &songID, bool album) { detach(lookUpVibes(songID, album)); }

    // ---- Name sections and sort modes.
    // "Genre", "Vibe", "Origin".
    [[nodiscard]] static const QStringList &sectionOrder();
    // The group of the first tag definition whose key is this (lowercased) key.
    [[nodiscard]] std::optional<QString> tagGroup(const QString &key) const;

    // ---- Guru play.
    // Plays the Discover list, with its progress and outcome on the status line.
    Q_INVOKABLE void guruDiscoverPlay();
    // Guru Me: discovers songs like the song and plays them; nothing while Guru works.
    void guruPlay(const Track &moreLike);
    Q_INVOKABLE void guruPlayMoreLike(const QString &songID);
    // The shown status's detail, without a trailing count of seconds.
    void showGuruProgress(const QString &text);
    // Removes the songs a Guru play added (the shown outcome's, else those still known).
    Q_INVOKABLE void removeAddedSongs();
    // Keeps them: they are no longer offered for removal.
    Q_INVOKABLE void keepAddedSongs();
    [[nodiscard]] QStringList guruAddedSongs() const;
    // Gives Guru Discover its host and web sources.
    void installGuruDiscover();

    // ---- QML.
    Q_PROPERTY(QStringList genreNames READ genreNames NOTIFY namesChanged)
    Q_PROPERTY(QStringList sectionOrder READ sectionOrderList CONSTANT)
    [[nodiscard]] QStringList sectionOrderList() const { return sectionOrder(); }
    // Song maps (see trackMap()).
    Q_INVOKABLE QVariantList songsInAlbumList(const QString &songID) const;
    Q_INVOKABLE QVariantList searchLibraryList(const QString &text);
    Q_INVOKABLE void playAlbumOf(const QString &songID);
    Q_INVOKABLE void copyShareLinkOf(const QString &songID);
    // A number, or undefined when the song has no crowd score.
    Q_INVOKABLE QVariant crowdScoreOf(const QString &songID) const;
    // The menu's "Review Crowd Ratings…".
    Q_INVOKABLE void proposeRatingsForUnratedNow() { proposeRatingsForUnrated(); }
    Q_INVOKABLE void rescanNow();
    Q_INVOKABLE void backUpNow();
    // Invalid when there is no backup.
    Q_INVOKABLE QDateTime lastBackupDateValue() const { return lastBackupDate().value_or(QDateTime()); }
    // A text, or undefined when the tag has no group.
    Q_INVOKABLE QVariant tagGroupOf(const QString &key) const;

private:
    QCoro::Task<> fetchCrowdWithKey(QString songID, bool album);
    QCoro::Task<> setCrowdAsSongsPlayWithKey(bool on);
    // The writes behind the undo and redo of the edits, which register no further step.
    QCoro::Task<> writeGenre(QString songID, QString from, QString to, bool registerUndo);
    QCoro::Task<> restoreAlbum(QList<Track> songs, AlbumChanges changes, bool undoing);
    // After a failed album write: the album's songs as the player now has them.
    QCoro::Task<> rereadAlbum(QList<Track> songs);
    QCoro::Task<> resaveSongInfo(SongMetadata::SongEdit edited, SongMetadata::SongEdit original, QString songID);
    // Puts the saved fields of a Song Info edit into the model's copy of the song.
    void storeSongInfo(const SongMetadata::SongEdit &edited, const std::optional<QString> &comment,
                       const QString &songID);

    // The library search's text of every song, built again after the library changed.
    struct SearchCache;
    std::shared_ptr<SearchCache> m_searchCache;
};
