/*
 * Keeps the window's saved preferences and measured sizes, and ties the view to the engine, the
 * model and the shared services. Preferences are read from the settings on each call, so a setter
 * compares, writes and then emits preferencesChanged. Most signals connected in attach() and the
 * constructor only schedule a refresh; a few also load the seed's image, rank the list again or
 * start a search. m_shown, switched by appeared() and disappeared(), decides whether artwork
 * loads, automatic searches start on engine signals and failures are shown.
 */
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "applemusicaccess.h"
#include "applemusicoffer.h"
#include "appmodel.h"
#include "artworkcache.h"
#include "crowdfetcher.h"
#include "discovertexts.h"
#include "featureusage.h"
#include "keyedlistmodel.h"
#include "lastfm.h"
#include "modelguruhost.h"
#include "preferences.h"
#include "previewplayer.h"
#include "userdefaults.h"

#include <QSettings>

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

namespace {

// Saved choices are found under these names. Renaming one makes the stored choice unreachable, and
// the preference reads as its default again.
const QString warningOffKey = u"discoverWarningOff"_s;
const QString layoutKey = u"discoverLayout"_s;
const QString autoDiscoverKey = u"guruAutoDiscover"_s;
const QString styleKey = u"guruStarStyle"_s;
const QString infoPaneKey = u"guruInfoPane"_s;

} // namespace

void GuruDiscoverView::setOpener(Opener open)
{
    // An empty function brings back the desktop's opener. Stored as it is, it would throw
    // std::bad_function_call at the next openURL().
    opener() = open ? std::move(open) : [](const QUrl &url) { DesktopOpener::open(url); };
}

void GuruDiscoverView::openURL(const QUrl &url) { opener()(url); }

QStringList &GuruDiscoverView::savedNames()
{
    // One list for all views, kept until the program ends and handed out by reference, so callers
    // change the shared list itself.
    static QStringList names;
    return names;
}

QUrl GuruDiscoverView::offerPage() { return AppleMusicOffer::webPage(AppleMusicOffer::Place::guru); }

// The preview player, the artwork and the rows model are children of the view and are deleted with
// it. QML reads the preview and the rows as CONSTANT properties, so these objects must not be
// replaced later.
GuruDiscoverView::GuruDiscoverView(QObject *parent)
    : AppModelView(parent)
    , m_preview(new PreviewPlayer(this))
    , m_artwork(new DiscoverArtwork(this))
    , m_rows(new KeyedListModel({u"key"_s, u"index"_s, u"title"_s, u"artist"_s, u"contextLine"_s, u"reasonsHelp"_s,
                                 u"firstReason"_s, u"rowDetail"_s, u"ownedMark"_s, u"owned"_s, u"stars"_s,
                                 u"libraryHelp"_s, u"sources"_s, u"strength"_s, u"meterText"_s, u"explanation"_s,
                                 u"coverUrl"_s, u"placeholder"_s, u"previewUrl"_s, u"pinned"_s},
                                this, KeyedListModel::Updates::SmallDifferencesOrReset))
    , m_busyStarted(QDateTime::currentDateTimeUtc())
{
    // One start gives one call of fitNow(), 450 ms later. Starting a running QTimer again begins
    // the wait anew, so a burst of starts ends in a single fit.
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(450);
    connect(&m_fitTimer, &QTimer::timeout, this, &GuruDiscoverView::fitNow);
    // AppleMusicAccess and Preferences are shared objects not owned by the view. Passing this as
    // the receiver ends the connections when the view is destroyed.
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canPlayCatalogChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canBecomeSubscriberChanged, this,
            &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::preferencesChanged, this, &GuruDiscoverView::scheduleRefresh);
    // The badge's style is chosen in the main window, the mini player or Settings.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        // Only the star style matters here. The preferences changed through this view's own
        // setters are announced by those setters.
        if (key == styleKey)
            emit preferencesChanged();
    });
    // footerMode and the other footer properties are notified by changed, not by busyChanged, so a
    // change of the busy state has to lead to a refresh as well.
    connect(this, &GuruDiscoverView::busyChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(this, &GuruDiscoverView::lastFMChanged, this, &GuruDiscoverView::scheduleRefresh);
    // Emitted for a new results size, card extra, row height or layout, all of which ask for a new
    // fit.
    connect(this, &GuruDiscoverView::resultsSizeChanged, this, &GuruDiscoverView::scheduleFit);
    connect(m_artwork, &DiscoverArtwork::coversChanged, this, &GuruDiscoverView::scheduleRefresh);
    // A preview that cannot be heard says why in the footer, where a save's outcome shows.
    connect(m_preview, &PreviewPlayer::couldNotPlay, this, [this](const QString &why) {
        // While a save or another task is shown as busy, its text keeps the footer and the
        // preview's failure is left out.
        if (!m_busy)
            setMessage(u"Couldn't play the preview"_s, why);
    });
}

