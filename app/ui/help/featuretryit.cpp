/*
 * Turns a dashboard feature into something the user can see happen. action() maps a FeatureID to a
 * kind and a target, and the hint table adds a line of text for some features. unavailableReason()
 * checks that mapping against the key sheets and windows that Scenes knows, and run() refuses to
 * act while it gives a reason. Past that check run() asks for a missing service key first, and
 * otherwise opens the place, passes a request to AppModel or shows the hint. Apart from fixed
 * tables nothing is kept here: keys, scenes and model are asked again on each call.
 */
#include "featuretryit.h"

#include "appmodel.h"
#include "clock.h"
#include "featurecatalog.h"
#include "gurudiscover.h"
#include "scenes.h"
#include "servicekeys.h"
#include "userdefaults.h"

#include <QHash>
#include <QSettings>
#include <QWindow>

using namespace Qt::StringLiterals;
using Kind = TryItAction::Kind;

namespace {

// The table is built on the first call and returned by reference, so hint() can compare an
// iterator from one call with constEnd() from the next: both belong to the same hash.
const QHash<int, QString> &hints()
{
    // Keyed by the feature's position in the catalogue.
    static const QHash<int, QString> table{
        {int(FeatureID::whatToPlay), u"Click a pill in What to play: green plays songs that have it"_s},
        {int(FeatureID::redPills), u"Click a pill in What to play twice: red keeps those songs out"_s},
        {int(FeatureID::yearFilter), u"Use Released and Added at the bottom of What to play"_s},
        {int(FeatureID::whoseData), u"Switch Mine \u00B7 Crowd \u00B7 Both at the top of What to play"_s},
        {int(FeatureID::playNow), u"Change Up Next (Play next, Remove, Reshuffle), then click Play now above it"_s},
        {int(FeatureID::playNext), u"Right-click a song in Up Next or in Search \u203A Play Next"_s},
        {int(FeatureID::removeUpNext), u"Hover a song in Up Next and click \u2715, or right-click \u203A Remove from Queue"_s},
        {int(FeatureID::reshuffle), u"Click \U0001F500 in the toolbar for a fresh Up Next"_s},
        {int(FeatureID::starRating), u"Click the stars under the playing song, or press Ctrl+1\u2013Ctrl+5"_s},
        {int(FeatureID::songTags), u"Click a pill in This song: green has it, red explicitly not"_s},
        {int(FeatureID::favouriteDislike), u"Click \u2661 or \U0001F44E under the artwork"_s},
        {int(FeatureID::songInfo), u"Right-click a song \u203A Get Song Info"_s},
        {int(FeatureID::albumInfo), u"Right-click a song \u203A Get Album Info"_s},
        {int(FeatureID::share), u"Click \u2934\uFE0E under the artwork"_s},
        {int(FeatureID::discoverFromThis), u"In Guru, right-click a suggestion \u203A Discover from This"_s},
        {int(FeatureID::steerGuru), u"In Guru, hover a suggestion: pin, more like this, or \u2715"_s},
        {int(FeatureID::guruPlaylist), u"In Guru, click Save as Playlist\u2026 under the list"_s},
        {int(FeatureID::addToLibrary), u"Play a song you don't own (e.g. from Guru), then click + Add to Library under the stars"_s},
        {int(FeatureID::crowdOne), u"Right-click a song \u203A Fetch Crowd Rating & Tags"_s},
        {int(FeatureID::vibesAsPlay), u"Turn on Song \u203A Look Up Vibes as Songs Play"_s},
        {int(FeatureID::foldColumn), u"Click the blue disc at the edge of the left column"_s},
        {int(FeatureID::macVolume), u"Click the speaker in the toolbar"_s},
    };
    return table;
}

// What each place is called when its button has to say it is not there yet.
QString placeName(const TryItAction &action)
{
    static const QHash<QString, QString> windows{
        {u"crowd"_s, u"Fetch Crowd Rating & Tags window"_s}, {u"vibes"_s, u"Look Up Vibes window"_s},
        {u"years"_s, u"Find Original Years window"_s},       {u"mini"_s, u"Mini Player"_s},
        {u"guruDiscover"_s, u"Guru Discover window"_s},
    };
    switch (action.kind) {
    case Kind::window:
    case Kind::guru:
        return windows.value(action.target, action.target);
    case Kind::settings:
        return u"Settings window"_s;
    case Kind::unavailable:
        return u"Unavailable Songs sheet"_s;
    case Kind::deleteOneStar:
        return u"Delete 1\u2605 Songs sheet"_s;
    // The remaining kinds need no name: placeExists() is true for them, or, for none,
    // unavailableReason() returns before asking. The empty string therefore never reaches a
    // message.
    default:
        return {};
    }
}

// Windows are looked up by id with Scenes::has(), sheets with Scenes::hostsSheet(). Kinds that
// work through the main window and the model alone count as present without a lookup.
bool placeExists(const TryItAction &action)
{
    switch (action.kind) {
    case Kind::none:
        return false;
    case Kind::window:
    case Kind::guru:
        return Scenes::has(action.target);
    case Kind::settings:
        return Scenes::has(u"settings"_s);
    case Kind::unavailable:
        return Scenes::hostsSheet(u"unavailable"_s);
    case Kind::deleteOneStar:
        return Scenes::hostsSheet(u"deleteOneStar"_s);
    case Kind::mainHint:
    case Kind::search:
    case Kind::editNames:
    case Kind::reviewCrowd:
        return true;
    }
    return false;
}

// The key a feature needs and is missing now, with the sheet that asks for it.
struct MissingKey
{
    bool lastFM = false;
    QString sheet;
};

std::optional<MissingKey> missingKey(FeatureID feature)
{
    const auto entry = FeatureCatalog::feature(feature);
    // A feature absent from the catalogue is treated like one that needs no key.
    if (!entry || !entry->need)
        return std::nullopt;
    if (*entry->need == FeatureNeed::lastFM)
        return ServiceKeys::shared().lastFMKeyStored() ? std::nullopt : std::optional(MissingKey{true, u"lastFMKey"_s});
    return ServiceKeys::shared().claudeKeyStored() ? std::nullopt : std::optional(MissingKey{false, u"claudeKey"_s});
}

// Opens the main window and brings the application to the front.
void frontMain()
{
    // With no main window to be found this does nothing, and run() still carries on with its
    // request to the model. A hidden window has to be shown before raising and activating it can
    // have an effect.
    if (QWindow *main = Scenes::shared().window(u"main"_s)) {
        main->show();
        main->raise();
        main->requestActivate();
    }
}

void showHint(FeatureID feature, AppModel &model)
{
    const auto text = FeatureTryIt::hint(feature);
    // FeatureID::guruDiscover arrives here without a hint, from the guru branch of run(), and
    // leaves the status line as it was.
    if (!text)
        return;
    AppStatus status = AppStatus::make(AppStatus::Kind::info, *text);
    status.started = model.clock() ? model.clock()->now() : QDateTime::currentDateTime();
    model.setStatus(status);
    model.clearStatus(status.id, 10.0);
}

} // namespace

