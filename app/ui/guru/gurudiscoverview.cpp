#include "gurudiscoverview.h"

#include "applemusicaccess.h"
#include "applemusicoffer.h"
#include "appmodel.h"
#include "artworkcache.h"
#include "crowdfetcher.h"
#include "discovertexts.h"
#include "error.h"
#include "featureusage.h"
#include "keyedlistmodel.h"
#include "lastfm.h"
#include "lastfmlink.h"
#include "modelguruhost.h"
#include "musicwriter.h"
#include "previewplayer.h"
#include "rowcover.h"

#include <QDesktopServices>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString warningOffKey = u"discoverWarningOff"_s;
const QString layoutKey = u"discoverLayout"_s;
const QString autoDiscoverKey = u"guruAutoDiscover"_s;
const QString styleKey = u"guruStarStyle"_s;
const QString infoPaneKey = u"guruInfoPane"_s;

const QString appleMusicText =
    u"Playing or saving songs you don't own needs Apple Music. Preview them here, or choose My library to play your own songs."_s;

GuruDiscoverView::Opener &opener()
{
    static GuruDiscoverView::Opener open = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return open;
}

// Runs a task to its end without tying it to a view: the engine's runs, the save and the
// removal go on when the window closes.
void detachTask(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

QString actionRaw(GuruDiscoverView::Action action)
{
    switch (action) {
    case GuruDiscoverView::Action::save:
        return u"save"_s;
    case GuruDiscoverView::Action::play:
        return u"play"_s;
    case GuruDiscoverView::Action::playAndClose:
        return u"playAndClose"_s;
    }
    return {};
}

std::optional<GuruDiscoverView::Action> actionFromRaw(const QString &raw)
{
    for (auto a : {GuruDiscoverView::Action::save, GuruDiscoverView::Action::play, GuruDiscoverView::Action::playAndClose})
        if (actionRaw(a) == raw)
            return a;
    return std::nullopt;
}

QVariantMap menuItem(const QString &action, const QString &title, const QString &symbol, bool enabled)
{
    return {{u"action"_s, action}, {u"title"_s, title}, {u"symbol"_s, symbol}, {u"enabled"_s, enabled}, {u"separator"_s, false}};
}

QVariantMap separator() { return {{u"separator"_s, true}}; }

QVariantMap breakdownRow(int count, const QString &colour, const QString &title, bool bold, const QString &detail,
                         const std::optional<QString> &hint)
{
    return {{u"count"_s, count}, {u"colour"_s, colour}, {u"title"_s, title}, {u"bold"_s, bold}, {u"detail"_s, detail},
            {u"hint"_s, hint.value_or(QString())}};
}

} // namespace