// The player is stopped while the view is still whole; as a child it is deleted only later, in
// QObject's destructor.
GuruDiscoverView::~GuruDiscoverView() { m_preview->stop(); }

// Null as long as there is no model, which is why the callers test the result before use.
GuruDiscover *GuruDiscoverView::engine() const { return m_model ? m_model->discover() : nullptr; }

// ---- Preferences.

bool GuruDiscoverView::warningOff() const { return QSettings().value(warningOffKey, false).toBool(); }

void GuruDiscoverView::setWarningOff(bool on)
{
    // Compared with the stored value or its default, so switching off a setting that was never
    // written stores nothing and emits nothing.
    if (on == warningOff())
        return;
    UserDefaults::set(QSettings(), warningOffKey, on);
    emit preferencesChanged();
}

QString GuruDiscoverView::layout() const { return QSettings().value(layoutKey, u"grid"_s).toString(); }

void GuruDiscoverView::setLayout(const QString &layout)
{
    if (layout == this->layout())
        return;
    UserDefaults::set(QSettings(), layoutKey, layout);
    emit preferencesChanged();
    emit resultsSizeChanged(); // the fit count follows the layout
}

bool GuruDiscoverView::autoDiscover() const { return QSettings().value(autoDiscoverKey, false).toBool(); }

void GuruDiscoverView::setAutoDiscover(bool on)
{
    if (on == autoDiscover())
        return;
    UserDefaults::set(QSettings(), autoDiscoverKey, on);
    emit preferencesChanged();
    // Switching it on searches at once when the pool belongs to other seeds. With false, an empty
    // list alone is no reason to search. Switching it off does not stop a search under way.
    if (on)
        autoDiscoverIfNeeded(false);
}

QString GuruDiscoverView::guruStyle() const
{
    const QString raw = QSettings().value(styleKey, u"aurora"_s).toString();
    // Any stored text other than the two named styles reads as aurora, so callers get one of three
    // values.
    return raw == u"orb" || raw == u"jewel" ? raw : u"aurora"_s;
}

bool GuruDiscoverView::showingBreakdown() const { return QSettings().value(infoPaneKey, false).toBool(); }

void GuruDiscoverView::setShowingBreakdown(bool on)
{
    if (on == showingBreakdown())
        return;
    UserDefaults::set(QSettings(), infoPaneKey, on);
    emit preferencesChanged();
}

// ---- Layout of the results.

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
    // Written as !(extra > 0) so that NaN is refused too, which extra <= 0 would let through.
    // qFuzzyCompare ignores rounding noise, such as 92 against 92.0000000000001, which would
    // otherwise trigger another fit. Its comparison is relative and unfit for zero, but only
    // positive values get this far.
    if (!(extra > 0) || qFuzzyCompare(extra, m_cardExtra))
        return;
    m_cardExtra = extra;
    emit resultsSizeChanged();
}

void GuruDiscoverView::setRowHeight(double height)
{
    // The same rule as in setCardExtra(): zero, negative and NaN heights are dropped and the last
    // good height stays.
    if (!(height > 0) || qFuzzyCompare(height, m_rowHeight))
        return;
    m_rowHeight = height;
    emit resultsSizeChanged();
}

int GuruDiscoverView::topBarVariant(double width, double lights, double badge, double title, double playing,
                                    bool playingShown)
{
    return DiscoverTexts::topBarVariant(width, lights, badge, title, playing, playingShown);
}

// ---- Window.

void GuruDiscoverView::appeared()
{
    // Tested before m_shown is set, so a repeated call without disappeared() in between is not
    // counted as another use.
    if (!m_shown)
        FeatureUsage::shared().record(FeatureID::guruDiscover);
    // Has to be set before the next call, which returns at once while the window counts as closed.
    m_shown = true;
    seedArtworkMayHaveChanged();
    readLastFMKey();
    autoDiscoverIfNeeded(true);
}

void GuruDiscoverView::disappeared()
{
    m_shown = false;
    m_preview->stop();
    // A load still under way is dropped; the next opening loads afresh.
    ++m_seedImageRun;
    // Without this, reopening with the same seed would look unchanged and load nothing, although
    // the load was just dropped. m_seedImage is kept, so the last picture stays until a new result
    // arrives.
    m_seedImageFor.reset();
}

void GuruDiscoverView::showingSearchChanged(bool shown)
{
    if (shown)
        FeatureUsage::shared().record(FeatureID::search);
}

QCoro::Task<> GuruDiscoverView::readLastFMKey()
{
    QPointer<GuruDiscoverView> self(this);
    // The model, its fetcher or the service may each be missing; the flag m_hasLastFM then keeps
    // its value.
    QPointer<LastFm> lastfm = m_model && m_model->fetcher() ? m_model->fetcher()->lastfm() : nullptr;
    if (!lastfm)
        co_return;
    // Two reads can overlap, one from the opening and one from the closed key sheet. If the first,
    // number 1, returns after the second has begun, 1 != 2 and its outdated answer is dropped.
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
    // The key is read again however the sheet was closed, since it may have changed meanwhile.
    detachTask(readLastFMKey());
}