namespace FeatureTryIt {

std::optional<QString> hint(FeatureID feature)
{
    const auto it = hints().constFind(int(feature));
    return it == hints().constEnd() ? std::nullopt : std::optional(*it);
}

// The switch is the single place where a feature is tied to its kind; hasButton(),
// unavailableReason() and run() all go through it. A feature in the mainHint group needs an entry
// in hints() too, or its button just brings the main window forward.
TryItAction action(FeatureID feature)
{
    switch (feature) {
    case FeatureID::whatToPlay:
    case FeatureID::redPills:
    case FeatureID::yearFilter:
    case FeatureID::whoseData:
    case FeatureID::playNow:
    case FeatureID::playNext:
    case FeatureID::removeUpNext:
    case FeatureID::reshuffle:
    case FeatureID::starRating:
    case FeatureID::songTags:
    case FeatureID::favouriteDislike:
    case FeatureID::songInfo:
    case FeatureID::albumInfo:
    case FeatureID::share:
    case FeatureID::addToLibrary:
    case FeatureID::crowdOne:
    case FeatureID::vibesAsPlay:
    case FeatureID::foldColumn:
    case FeatureID::macVolume:
        return {Kind::mainHint, {}};
    case FeatureID::search:
        return {Kind::search, {}};
    case FeatureID::editNames:
        return {Kind::editNames, {}};
    case FeatureID::reviewLists:
    case FeatureID::crowdBatch:
    case FeatureID::adoptGenre:
        return {Kind::window, u"crowd"_s};
    // These four share one window, but only the last three have a hint: for steerGuru run() opens
    // the window and also shows the text, for guruDiscover it just opens it.
    case FeatureID::guruDiscover:
    case FeatureID::discoverFromThis:
    case FeatureID::steerGuru:
    case FeatureID::guruPlaylist:
        return {Kind::guru, u"guruDiscover"_s};
    case FeatureID::reviewCrowd:
        return {Kind::reviewCrowd, {}};
    case FeatureID::vibesBatch:
    case FeatureID::acceptVibes:
        return {Kind::window, u"vibes"_s};
    case FeatureID::originalYears:
        return {Kind::window, u"years"_s};
    case FeatureID::backUp:
        return {Kind::settings, u"Library"_s};
    case FeatureID::fixSound:
        return {Kind::settings, u"Log"_s};
    case FeatureID::unavailable:
        return {Kind::unavailable, {}};
    case FeatureID::deleteOneStar:
        return {Kind::deleteOneStar, {}};
    case FeatureID::miniPlayer:
        return {Kind::window, u"mini"_s};
    case FeatureID::undo:
    case FeatureID::rescan:
        return {};
    }
    return {};
}

bool hasButton(FeatureID feature) { return action(feature).kind != Kind::none; }

// Follows the hint table, not the kind: guruPlaylist opens a window, yet its tooltip is "Show me
// where it is" because it has a hint.
QString tooltip(FeatureID feature) { return hint(feature) ? u"Show me where it is"_s : u"Open it"_s; }

std::optional<QString> unavailableReason(FeatureID feature)
{
    const TryItAction act = action(feature);
    // No reason is also the answer for a feature without a button, so a caller has to ask
    // hasButton() as well, as run() does.
    if (act.kind == Kind::none)
        return std::nullopt;
    // A missing key counts against the feature only when its sheet cannot be shown. If both that
    // sheet and the window are absent, the key sheet is the one named, since it is checked first.
    if (const auto key = missingKey(feature); key && !Scenes::hostsSheet(key->sheet))
        return key->lastFM ? u"Needs the Last.fm key sheet, which is not in this version yet"_s
                           : u"Needs the Claude key sheet, which is not in this version yet"_s;
    if (!placeExists(act))
        return u"The "_s + placeName(act) + u" is not in this version yet"_s;
    return std::nullopt;
}

bool run(FeatureID feature, AppModel &model)
{
    if (!hasButton(feature) || unavailableReason(feature))
        return false;
    // The check above has already turned down a missing key whose sheet is not hosted, so the
    // sheet can be asked for here. The call then ends with true without carrying out the feature's
    // own action; that takes another run() once the key is stored.
    if (const auto key = missingKey(feature)) {
        frontMain();
        if (key->lastFM)
            model.setShowingLastFMKey(true);
        else
            model.setShowingClaudeKey(true);
        return true;
    }
    const TryItAction act = action(feature);
    switch (act.kind) {
    case Kind::none:
        return false;
    case Kind::mainHint:
        frontMain();
        showHint(feature, model);
        break;
    case Kind::search:
    case Kind::editNames: {
        frontMain();
        const auto request = act.kind == Kind::search ? AppModel::MainRequest::search : AppModel::MainRequest::editNames;
        // Setting is skipped when the same request is still in place, for example a second search
        // before the first was taken up.
        if (model.mainRequest() != request)
            model.setMainRequest(request);
        break;
    }
    case Kind::window:
        Scenes::shared().open(act.target);
        break;
    case Kind::guru: {
        // The selected song wins over the playing one as the seed. It is used only when the seed
        // list is empty, so seeds already chosen are kept, and it is set before the window opens.
        std::optional<Track> song = model.selectedTrack();
        if (!song)
            song = model.nowPlaying();
        if (song && model.discover() && model.discover()->seeds().isEmpty())
            model.discover()->setSeeds({*song});
        Scenes::shared().open(act.target);
        showHint(feature, model);
        break;
    }
    case Kind::reviewCrowd:
        frontMain();
        model.proposeRatingsForUnrated();
        break;
    case Kind::settings:
        // Stored before opening, so that the tab title, such as Library for backUp, is already in
        // the settings when the window comes up.
        UserDefaults::set(QSettings(), u"settingsTab"_s, act.target);
        Scenes::shared().open(u"settings"_s);
        break;
    case Kind::unavailable:
        frontMain();
        model.setShowingUnavailable(true);
        break;
    case Kind::deleteOneStar:
        frontMain();
        model.setShowingDeleteOneStar(true);
        break;
    }
    return true;
}

} // namespace FeatureTryIt