void GuruDiscoverView::setOpener(Opener open)
{
    opener() = open ? std::move(open) : [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void GuruDiscoverView::openURL(const QUrl &url) { opener()(url); }

QStringList &GuruDiscoverView::savedNames()
{
    static QStringList names;
    return names;
}

QUrl GuruDiscoverView::offerPage() { return AppleMusicOffer::webPage(AppleMusicOffer::Place::guru); }

GuruDiscoverView::GuruDiscoverView(QObject *parent)
    : AppModelView(parent)
    , m_preview(new PreviewPlayer(this))
    , m_rows(new KeyedListModel({u"key"_s, u"index"_s, u"title"_s, u"artist"_s, u"contextLine"_s, u"reasonsHelp"_s,
                                 u"firstReason"_s, u"rowDetail"_s, u"ownedMark"_s, u"owned"_s, u"stars"_s,
                                 u"libraryHelp"_s, u"sources"_s, u"strength"_s, u"meterText"_s, u"explanation"_s,
                                 u"coverUrl"_s, u"placeholder"_s, u"previewUrl"_s, u"pinned"_s},
                                this))
    , m_busyStarted(QDateTime::currentDateTimeUtc())
{
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(450);
    connect(&m_fitTimer, &QTimer::timeout, this, &GuruDiscoverView::fitNow);
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canPlayCatalogChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canBecomeSubscriberChanged, this,
            &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::preferencesChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::busyChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::lastFMChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::resultsSizeChanged, this, &GuruDiscoverView::scheduleFit);
}

GuruDiscoverView::~GuruDiscoverView() { m_preview->stop(); }

GuruDiscover *GuruDiscoverView::engine() const { return m_model ? m_model->discover() : nullptr; }

// ---- Preferences.

bool GuruDiscoverView::warningOff() const { return QSettings().value(warningOffKey, false).toBool(); }

void GuruDiscoverView::setWarningOff(bool on)
{
    if (on == warningOff())
        return;
    QSettings().setValue(warningOffKey, on);
    emit preferencesChanged();
}

QString GuruDiscoverView::layout() const { return QSettings().value(layoutKey, u"grid"_s).toString(); }

void GuruDiscoverView::setLayout(const QString &layout)
{
    if (layout == this->layout())
        return;
    QSettings().setValue(layoutKey, layout);
    emit preferencesChanged();
    emit resultsSizeChanged(); // the fit count follows the layout
}

bool GuruDiscoverView::autoDiscover() const { return QSettings().value(autoDiscoverKey, false).toBool(); }

void GuruDiscoverView::setAutoDiscover(bool on)
{
    if (on == autoDiscover())
        return;
    QSettings().setValue(autoDiscoverKey, on);
    emit preferencesChanged();
    if (on)
        autoDiscoverIfNeeded(false);
}

QString GuruDiscoverView::guruStyle() const
{
    const QString raw = QSettings().value(styleKey, u"aurora"_s).toString();
    return raw == u"orb" || raw == u"jewel" ? raw : u"aurora"_s;
}

bool GuruDiscoverView::showingBreakdown() const { return QSettings().value(infoPaneKey, false).toBool(); }

void GuruDiscoverView::setShowingBreakdown(bool on)
{
    if (on == showingBreakdown())
        return;
    QSettings().setValue(infoPaneKey, on);
    emit preferencesChanged();
}

// ---- Window state.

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

void GuruDiscoverView::setDraggingID(const QString &id)
{
    if (id == m_draggingID)
        return;
    m_draggingID = id;
    emit draggingIDChanged();
}

void GuruDiscoverView::setResultsSize(QSizeF size)
{
    if (size == m_resultsSize)
        return;
    m_resultsSize = size;
    emit resultsSizeChanged();
}

void GuruDiscoverView::setCardExtra(double extra)
{
    if (!(extra > 0) || qFuzzyCompare(extra, m_cardExtra))
        return;
    m_cardExtra = extra;
    emit resultsSizeChanged();
}

void GuruDiscoverView::setRowHeight(double height)
{
    if (!(height > 0) || qFuzzyCompare(height, m_rowHeight))
        return;
    m_rowHeight = height;
    emit resultsSizeChanged();
}

QUrl GuruDiscoverView::seedImage() const
{
    GuruDiscover *e = engine();
    if (!e)
        return {};
    if (const auto &url = e->seedArtworkURL()) {
        if (const auto address = DiscoverTexts::mediaAddress(url->toString()))
            return *address;
    }
    if (e->seeds().isEmpty() || !e->seeds().first().trackID)
        return {};
    const QString id = *e->seeds().first().trackID;
    if (!m_model->tracks().contains(id))
        return {};
    return RowCover::address(*m_model->artworkCache(), id);
}

// ---- Top bar and seed line.

bool GuruDiscoverView::hasSeeds() const { return engine() && !engine()->seeds().isEmpty(); }

QString GuruDiscoverView::headline() const { return DiscoverTexts::headline(engine() ? engine()->seeds() : QList<GuruDiscover::Seed>()); }

QString GuruDiscoverView::seedTitle() const { return hasSeeds() ? engine()->seeds().first().title : u"Guru"_s; }

QString GuruDiscoverView::seedLine() const { return DiscoverTexts::seedLine(engine() ? engine()->seeds() : QList<GuruDiscover::Seed>()); }

QString GuruDiscoverView::familiarityText() const
{
    return hasSeeds() ? DiscoverTexts::familiarityDescription(engine()->options().familiarity) : QString();
}

bool GuruDiscoverView::showsPlayingButton() const
{
    if (!engine())
        return false;
    const auto &playing = m_model->nowPlaying();
    return DiscoverTexts::showsPlayingButton(playing ? std::optional(playing->id) : std::nullopt, engine()->seeds());
}

QString GuruDiscoverView::playingHelp() const
{
    const auto &playing = m_model ? m_model->nowPlaying() : std::nullopt;
    return playing ? u"Make the playing song ("_s + playing->title + u") the seed and search"_s : QString();
}

bool GuruDiscoverView::isWorking() const { return engine() && engine()->isWorking(); }

// ---- Controls.

QString GuruDiscoverView::familiarity() const { return engine() ? toRaw(engine()->options().familiarity) : u"mix"_s; }

void GuruDiscoverView::setFamiliarity(const QString &raw)
{
    const auto value = familiarityFromRaw(raw);
    if (!engine() || !value)
        return;
    DiscoverOptions options = engine()->options();
    options.familiarity = *value;
    engine()->setOptions(options);
}

QString GuruDiscoverView::popularity() const { return engine() ? toRaw(engine()->options().popularity) : u"balanced"_s; }

void GuruDiscoverView::setPopularity(const QString &raw)
{
    const auto value = popularityFromRaw(raw);
    if (!engine() || !value)
        return;
    DiscoverOptions options = engine()->options();
    options.popularity = *value;
    engine()->setOptions(options);
}

bool GuruDiscoverView::showsStars() const
{
    return engine() && engine()->options().familiarity != DiscoverOptions::Familiarity::fresh;
}

QString GuruDiscoverView::starsLabel() const { return engine() ? DiscoverTexts::starsLabel(engine()->options().minStars) : QString(); }

QString GuruDiscoverView::eraLabel() const { return engine() ? DiscoverTexts::eraLabel(engine()->options().eraYears) : QString(); }

QString GuruDiscoverView::lengthLabel() const
{
    GuruDiscover *e = engine();
    return e ? DiscoverTexts::lengthLabel(e->fillWindow(), e->effectiveLength(), e->options().length) : QString();
}

QString GuruDiscoverView::fillChoice() const { return DiscoverTexts::fillChoice(fitCount()); }

bool GuruDiscoverView::fillWindow() const { return engine() && engine()->fillWindow(); }

bool GuruDiscoverView::searchFurtherRole() const
{
    return engine() && !engine()->list().isEmpty() && !engine()->poolIsForOtherSeeds();
}

QString GuruDiscoverView::discoverTitle() const { return searchFurtherRole() ? u"Search Further"_s : u"Discover"_s; }

QString GuruDiscoverView::discoverHelp() const
{
    return searchFurtherRole()
               ? u"Look further out: more songs by these artists, new similar artists, more Last.fm picks; only songs not shown yet"_s
               : u"Find songs like the seed"_s;
}

bool GuruDiscoverView::canDiscover() const
{
    GuruDiscover *e = engine();
    return e && !e->seeds().isEmpty() && !e->isWorking() && !e->nothingFurther();
}

bool GuruDiscoverView::canNewPicks() const
{
    GuruDiscover *e = engine();
    return e && !e->reserve().isEmpty() && !e->isWorking() && !e->poolIsForOtherSeeds();
}

QString GuruDiscoverView::newPicksHelp() const
{
    GuruDiscover *e = engine();
    if (e && e->reserve().isEmpty() && !e->list().isEmpty())
        return u"No more picks among the songs found: Search Further looks wider"_s;
    return u"Keep pinned songs; replace the rest with songs not shown yet (no new lookups)"_s;
}

QString GuruDiscoverView::autoHelp() const
{
    return autoDiscover() ? u"Auto-discover is on: Guru searches as soon as a new song is sent. Click to turn off."_s
                          : u"Auto-discover is off: a new song waits for Discover. Click to search as soon as a new song is sent."_s;
}

// ---- Results.

QString GuruDiscoverView::resultsState() const
{
    GuruDiscover *e = engine();
    if (!e)
        return u"intro"_s;
    return DiscoverTexts::resultsState(!e->list().isEmpty(), e->isWorking(), e->foundNothing(), !e->seeds().isEmpty());
}

bool GuruDiscoverView::listIsForOtherSeeds() const { return engine() && engine()->poolIsForOtherSeeds(); }

bool GuruDiscoverView::listIsStale() const
{
    GuruDiscover *e = engine();
    return e && e->poolIsForOtherSeeds() && !e->isWorking() && !e->list().isEmpty();
}

int GuruDiscoverView::fitCount() const
{
    return DiscoverTexts::fitCount(m_resultsSize, layout() == u"grid", m_cardExtra, m_rowHeight);
}

QString GuruDiscoverView::statusText() const { return engine() ? engine()->statusText() : QString(); }

QString GuruDiscoverView::nothingFoundTitle() const
{
    return hasSeeds() ? u"Nothing found like "_s + engine()->seeds().first().title : QString();
}

QString GuruDiscoverView::poolSeedsDescription() const { return engine() ? engine()->poolSeedsDescription() : QString(); }

QString GuruDiscoverView::newSeedLabel() const
{
    return hasSeeds() ? engine()->seeds().first().title + u" – "_s + engine()->seeds().first().artist : QString();
}

QString GuruDiscoverView::seedsDescription() const { return engine() ? engine()->seedsDescription() : QString(); }

// ---- Footer.

QString GuruDiscoverView::footerMode() const
{
    if (m_busy)
        return u"busy"_s;
    if (m_message)
        return u"message"_s;
    GuruDiscover *e = engine();
    if (e && e->isWorking() && !e->list().isEmpty())
        return u"working"_s;
    if (e && !e->list().isEmpty())
        return u"info"_s;
    return u"none"_s;
}

QVariantMap GuruDiscoverView::footerStatus() const
{
    const QString mode = footerMode();
    std::optional<AppStatus> status;
    if (mode == u"busy") {
        status = AppStatus::make(AppStatus::Kind::guru, u"Guru Discover"_s, DiscoverTexts::withoutCountdown(*m_busy));
        status->started = m_busyStarted;
    } else if (mode == u"message") {
        status = AppStatus::make(m_message->startsWith(u"Couldn"_s) ? AppStatus::Kind::error : AppStatus::Kind::success,
                                 *m_message);
    } else if (mode == u"working") {
        status = AppStatus::make(AppStatus::Kind::guru, u"Guru Discover"_s, engine()->status());
    }
    return status ? status->toVariant() : QVariantMap();
}

int GuruDiscoverView::found() const { return engine() ? engine()->breakdown().found : 0; }

int GuruDiscoverView::fit() const { return engine() ? engine()->breakdown().fit : 0; }

int GuruDiscoverView::shown() const { return engine() ? engine()->breakdown().shown : 0; }

QString GuruDiscoverView::basedOnHelp() const
{
    if (listIsForOtherSeeds())
        return u"The list is from "_s + poolSeedsDescription() + u"; the seed is now "_s + seedsDescription();
    return u"The seed this list was found for"_s;
}

bool GuruDiscoverView::showsLastFmLink() const
{
    if (!engine())
        return false;
    for (const auto &[source, count] : engine()->breakdown().bySource)
        if (source == DiscoverSource::lastfm && count > 0)
            return true;
    return false;
}

QString GuruDiscoverView::endNotice() const
{
    GuruDiscover *e = engine();
    if (!e)
        return {};
    if (e->nothingFurther())
        return u"Nothing further out"_s;
    if (e->reserve().isEmpty())
        return u"No more picks: Search Further"_s;
    return {};
}

bool GuruDiscoverView::showsStartOver() const { return engine() && engine()->nothingFurther(); }

bool GuruDiscoverView::needsAppleMusic() const
{
    return engine() && DiscoverTexts::needsAppleMusic(AppleMusicAccess::shared().canPlayCatalog(), engine()->list());
}

bool GuruDiscoverView::showsAppleNotice() const { return needsAppleMusic() && !m_busy && !isWorking(); }

bool GuruDiscoverView::showsTryAppleMusic() const
{
    return AppleMusicAccess::shared().canPlayCatalog() == false && AppleMusicAccess::shared().canBecomeSubscriber();
}

bool GuruDiscoverView::showsLastFmPrompt() const { return !m_hasLastFM && !m_busy && !isWorking(); }

bool GuruDiscoverView::canClear() const
{
    return engine() && !engine()->list().isEmpty() && !engine()->isWorking() && !m_busy;
}

bool GuruDiscoverView::canPlay() const
{
    return engine() && !engine()->list().isEmpty() && !m_busy && !needsAppleMusic();
}

bool GuruDiscoverView::playCloseEnabled() const { return engine() && !engine()->list().isEmpty() && !needsAppleMusic(); }

QString GuruDiscoverView::playTitle() const
{
    return u"Play "_s + QString::number(engine() ? engine()->list().size() : 0);
}

QString GuruDiscoverView::playCloseTitle() const { return playTitle() + u" & Close"_s; }

QString GuruDiscoverView::saveHelp() const { return needsAppleMusic() ? appleMusicText : QString(); }

QString GuruDiscoverView::playHelp() const
{
    return needsAppleMusic() ? appleMusicText
                             : u"Plays the list through Tavorin's queue, after the current song; this window stays open"_s;
}

QString GuruDiscoverView::playCloseHelp() const
{
    return needsAppleMusic()
               ? appleMusicText
               : u"Plays the list through Tavorin's queue, after the current song, and closes Guru Discover (Ctrl+Return)"_s;
}

// ---- Why these songs.

QVariantList GuruDiscoverView::breakdownRows() const
{
    GuruDiscover *e = engine();
    if (!e)
        return {};
    const GuruDiscover::Breakdown b = e->breakdown();
    QVariantList rows{breakdownRow(b.found, u"purple"_s, u"found"_s, true, DiscoverTexts::foundDetail(b.bySource), std::nullopt)};
    for (const auto &[reason, count] : b.leftOut) {
        const auto text = DiscoverTexts::leftOutText(reason, e->options().eraYears, b.dislikedArtists);
        rows.append(breakdownRow(count, u"secondary"_s, reason, false, text.explanation, text.hint));
    }
    rows.append(QVariantMap{{u"line"_s, true}});
    rows.append(breakdownRow(b.fit, u"green"_s, u"fit your settings"_s, true, {}, std::nullopt));
    rows.append(breakdownRow(b.shown, u"primary"_s, u"shown"_s, false, DiscoverTexts::shownSummary(b), std::nullopt));
    return rows;
}

bool GuruDiscoverView::showsLastFmAttribution() const { return showsLastFmLink(); }

bool GuruDiscoverView::showsBreakdownPane() const { return showingBreakdown() && engine() && !engine()->list().isEmpty(); }

// ---- Song actions menu.

const DiscoverCandidate *GuruDiscoverView::candidate(const QString &id) const
{
    if (!engine())
        return nullptr;
    for (const DiscoverCandidate &c : engine()->list())
        if (c.song.id == id)
            return &c;
    return nullptr;
}

QVariantList GuruDiscoverView::menuItems(const QString &id) const
{
    const DiscoverCandidate *c = candidate(id);
    if (!c)
        return {};
    GuruDiscover *e = engine();
    const bool owned = c->libraryID.has_value();
    const bool needsApple = !owned && AppleMusicAccess::shared().canPlayCatalog() == false;
    const bool queueRunning = m_model->engine()->status().kind == QueueEngine::StatusKind::running;
    QVariantList items{menuItem(u"playNext"_s, u"Play Next"_s, u"text.line.first.and.arrowtriangle.forward"_s,
                                queueRunning && !needsApple)};
    if (!owned) {
        const auto state = e->libraryAdds()->stateOf(id);
        if (state == GuruLibraryAdds::State::added)
            items.append(menuItem(u"added"_s, u"Added to Library"_s, u"checkmark.circle"_s, false));
        else if (state == GuruLibraryAdds::State::adding)
            items.append(menuItem(u"adding"_s, u"Adding to Library…"_s, u"plus.circle"_s, false));
        else
            items.append(menuItem(u"addToLibrary"_s, needsApple ? u"Add to Library (needs Apple Music)"_s : u"Add to Library"_s,
                                  u"plus.circle"_s, !needsApple));
    }
    items.append(menuItem(u"discoverFromThis"_s, u"Discover from This"_s, u"sparkles"_s, !e->isWorking()));
    items.append(separator());
    items.append(menuItem(u"moreLike"_s, u"More Like This"_s, u"plus.square.on.square"_s, true));
    items.append(menuItem(u"fewerLike"_s, u"Fewer Like This"_s, u"hand.thumbsdown"_s, true));
    items.append(menuItem(u"pin"_s, e->pinned().contains(id) ? u"Unpin"_s : u"Pin"_s, u"pin"_s, true));
    items.append(separator());
    if (DiscoverTexts::appleMusicLink(id))
        items.append(menuItem(u"openInAppleMusic"_s, u"Open in Apple Music"_s, u"arrow.up.forward.app"_s, true));
    items.append(menuItem(u"openOnLastFm"_s, u"Open on Last.fm"_s, u"arrow.up.right.square"_s, true));
    items.append(menuItem(u"remove"_s, u"Remove"_s, u"xmark"_s, true));
    return items;
}

void GuruDiscoverView::runAction(const QString &action, const QString &id)
{
    const DiscoverCandidate *found = candidate(id);
    GuruDiscover *e = engine();
    if (!found || !e)
        return;
    const DiscoverCandidate c = *found;
    if (action == u"playNext") {
        if (!c.libraryID)
            m_model->flash(u"Getting "_s + c.song.title + u" from Apple Music…"_s);
        const QPointer<AppModel> model = m_model;
        detachTask([](QPointer<AppModel> model, QPointer<GuruDiscover> engine, DiscoverCandidate c) -> QCoro::Task<> {
            try {
                const QString text = co_await engine->playNext(c);
                if (model)
                    model->flash(text);
            } catch (const Error &error) {
                if (model)
                    model->flash(u"Couldn't play "_s + c.song.title + u" next: "_s + error.description());
            }
        }(model, e, c));
    } else if (action == u"addToLibrary") {
        e->libraryAdds()->add(c);
    } else if (action == u"discoverFromThis") {
        FeatureUsage::shared().record(FeatureID::discoverFromThis);
        e->discoverFrom(c);
        startDiscover(true);
    } else if (action == u"moreLike") {
        detachTask(e->moreLike(id));
    } else if (action == u"fewerLike") {
        e->fewerLike(id);
    } else if (action == u"pin") {
        e->togglePin(id);
    } else if (action == u"openInAppleMusic") {
        if (const auto link = DiscoverTexts::appleMusicLink(id))
            opener()(*link);
    } else if (action == u"openOnLastFm") {
        opener()(LastFmLink::songUrl(c.song.artist, c.song.title).isEmpty() ? LastFmLink::homePage()
                                                                            : LastFmLink::songUrl(c.song.artist, c.song.title));
    } else if (action == u"remove") {
        e->remove(id);
    }
}

int GuruDiscoverView::topBarVariant(double width, double lights, double badge, double title, double playing,
                                    bool playingShown)
{
    return DiscoverTexts::topBarVariant(width, lights, badge, title, playing, playingShown);
}

// ---- Window.

void GuruDiscoverView::appeared()
{
    m_shown = true;
    readLastFMKey();
    autoDiscoverIfNeeded(true);
}

void GuruDiscoverView::disappeared()
{
    m_shown = false;
    m_preview->stop();
}

void GuruDiscoverView::showingSearchChanged(bool shown)
{
    if (shown)
        FeatureUsage::shared().record(FeatureID::search);
}

QCoro::Task<> GuruDiscoverView::readLastFMKey()
{
    QPointer<GuruDiscoverView> self(this);
    QPointer<LastFm> lastfm = m_model && m_model->fetcher() ? m_model->fetcher()->lastfm() : nullptr;
    if (!lastfm)
        co_return;
    const quint64 read = ++m_keyRead;
    const std::optional<QString> key = co_await lastfm->storedKey();
    if (!self || read != m_keyRead)
        co_return;
    if (m_hasLastFM != key.has_value()) {
        m_hasLastFM = key.has_value();
        emit lastFMChanged();
    }
}

void GuruDiscoverView::lastFMKeyClosed()
{
    m_showingLastFMKey = false;
    emit lastFMChanged();
    detachTask(readLastFMKey());
}

void GuruDiscoverView::autoDiscoverIfNeeded(bool firstLook)
{
    GuruDiscover *e = engine();
    if (!e || !autoDiscover() || e->seeds().isEmpty() || e->isWorking())
        return;
    const bool freshStart = firstLook && e->list().isEmpty() && !e->foundNothing();
    if (!e->poolIsForOtherSeeds() && !freshStart)
        return;
    startDiscover(false);
}

void GuruDiscoverView::startDiscover(bool fresh)
{
    if (GuruDiscover *e = engine())
        detachTask(e->discover(fresh));
}

// ---- Controls.

void GuruDiscoverView::discover()
{
    GuruDiscover *e = engine();
    if (!e || !canDiscover())
        return;
    if (searchFurtherRole())
        detachTask(e->discoverFurther());
    else
        startDiscover(false);
}

void GuruDiscoverView::newPicks()
{
    if (canNewPicks())
        engine()->newPicks();
}

void GuruDiscoverView::discoverFromPlaying()
{
    GuruDiscover *e = engine();
    if (!e || e->isWorking() || !m_model->nowPlaying())
        return;
    e->setSeeds({*m_model->nowPlaying()});
    startDiscover(true);
}

void GuruDiscoverView::setMinStars(int stars)
{
    if (!engine())
        return;
    DiscoverOptions options = engine()->options();
    options.minStars = stars > 0 ? std::optional(stars) : std::nullopt;
    engine()->setOptions(options);
}

void GuruDiscoverView::setEraYears(int years)
{
    if (!engine())
        return;
    DiscoverOptions options = engine()->options();
    options.eraYears = years > 0 ? std::optional(years) : std::nullopt;
    engine()->setOptions(options);
}

void GuruDiscoverView::chooseLength(int length)
{
    GuruDiscover *e = engine();
    if (!e)
        return;
    e->setFillWindow(false);
    if (e->options().length == length) {
        e->rank(0);
        return;
    }
    DiscoverOptions options = e->options();
    options.length = length;
    e->setOptions(options);
}

void GuruDiscoverView::chooseFill()
{
    GuruDiscover *e = engine();
    if (!e)
        return;
    e->setFillWindow(true);
    e->fitToWindow(fitCount());
}

// ---- Results.

void GuruDiscoverView::keepThisList()
{
    GuruDiscover *e = engine();
    if (!e || e->poolSeeds().isEmpty())
        return;
    e->keepPoolSeeds();
}

void GuruDiscoverView::discoverNewSeed() { startDiscover(false); }

void GuruDiscoverView::togglePin(const QString &id)
{
    if (engine())
        engine()->togglePin(id);
}

void GuruDiscoverView::remove(const QString &id)
{
    if (engine())
        engine()->remove(id);
}

void GuruDiscoverView::dragEntered(const QString &targetID)
{
    if (!engine() || m_draggingID.isEmpty() || m_draggingID == targetID)
        return;
    engine()->move(m_draggingID, targetID);
}

void GuruDiscoverView::scheduleFit()
{
    // Restarted on every change, so a resize settles before the engine re-slices.
    if (fillWindow() && fitCount() > 0)
        m_fitTimer.start();
    else
        m_fitTimer.stop();
}

void GuruDiscoverView::fitNow()
{
    if (GuruDiscover *e = engine(); e && e->fillWindow() && fitCount() > 0)
        e->fitToWindow(fitCount());
}

// ---- Footer and actions.

void GuruDiscoverView::startOver() { startDiscover(true); }

void GuruDiscoverView::clear()
{
    if (!canClear())
        return;
    m_preview->stop();
    engine()->reset();
}

void GuruDiscoverView::dismissMessage() { setMessage(std::nullopt); }

void GuruDiscoverView::openSaveSheet()
{
    if (!canPlay())
        return;
    setSaveName(DiscoverTexts::defaultName(engine()->leadSeedTitle(), savedNames()));
    m_askingName = true;
    emit sheetsChanged();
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
    return ids;
}

void GuruDiscoverView::request(const QString &action)
{
    if (const auto a = actionFromRaw(action))
        request(*a);
}

void GuruDiscoverView::request(Action action)
{
    GuruDiscover *e = engine();
    if (!e)
        return;
    if (!warningOff() && (action == Action::save || DiscoverTexts::reachesBeyondLibrary(e->list(), libraryIDs()))) {
        m_dontShowAgain = false;
        m_pendingAction = action;
        emit sheetsChanged();
        return;
    }
    perform(action);
}

void GuruDiscoverView::perform(Action action)
{
    if (!m_model || m_busy)
        return;
    setMessage(std::nullopt);
    m_preview->stop();
    if (action != Action::save) {
        m_model->guruDiscoverPlay();
        if (action == Action::playAndClose)
            emit closeRequested();
        return;
    }
    m_busyStarted = QDateTime::currentDateTimeUtc();
    setBusy(u"Saving the playlist…"_s);
    detachTask(saveBody(this, m_model, m_saveName));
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

void GuruDiscoverView::showMusic(AppModel &model)
{
    model.flash(u"Music › Settings › Advanced holds Add & Delete Playlist Songs"_s);
}

void GuruDiscoverView::openMusic()
{
    if (m_model)
        showMusic(*m_model);
}

void GuruDiscoverView::tryAppleMusic() { opener()(offerPage()); }

void GuruDiscoverView::setBusy(const std::optional<QString> &busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void GuruDiscoverView::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit busyChanged();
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
    detachTask(removalBody(this, engine(), ids));
}

QCoro::Task<> GuruDiscoverView::removalBody(QPointer<GuruDiscoverView> self, QPointer<GuruDiscover> engine, QStringList ids)
{
    try {
        const QStringList removed = co_await engine->deleteLibraryTracks(ids);
        // What the player really removed, not how many were asked for.
        if (self)
            self->setMessage(u"Removed "_s + QString::number(removed.size()) + u" songs from your library."_s);
    } catch (const Error &error) {
        if (self)
            self->setMessage(u"Couldn't remove them: "_s + error.description());
    }
}

// ---- Following the model.

void GuruDiscoverView::attach(AppModel &model)
{
    GuruDiscover *e = model.discover();
    for (auto signal : {&GuruDiscover::listChanged, &GuruDiscover::reserveChanged, &GuruDiscover::pinnedChanged,
                        &GuruDiscover::statusChanged, &GuruDiscover::poolChanged, &GuruDiscover::poolSeedsChanged,
                        &GuruDiscover::nothingFurtherChanged, &GuruDiscover::foundNothingChanged,
                        &GuruDiscover::fillWindowChanged, &GuruDiscover::effectiveLengthChanged,
                        &GuruDiscover::seedArtworkURLChanged, &GuruDiscover::scoreRangeChanged, &GuruDiscover::contextChanged})
        connect(e, signal, this, &GuruDiscoverView::scheduleRefresh);
    connect(e->libraryAdds(), &GuruLibraryAdds::stateChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(e, &GuruDiscover::seedsChanged, this, [this] {
        scheduleRefresh();
        if (m_shown)
            autoDiscoverIfNeeded(true);
    });
    connect(e, &GuruDiscover::isWorkingChanged, this, [this, e] {
        scheduleRefresh();
        if (!e->isWorking() && m_shown)
            autoDiscoverIfNeeded(false);
    });
    connect(e, &GuruDiscover::optionsChanged, this, [this, e] {
        scheduleRefresh();
        // The songs found are ranked again under the new options, without new look-ups.
        if (!e->list().isEmpty())
            e->rank(0);
    });
    connect(&model, &AppModel::nowPlayingValueChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(&model, &AppModel::tracksChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(model.engine(), &QueueEngine::statusChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &GuruDiscoverView::scheduleRefresh);
}

void GuruDiscoverView::rebuild()
{
    GuruDiscover *e = engine();
    QList<QVariantMap> rows;
    if (e) {
        rows.reserve(e->list().size());
        int index = 0;
        for (const DiscoverCandidate &c : e->list()) {
            QVariantList sources;
            for (DiscoverSource source : sortedSources(c.sources))
                sources.append(QVariantMap{{u"raw"_s, toRaw(source)},
                                           {u"label"_s, DiscoverTexts::sourceLabel(source)},
                                           {u"colour"_s, DiscoverTexts::sourceColour(source)},
                                           {u"help"_s, DiscoverTexts::badgeHelp(source)}});
            QUrl cover;
            if (const auto address = DiscoverTexts::mediaAddress(c.song.artworkURL)) {
                cover = *address;
            } else if (c.libraryID && m_model->tracks().contains(*c.libraryID)) {
                cover = RowCover::address(*m_model->artworkCache(), *c.libraryID);
                if (cover.isEmpty())
                    RowCover::request(*m_model->artworkCache(), m_model->tracks().value(*c.libraryID));
            }
            const double strength = e->strength(c);
            const auto preview = DiscoverTexts::mediaAddress(c.song.previewURL);
            rows.append({{u"key"_s, c.song.id},
                         {u"index"_s, index++},
                         {u"title"_s, c.song.title},
                         {u"artist"_s, c.song.artist},
                         {u"contextLine"_s, DiscoverTexts::contextLine(c)},
                         {u"reasonsHelp"_s, c.reasons.join(u'\n')},
                         {u"firstReason"_s, c.reasons.value(0)},
                         {u"rowDetail"_s, DiscoverTexts::rowDetail(c)},
                         {u"ownedMark"_s, DiscoverTexts::ownedMark(c)},
                         {u"owned"_s, c.libraryID.has_value()},
                         {u"stars"_s, c.libraryStars},
                         {u"libraryHelp"_s, DiscoverTexts::libraryBadgeHelp(c.libraryStars)},
                         {u"sources"_s, sources},
                         {u"strength"_s, strength},
                         {u"meterText"_s, DiscoverTexts::meterText(strength)},
                         {u"explanation"_s, e->explanation(c)},
                         {u"coverUrl"_s, cover},
                         {u"placeholder"_s, c.song.album.isEmpty() ? c.song.title : c.song.album},
                         {u"previewUrl"_s, preview ? preview->toString() : QString()},
                         {u"pinned"_s, e->pinned().contains(c.song.id)}});
        }
    }
    m_rows->setRows(rows);
    emit changed();
}