void GuruDiscoverView::autoDiscoverIfNeeded(bool firstLook)
{
    GuruDiscover *e = engine();
    if (!e || !autoDiscover() || e->seeds().isEmpty() || e->isWorking())
        return;
    // An empty list counts as a fresh start only if the engine has not already found nothing.
    // Otherwise each opening of the window would repeat a search that came up empty.
    const bool freshStart = firstLook && e->list().isEmpty() && !e->foundNothing();
    // This ends the chain of searches. When a run finishes, the handler in attach() calls with
    // firstLook false; if the pool now fits the seeds, it stops here. If the seeds changed during
    // the run, the pool is for other seeds and the next search starts.
    if (!e->poolIsForOtherSeeds() && !freshStart)
        return;
    startDiscover(false);
}

void GuruDiscoverView::startDiscover(bool fresh)
{
    if (GuruDiscover *e = engine())
        detachTask(e->discover(fresh));
}

// ---- Following the model.

void GuruDiscoverView::attach(AppModel &model)
{
    // The model must already have its engine, since libraryAdds() is read from it below.
    GuruDiscover *e = model.discover();
    // The signals in this list share one type, without which the list could not be deduced. Those
    // whose handlers do more than refresh are connected separately.
    for (auto signal : {&GuruDiscover::listChanged, &GuruDiscover::reserveChanged, &GuruDiscover::pinnedChanged,
                        &GuruDiscover::statusChanged, &GuruDiscover::poolChanged, &GuruDiscover::poolSeedsChanged,
                        &GuruDiscover::nothingFurtherChanged, &GuruDiscover::foundNothingChanged,
                        &GuruDiscover::fillWindowChanged, &GuruDiscover::effectiveLengthChanged,
                        &GuruDiscover::seedArtworkURLChanged, &GuruDiscover::scoreRangeChanged, &GuruDiscover::contextChanged})
        connect(e, signal, this, &GuruDiscoverView::scheduleRefresh);
    connect(e->libraryAdds(), &GuruLibraryAdds::stateChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(e, &GuruDiscover::seedArtworkURLChanged, this, &GuruDiscoverView::seedArtworkMayHaveChanged);
    // Seeds sent while the window is closed start no search here; appeared() makes up for it at
    // the next opening.
    connect(e, &GuruDiscover::seedsChanged, this, [this] {
        scheduleRefresh();
        seedArtworkMayHaveChanged();
        if (m_shown)
            autoDiscoverIfNeeded(true);
    });
    // Runs at the start and at the end of a search. The failure of the finished run is reported
    // before autoDiscoverIfNeeded() may start another, while it still belongs to that run.
    connect(e, &GuruDiscover::isWorkingChanged, this, [this, e] {
        scheduleRefresh();
        if (!e->isWorking())
            reportTrouble();
        if (!e->isWorking() && m_shown)
            autoDiscoverIfNeeded(false);
    });
    connect(e, &GuruDiscover::troubleChanged, this, &GuruDiscoverView::scheduleRefresh);
    // The main window says it too, but it may lie behind this one.
    connect(e->libraryAdds(), &GuruLibraryAdds::failed, this, [this](const QString &title, const QString &text) {
        // A text that is already a full sentence is shown as it is; a bare reason gets the title
        // in front, so "no connection" becomes "Couldn't add Title: no connection". The prefix
        // stops before the apostrophe, so either form of that character matches.
        if (m_shown && !m_busy)
            setMessage(text.startsWith(u"Couldn"_s) ? text : QString(u"Couldn't add "_s + title + u": "_s + text));
    });
    // A play this window handed over reports to the main window; when it fails, this
    // window, which the user is looking at, says so too.
    if (auto *host = model.findChild<ModelGuruHost *>(QString(), Qt::FindDirectChildrenOnly))
        connect(host, &ModelGuruHost::discoverPlayFailed, this, [this](const QString &description) {
            if (m_shown && !m_busy)
                setMessage(u"Couldn't play: "_s + description);
        });
    // The option setters rely on this handler for the new ranking. With an empty list there is
    // nothing to rank, and only the refresh is scheduled.
    connect(e, &GuruDiscover::optionsChanged, this, [this, e] {
        scheduleRefresh();
        // The songs found are ranked again under the new options, without new look-ups.
        if (!e->list().isEmpty())
            e->rank(0);
    });
    // The button for the playing song and its help text are worked out from this value.
    connect(&model, &AppModel::nowPlayingValueChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(&model, &AppModel::tracksChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(model.engine(), &QueueEngine::statusChanged, this, &GuruDiscoverView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &GuruDiscoverView::scheduleRefresh);
}
