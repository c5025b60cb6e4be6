// The seed and the controls around it: the top bar, the seed line and its artwork, the
// familiarity, popularity, stars, era and length choices, and Discover / Search Further.
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "discovertexts.h"
#include "transport.h"

#include <QPointer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

namespace {
// The seed tile is at most a few hundred points; the backdrop blurs what it gets.
constexpr int seedImageSide = 512;
} // namespace

// ---- Seed.

void GuruDiscoverView::seedArtworkMayHaveChanged()
{
    GuruDiscover *e = engine();
    // Nothing is loaded while the window is closed. appeared() sets m_shown before calling here,
    // so each opening passes this test.
    if (!e || !m_shown)
        return;
    // Only the first seed counts, so adding a second one leaves the key equal and the loaded image
    // in place. The track ID is empty as well when that seed has no library song.
    const std::optional<QString> trackID = e->seeds().isEmpty() ? std::nullopt : e->seeds().first().trackID;
    const auto key = std::pair(e->seedArtworkURL(), trackID);
    if (m_seedImageFor == key)
        return;
    // Stored before the load starts, so a second signal for the same seed does not start a second
    // load. A load that ends without an image is therefore not tried again until the key changes
    // or disappeared() clears it.
    m_seedImageFor = key;
    // The number makes earlier loads stale: with run 3 still waiting, this starts run 4, and run 3
    // finds 3 != 4 when it resumes and stops.
    detachTask(loadSeedImage(++m_seedImageRun));
}

QCoro::Task<> GuruDiscoverView::loadSeedImage(quint64 run)
{
    // The view may be destroyed while this coroutine waits. The guarded pointer then turns null,
    // and current() tests it before it reads the run number.
    const QPointer<GuruDiscoverView> self(this);
    // Kept in the coroutine's frame, so of a type with linkage (a lambda's has none).
    const std::function<bool()> current = [&self, run] { return self && self->m_seedImageRun == run; };
    GuruDiscover *e = engine();
    if (!e)
        co_return;
    if (const auto &url = e->seedArtworkURL()) {
        const std::optional<QByteArray> data = co_await ArtworkCache::download(*url);
        // Must come before any member is touched, since both the view and the seed may have
        // changed during the download.
        if (!current())
            co_return;
        // A failed download and data that gives no image are treated alike: both fall through to
        // the song's artwork below.
        if (const auto image = data ? DiscoverArtwork::imageAddress(*data, seedImageSide) : std::nullopt) {
            setSeedImage(*image);
            co_return;
        }
        // Fetched again because the pointer taken before the wait may no longer hold. It can be
        // null now, which the next test on e allows for.
        e = engine();
    }
    // The library song of the first seed, or the playing song when that is the seed.
    std::optional<Track> song;
    if (e && !e->seeds().isEmpty() && e->seeds().first().trackID) {
        const QString id = *e->seeds().first().trackID;
        // The library is asked first. The playing song is the fallback for a seed whose ID is not
        // among the library's tracks, and it counts only when the IDs match.
        if (const auto found = m_model->tracks().constFind(id); found != m_model->tracks().cend())
            song = *found;
        else if (const auto &playing = m_model->nowPlaying(); playing && playing->id == id)
            song = *playing;
    }
    // Without a song the image is cleared, or the picture of the previous seed would stay beside
    // the new one.
    if (!song) {
        setSeedImage({});
        co_return;
    }
    std::optional<QByteArray> data;
    try {
        data = co_await Transport::artwork(*song);
    } catch (const std::exception &) {
        data.reset(); // no artwork from the player
    }
    // Reached after a failure too, so an outdated run cannot clear the image that a newer run has
    // set.
    if (!current())
        co_return;
    // Either step may come up empty, no data or data that gives no image, and both end in an empty
    // address.
    setSeedImage(data ? DiscoverArtwork::imageAddress(*data, seedImageSide).value_or(QUrl()) : QUrl());
}

void GuruDiscoverView::setSeedImage(const QUrl &image)
{
    if (image == m_seedImage)
        return;
    m_seedImage = image;
    emit seedImageChanged();
}

// ---- Top bar and seed line.

bool GuruDiscoverView::hasSeeds() const { return engine() && !engine()->seeds().isEmpty(); }

QString GuruDiscoverView::headline() const { return DiscoverTexts::headline(engine() ? engine()->seeds() : QList<GuruDiscover::Seed>()); }

QString GuruDiscoverView::seedTitle() const
{
    return hasSeeds() ? DiscoverTexts::shownName(engine()->seeds().first().title) : u"Guru"_s;
}

QString GuruDiscoverView::seedLine() const { return DiscoverTexts::seedLine(engine() ? engine()->seeds() : QList<GuruDiscover::Seed>()); }

QString GuruDiscoverView::familiarityText() const
{
    return hasSeeds() ? DiscoverTexts::familiarityDescription(engine()->options().familiarity) : QString();
}

bool GuruDiscoverView::showsPlayingButton() const
{
    // engine() is null whenever m_model is, so this test also covers the use of m_model below.
    if (!engine())
        return false;
    const auto &playing = m_model->nowPlaying();
    return DiscoverTexts::showsPlayingButton(playing ? std::optional(playing->id) : std::nullopt, engine()->seeds());
}

