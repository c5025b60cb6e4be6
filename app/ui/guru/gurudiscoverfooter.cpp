// The footer: what it shows (a running save, a message, the engine at work, the counts),
// the Apple Music and Last.fm notices, and the Play, Play & Close and Clear actions.
#include "gurudiscoverview.h"
#include "gurudiscoverviewparts.h"

#include "applemusicaccess.h"
#include "appmodel.h"
#include "discovertexts.h"
#include "previewplayer.h"

using namespace Qt::StringLiterals;
using namespace GuruDiscoverViewParts;

namespace {

const QString appleMusicText =
    u"Playing or saving songs you don't own needs Apple Music. Preview them here, or choose My library to play your own songs."_s;

} // namespace

// ---- Footer.

QString GuruDiscoverView::footerMode() const
{
    // The order is the priority: a running save hides a message, and a message hides the engine at
    // work. With an empty list the last two modes are skipped, so a first search leaves the footer
    // at "none" and the results area does the telling.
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
        // "busy" mode means `m_busy` holds a text. The start time travels separately in `started`,
        // so the text goes without its countdown.
        status = AppStatus::make(AppStatus::Kind::guru, u"Guru Discover"_s, DiscoverTexts::withoutCountdown(*m_busy));
        status->started = m_busyStarted;
    } else if (mode == u"message") {
        // The wording decides the kind: "Couldn't save: …" is an error, "Removed 3 songs from your
        // library." a success. A new failure message must therefore begin with "Couldn"; the test
        // stops before the apostrophe, so either form of it matches.
        status = AppStatus::make(m_message->startsWith(u"Couldn"_s) ? AppStatus::Kind::error : AppStatus::Kind::success,
                                 *m_message, m_messageDetail);
    } else if (mode == u"working") {
        const std::optional<QString> &detail = engine()->status();
        status = AppStatus::make(AppStatus::Kind::guru, u"Guru Discover"_s,
                                 detail ? std::optional(DiscoverTexts::shownStatus(*detail)) : std::nullopt);
    }
    // "info" and "none" set no status and give an empty map.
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
    // A source can be listed with a count of 0, which earns no link.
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
    // Tested before the reserve, as both can hold at once and "No more picks" would send the user
    // to a search that has nothing left to give.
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
    // Unlike `canClear`, this doesn't ask whether the engine works: the songs already listed can
    // be played during a search.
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

// ---- Footer actions.

void GuruDiscoverView::startOver() { startDiscover(true); }

void GuruDiscoverView::clear()
{
    if (!canClear())
        return;
    // Stopped first, while the card that plays is still listed.
    m_preview->stop();
    engine()->reset();
}

void GuruDiscoverView::dismissMessage() { setMessage(std::nullopt); }

void GuruDiscoverView::request(const QString &action)
{
    // An action name that isn't known is ignored.
    if (const auto a = actionFromRaw(action))
        request(*a);
}

void GuruDiscoverView::request(Action action)
{
    GuruDiscover *e = engine();
    if (!e)
        return;
    // Saving asks first even when every song is in the library; playing asks only when a song lies
    // outside it. The action waits in `m_pendingAction`, which `confirmWarning` performs and
    // `cancelWarning` drops.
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
    // Playing ends here without a busy state; the request to close comes after the songs were
    // handed over.
    if (action != Action::save) {
        m_model->guruDiscoverPlay();
        if (action == Action::playAndClose)
            emit closeRequested();
        return;
    }
    // Set before `setBusy`, whose signal makes the footer read the start time; the other way round
    // it would show the time of the previous job.
    m_busyStarted = QDateTime::currentDateTimeUtc();
    setBusy(u"Saving the playlist…"_s);
    // The name is passed by value and the objects as guarded pointers, so the save can go on after
    // the window is gone.
    detachTask(saveBody(this, m_model, m_saveName));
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

void GuruDiscoverView::reportTrouble()
{
    // A run that failed over a list on show leaves the list as it was; without a word the
    // user would take the unchanged list for the answer. An empty list says it in the
    // results area instead.
    GuruDiscover *e = engine();
    if (!e || !e->trouble() || e->list().isEmpty() || m_busy)
        return;
    const QString status = DiscoverTexts::shownStatus(e->statusText());
    // Both branches begin with "Couldn", which `footerStatus` needs to show an error. A status
    // that already tells of a failure is kept; any other is replaced by the title and advice of
    // the trouble.
    setMessage(status.startsWith(u"Couldn"_s) ? status
                                              : QString(u"Couldn't search: "_s + GuruDiscover::troubleTitle(*e->trouble())
                                                        + u". "_s + GuruDiscover::troubleAdvice(*e->trouble())));
}

void GuruDiscoverView::setBusy(const std::optional<QString> &busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void GuruDiscoverView::setMessage(const std::optional<QString> &message, const std::optional<QString> &detail)
{
    if (message == m_message && detail == m_messageDetail)
        return;
    m_message = message;
    // A detail never outlives its message: clearing the message drops it too.
    m_messageDetail = message ? detail : std::nullopt;
    // Shares the signal of `setBusy`, since the footer's mode depends on both values.
    emit busyChanged();
}
