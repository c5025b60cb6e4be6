// The found songs: the state of the results area, the rows of the cards and the list, the
// fit to the window, the "why these songs" pane and each song's actions menu.
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "applemusicaccess.h"
#include "appmodel.h"
#include "artworkcache.h"
#include "discovertexts.h"
#include "error.h"
#include "featureusage.h"
#include "keyedlistmodel.h"
#include "lastfmlink.h"
#include "rowcover.h"

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

namespace {

QVariantMap menuItem(const QString &action, const QString &title, const QString &symbol, bool enabled)
{
    return {{u"action"_s, action}, {u"title"_s, title}, {u"symbol"_s, symbol}, {u"enabled"_s, enabled}, {u"separator"_s, false}};
}

QVariantMap separator() { return {{u"separator"_s, true}}; }

// A missing hint becomes an empty string, so the view finds the same keys with the same types in
// each counted row.
QVariantMap breakdownRow(int count, const QString &colour, const QString &title, bool bold, const QString &detail,
                         const std::optional<QString> &hint)
{
    return {{u"count"_s, count}, {u"colour"_s, colour}, {u"title"_s, title}, {u"bold"_s, bold}, {u"detail"_s, detail},
            {u"hint"_s, hint.value_or(QString())}};
}

} // namespace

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
    // Stricter than `listIsForOtherSeeds`: a list counts as stale only while it is on show and no
    // run is under way that may replace it.
    return e && e->poolIsForOtherSeeds() && !e->isWorking() && !e->list().isEmpty();
}

int GuruDiscoverView::fitCount() const
{
    // Stays 0 until the results area is measured; `scheduleFit` and `fitNow` both take 0 as "don't
    // fit yet".
    return DiscoverTexts::fitCount(m_resultsSize, layout() == u"grid", m_cardExtra, m_rowHeight);
}

QString GuruDiscoverView::statusText() const
{
    GuruDiscover *e = engine();
    if (!e)
        return {};
    // Under a title that says what failed, the line below says what to do.
    if (e->trouble() && resultsState() == u"nothingFound")
        return GuruDiscover::troubleAdvice(*e->trouble());
    return DiscoverTexts::shownStatus(e->statusText());
}

QString GuruDiscoverView::nothingFoundTitle() const
{
    // The lines below use the engine and its first seed without a check of their own, so they rely
    // on this one.
    if (!hasSeeds())
        return {};
    if (const auto &trouble = engine()->trouble())
        return GuruDiscover::troubleTitle(*trouble);
    return u"Nothing found like "_s + DiscoverTexts::shownName(engine()->seeds().first().title);
}

QString GuruDiscoverView::poolSeedsDescription() const
{
    return engine() ? DiscoverTexts::seedsDescription(engine()->poolSeeds()) : QString();
}

QString GuruDiscoverView::newSeedLabel() const
{
    return hasSeeds() ? DiscoverTexts::shownName(engine()->seeds().first().title) + u" – "_s
                            + DiscoverTexts::shownName(engine()->seeds().first().artist)
                      : QString();
}

QString GuruDiscoverView::seedsDescription() const
{
    return engine() ? DiscoverTexts::seedsDescription(engine()->seeds()) : QString();
}

// ---- Why these songs.

QVariantList GuruDiscoverView::breakdownRows() const
{
    GuruDiscover *e = engine();
    if (!e)
        return {};
    // The rows run from found, through one row for each reason songs were left out, to a line and
    // then what fits and what is shown.
    const GuruDiscover::Breakdown b = e->breakdown();
    QVariantList rows{breakdownRow(b.found, u"purple"_s, u"found"_s, true, DiscoverTexts::foundDetail(b.bySource), std::nullopt)};
    for (const auto &[reason, count] : b.leftOut) {
        // The reason serves twice, as the key to its explanation and as the title of the row. The
        // era comes from the options as they are now.
        const auto text = DiscoverTexts::leftOutText(reason, e->options().eraYears, b.dislikedArtists);
        rows.append(breakdownRow(count, u"secondary"_s, reason, false, text.explanation, text.hint));
    }
    // This row holds nothing but `line`, so a view must test for it before it reads a count or
    // title.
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
    // The pointer leads into the engine's own list and holds only until that list changes. Use it
    // at once, or copy the candidate as `runAction` does.
    for (const DiscoverCandidate &c : engine()->list())
        if (c.song.id == id)
            return &c;
    return nullptr;
}