QString GuruDiscoverView::playingHelp() const
{
    // No engine test comes first here, so m_model is tested itself. The conditional yields a
    // temporary, which the const reference keeps alive to the end of the function.
    const auto &playing = m_model ? m_model->nowPlaying() : std::nullopt;
    return playing ? u"Make the playing song ("_s + playing->title + u") the seed and search"_s : QString();
}

bool GuruDiscoverView::isWorking() const { return engine() && engine()->isWorking(); }

// ---- Controls.

QString GuruDiscoverView::familiarity() const { return engine() ? toRaw(engine()->options().familiarity) : u"mix"_s; }

void GuruDiscoverView::setFamiliarity(const QString &raw)
{
    // Text that names no known value gives nothing, and the engine's options then stay as they
    // are.
    const auto value = familiarityFromRaw(raw);
    if (!engine() || !value)
        return;
    // The options are replaced as a whole: copy, change one field, hand back. No ranking is asked
    // for here, because attach() ranks the list again when the engine reports optionsChanged.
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
    // The stars choice is hidden for one familiarity only, fresh, and when there is no engine.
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

// Mirrors setMinStars(): no minimum reads as 0, 4 reads as 4, and a negative value is shown as 0.
int GuruDiscoverView::minStars() const { return engine() ? std::max(0, engine()->options().minStars.value_or(0)) : 0; }

int GuruDiscoverView::eraYears() const { return engine() ? std::max(0, engine()->options().eraYears.value_or(0)) : 0; }

int GuruDiscoverView::length() const { return engine() ? engine()->options().length : 0; }

bool GuruDiscoverView::searchFurtherRole() const
{
    // One button has two roles. It looks further only while a list is shown whose pool belongs to
    // the current seeds; once the seeds differ it goes back to a plain search.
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
    // nothingFurther() disables the button in both of its roles, not just as Search Further.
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
    // An empty reserve gets its own text only when a list is shown, as its advice to use Search
    // Further makes no sense before a first search.
    if (e && e->reserve().isEmpty() && !e->list().isEmpty())
        return u"No more picks among the songs found: Search Further looks wider"_s;
    return u"Keep pinned songs; replace the rest with songs not shown yet (no new lookups)"_s;
}

QString GuruDiscoverView::autoHelp() const
{
    return autoDiscover() ? u"Auto-discover is on: Guru searches as soon as a new song is sent. Click to turn off."_s
                          : u"Auto-discover is off: a new song waits for Discover. Click to search as soon as a new song is sent."_s;
}

// ---- Controls.

void GuruDiscoverView::discover()
{
    GuruDiscover *e = engine();
    // The conditions are tested again here, so a call made without seeds or during a search does
    // nothing.
    if (!e || !canDiscover())
        return;
    if (searchFurtherRole())
        detachTask(e->discoverFurther());
    else
        detachTask(discoverOrLookFurther(e));
}

QCoro::Task<> GuruDiscoverView::discoverOrLookFurther(QPointer<GuruDiscover> e)
{
    // The songs found for these seeds ranked to nothing last time: ranked again (the
    // settings may have changed) and, when still nothing fits, the press looks further
    // out rather than showing the same nothing again.
    const bool foundNothingBefore = e->foundNothing() && !e->pool().isEmpty() && !e->poolIsForOtherSeeds();
    // What the earlier run found was read before this wait, because afterwards foundNothing() can
    // no longer tell the two runs apart.
    co_await e->discover(false);
    // The engine may be gone or busy again after the wait, so everything is asked anew. A first
    // search that finds nothing stops here, since foundNothingBefore is false; the second press
    // with the same empty result goes on to look further.
    if (foundNothingBefore && e && e->list().isEmpty() && !e->isWorking() && !e->pool().isEmpty()
        && !e->poolIsForOtherSeeds())
        co_await e->discoverFurther();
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
    // The playing song replaces all seeds. This has to come before the search, which is given no
    // seeds of its own.
    e->setSeeds({*m_model->nowPlaying()});
    startDiscover(true);
}

void GuruDiscoverView::setMinStars(int stars)
{
    if (!engine())
        return;
    DiscoverOptions options = engine()->options();
    // Zero and negative numbers both mean no minimum and are stored as an absent value, which
    // minStars() turns back into 0.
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
    // Read before the window fit is switched off, since that may change the effective length.
    // Example: the set length is 20 and the window shows 14. Choosing 20 finds 14 != 20 and ranks
    // again; had 20 been shown, the list would stay untouched.
    const int shown = e->effectiveLength();
    e->setFillWindow(false);
    if (e->options().length == length) {
        // The length already set keeps the list as it is (a reshuffle or a drag stays);
        // a list fitted to the window at another length is ranked again to this one.
        if (shown != length && !e->list().isEmpty())
            e->rank(0);
        return;
    }
    // A different length needs no ranking here, as the optionsChanged handler in attach() does it.
    DiscoverOptions options = e->options();
    options.length = length;
    e->setOptions(options);
}

void GuruDiscoverView::chooseFill()
{
    GuruDiscover *e = engine();
    if (!e)
        return;
    // The fit mode is switched on first, then the list is fitted at once with the current count,
    // without going through scheduleFit().
    e->setFillWindow(true);
    e->fitToWindow(fitCount());
}
