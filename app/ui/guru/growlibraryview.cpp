/*
 * Derives the grow card from the track count, the dismissed flag and Apple Music access. `count`
 * feeds `kind`, and the texts and the offer follow from `kind`, so the class keeps no state of its
 * own and works out each property when it is read. Changes in the model, the Discover engine and
 * Apple Music access all go to `scheduleRefresh`. Until a model is attached, `kind` is "none" and
 * the actions that need one do nothing.
 */
#include "growlibraryview.h"

#include "applemusicaccess.h"
#include "applemusicoffer.h"
#include "appmodel.h"
#include "gurudiscover.h"
#include "gurudiscoverview.h"
#include "plural.h"

using namespace Qt::StringLiterals;

GrowLibraryView::GrowLibraryView(QObject *parent) : AppModelView(parent)
{
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canPlayCatalogChanged, this, &GrowLibraryView::scheduleRefresh);
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canBecomeSubscriberChanged, this,
            &GrowLibraryView::scheduleRefresh);
}

std::optional<int> GrowLibraryView::count() const
{
    if (!m_model)
        return std::nullopt;
    // Zero tracks alone can't tell an empty library from one still loading or failed, so both
    // states go along with the size.
    return GuruDiscover::smallLibraryCount(m_model->isLoading(), m_model->loadError().has_value(), m_model->tracks().size());
}

QString GrowLibraryView::kind() const
{
    const auto songs = count();
    if (!songs)
        return u"none"_s;
    if (*songs == 0)
        return u"empty"_s;
    // Asked only after the empty case: "Not now" hides the small card, while an empty library
    // still gets its help.
    return GuruDiscover::growLibraryDismissed() ? u"none"_s : u"small"_s;
}

QString GrowLibraryView::title() const
{
    const QString k = kind();
    if (k == u"empty")
        return u"Your Music library is empty"_s;
    if (k == u"small")
        return u"Your library has "_s + Plural::count(*count(), u"song"_s);
    return {};
}

QString GrowLibraryView::message() const
{
    const QString k = kind();
    if (k == u"empty")
        return u"Tavorin plays songs from your Music library. Add some in Music (buy them, import CDs or files, or add songs from Apple Music), then choose **Library › Rescan Library**."_s;
    if (k != u"small")
        return {};
    // Only a known "no" matches; while access is unknown, the text about previews shows.
    if (AppleMusicAccess::shared().canPlayCatalog() == false)
        return u"Tavorin gets better with more to choose from. **Guru Discover** finds songs like the ones you love; with **Apple Music** you can play them and add the ones you like to your library."_s;
    return u"Tavorin gets better with more to choose from. **Guru Discover** finds songs like the ones you love: preview them, then **⋯ › Add to Library** keeps the ones you like, ready to rate and tag."_s;
}

bool GrowLibraryView::showsTryAppleMusic() const
{
    return kind() != u"none" && AppleMusicAccess::shared().canPlayCatalog() == false
           && AppleMusicAccess::shared().canBecomeSubscriber();
}

bool GrowLibraryView::canGrow() const
{
    return m_model && GuruDiscover::growSeed(m_model->selectedTrack(), m_model->nowPlaying(), m_model->tracks()).has_value();
}

QString GrowLibraryView::growWithGuru()
{
    if (!m_model)
        return {};
    // Without a seed the window still opens, with its seeds as they were.
    if (const auto seed = GuruDiscover::growSeed(m_model->selectedTrack(), m_model->nowPlaying(), m_model->tracks()))
        m_model->discover()->growWithGuru(*seed);
    return u"guruDiscover"_s;
}

void GrowLibraryView::openMusic()
{
    if (m_model)
        GuruDiscoverView::showMusic(*m_model);
}

void GrowLibraryView::rescan()
{
    if (m_model)
        m_model->rescanNow();
}

void GrowLibraryView::tryAppleMusic()
{
    const auto place = kind() == u"empty" ? AppleMusicOffer::Place::emptyLibrary : AppleMusicOffer::Place::smallLibrary;
    GuruDiscoverView::openURL(AppleMusicOffer::webPage(place));
}

void GrowLibraryView::notNow()
{
    if (m_model)
        m_model->discover()->setGrowLibraryDismissed(true);
    emit changed();
}

void GrowLibraryView::attach(AppModel &model)
{
    // The list needs signals of one type; one with other parameters needs its own `connect`.
    for (auto signal : {&AppModel::tracksChanged, &AppModel::isLoadingChanged, &AppModel::loadErrorChanged,
                        &AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged})
        connect(&model, signal, this, &GrowLibraryView::scheduleRefresh);
    connect(model.discover(), &GuruDiscover::growLibraryDismissedChanged, this, &GrowLibraryView::scheduleRefresh);
}