QVariantList GuruDiscoverView::menuItems(const QString &id) const
{
    const DiscoverCandidate *c = candidate(id);
    // A found candidate also proves that there is an engine, so `e` needs no check below.
    if (!c)
        return {};
    GuruDiscover *e = engine();
    const bool owned = c->libraryID.has_value();
    // Songs in the library never need Apple Music here. For the others only a known "no" disables
    // the entries; while access is unknown they stay enabled.
    const bool needsApple = !owned && AppleMusicAccess::shared().canPlayCatalog() == false;
    // "Play Next" needs a running queue to have a place to go.
    const bool queueRunning = m_model->engine()->status().kind == QueueEngine::StatusKind::running;
    QVariantList items{menuItem(u"playNext"_s, u"Play Next"_s, u"text.line.first.and.arrowtriangle.forward"_s,
                                queueRunning && !needsApple)};
    if (!owned) {
        // The entry follows the state of the addition. While the song is being added, and once it
        // is, the entry is disabled, so the menu can't start a second addition.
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
    // Catalogue IDs are digits only: "12345" gets the entry, "A12345" does not.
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
    // A copy, because actions such as `remove` or `discoverFrom` can change the list that `found`
    // points into, and playing next goes on after this method has returned.
    const DiscoverCandidate c = *found;
    if (action == u"playNext") {
        // A song outside the library has to be fetched first, so the wait is announced before the
        // task starts.
        if (!c.libraryID)
            m_model->flash(u"Getting "_s + c.song.title + u" from Apple Music…"_s);
        const QPointer<AppModel> model = m_model;
        // The lambda captures nothing on purpose. Its closure is gone once this statement ends,
        // while the coroutine may still be suspended; parameters are copied into the coroutine's
        // own frame and live as long as it does.
        detachTask([](QPointer<AppModel> model, QPointer<GuruDiscover> engine, DiscoverCandidate c) -> QCoro::Task<> {
            try {
                const QString text = co_await engine->playNext(c);
                // The model may have been destroyed during the wait, so it is tested again before
                // use.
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
        // The seed has to change before the run starts, or the run would search from the old one.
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
        // An empty song address falls back to the home page, so the entry always opens something.
        opener()(LastFmLink::songUrl(c.song.artist, c.song.title).isEmpty() ? LastFmLink::homePage()
                                                                            : LastFmLink::songUrl(c.song.artist, c.song.title));
    } else if (action == u"remove") {
        e->remove(id);
    }
}

// ---- Results.

void GuruDiscoverView::keepThisList()
{
    GuruDiscover *e = engine();
    // Without pool seeds there is nothing to go back to, and the current seeds stay.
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
    // Entering its own card moves nothing. Each other card entered is one move: dragging A over B
    // and then C calls `move(A, B)` and then `move(A, C)`.
    if (!engine() || m_draggingID.isEmpty() || m_draggingID == targetID)
        return;
    engine()->move(m_draggingID, targetID);
}

// When filling is off or the area isn't measured, a waiting timer is stopped too, so a fit asked
// for earlier can't come through late.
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
    // Checked again, as the option or the size may have changed while the timer ran. A count of 0
    // must not reach the engine as a window that holds no songs.
    if (GuruDiscover *e = engine(); e && e->fillWindow() && fitCount() > 0)
        e->fitToWindow(fitCount());
}

// ---- Rows.

void GuruDiscoverView::rebuild()
{
    // Without an engine the rows stay empty but the rest still runs, which clears the views and
    // ends a preview.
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
            // The catalogue cover wins if there is one already. An address that `mediaAddress`
            // turns down, or one without a cover so far, falls through to the cover of the library
            // track; a song with neither keeps an empty address.
            if (const auto address = DiscoverTexts::mediaAddress(c.song.artworkURL); address && !m_artwork->cover(*address).isEmpty()) {
                cover = m_artwork->cover(*address);
            } else if (c.libraryID && m_model->tracks().contains(*c.libraryID)) {
                cover = RowCover::address(*m_model->artworkCache(), *c.libraryID);
                // The library cover isn't there yet: it is requested, and this row goes out
                // without one. A later rebuild can pick it up.
                if (cover.isEmpty())
                    RowCover::request(*m_model->artworkCache(), m_model->tracks().value(*c.libraryID));
            }
            // Worked out once for both the meter and its text, so the two agree.
            const double strength = e->strength(c);
            const auto preview = DiscoverTexts::mediaAddress(c.song.previewURL);
            // Names from the services, each drawn on one line (the tip shows one reason a line).
            QStringList shownReasons;
            // Each reason is put on one line before the join below. A line break inside a name
            // would otherwise look like one more reason in the tip.
            for (const QString &reason : c.reasons)
                shownReasons.append(DiscoverTexts::shownName(reason));
            // The song's ID is the key by which the rows, the menu and the preview find a song.
            // With no reasons, `value(0)` gives an empty string where an index would be out of
            // range. The placeholder takes the album, or the title when the album is empty.
            rows.append({{u"key"_s, c.song.id},
                         {u"index"_s, index++},
                         {u"title"_s, DiscoverTexts::shownName(c.song.title)},
                         {u"artist"_s, DiscoverTexts::shownName(c.song.artist)},
                         {u"contextLine"_s, DiscoverTexts::contextLine(c)},
                         {u"reasonsHelp"_s, shownReasons.join(u'\n')},
                         {u"firstReason"_s, shownReasons.value(0)},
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
                         {u"placeholder"_s, DiscoverTexts::shownName(c.song.album.isEmpty() ? c.song.title : c.song.album)},
                         {u"previewUrl"_s, preview ? preview->toString() : QString()},
                         {u"pinned"_s, e->pinned().contains(c.song.id)}});
        }
    }
    // A card dragged over the others reaches the views as its single moves, however far it
    // goes, so the rows make way for it with an animation; any other change is applied as
    // the rows model chooses (a small one as it is, a new list at once).
    // A song's preview ends with its card: nothing would be left to stop it by.
    QSet<QString> listed;
    // `std::as_const` keeps the loop from detaching the shared list, which would copy it.
    for (const QVariantMap &row : std::as_const(rows))
        listed.insert(row.value(u"key"_s).toString());
    m_preview->stopUnlessListed(listed);
    if (m_draggingID.isEmpty())
        m_rows->setRows(rows);
    else
        m_rows->setRowsAsDifferences(rows);
    // Sent last, so whoever reacts to it finds the new rows in place.
    emit changed();
}
