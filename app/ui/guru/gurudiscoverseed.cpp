// The seed and the controls around it: the top bar, the seed line and its artwork, the
// familiarity, popularity, stars, era and length choices, and Discover / Search Further.
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "discovertexts.h"
#include "rowcover.h"

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

// ---- Seed.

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
