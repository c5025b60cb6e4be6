/*
 * Connects the general key sheet to the Last.fm client found through the model's crowd fetcher.
 * The constructor hands over the fixed texts and steps, and service() wraps the client in
 * callbacks that KeySheet calls to read, check, store and remove the key. The callbacks hold a
 * QPointer to the client and nothing of the sheet, so work under way can end without it.
 */
#include "lastfmkeysheet.h"

#include "crowdfetcher.h"
#include "lastfm.h"
#include "lastfmlink.h"

using namespace Qt::StringLiterals;

namespace {

// Both parameters are taken by value, so they live in the coroutine's frame across the wait. A
// kind that is neither accepted nor rejected becomes unchecked, which the sheet stores with a
// warning.
QCoro::Task<KeySheet::Check> checkWithLastFm(QPointer<LastFm> lastfm, QString key)
{
    const LastFm::KeyCheck check = co_await lastfm->checkKey(std::move(key));
    using Kind = LastFm::KeyCheck::Kind;
    co_return KeySheet::Check::of(check.kind == Kind::accepted, check.kind == Kind::rejected, check.message);
}

// The client keeps the key it read last; it reads the keyring again at its next call.
QCoro::Task<> storeWithLastFm(QPointer<LastFm> lastfm, QString key)
{
    // When the write throws, forgetKey() is skipped and the error travels on to KeySheet. The
    // client may have gone during the wait, hence the test after it.
    co_await lastfm->saveKey(std::move(key));
    if (lastfm)
        lastfm->forgetKey();
}

QUrl lastFmPage(const QString &path) { return LastFmLink::homePage().resolved(QUrl(path)); }

} // namespace

// stepList() runs before the base class is built, which works because it and step() are static.
LastFmKeySheet::LastFmKeySheet(QObject *parent)
    : KeySheet({u"Last.fm"_s, u"Check that you copied the API key, not the shared secret."_s,
                u"Saved. Crowd data is ready to fetch."_s, u"Paste your Last.fm API key"_s, stepList()},
               parent)
{
}

QVariantList LastFmKeySheet::stepList()
{
    return {step(1, u"Sign in to Last.fm, or create a free account."_s, u"Open last.fm"_s, lastFmPage(u"/login"_s)),
            step(2,
                 u"Open the API account form. Enter an **Application name** (for example *Tavorin*) and a short "
                 "description; callback URL and homepage can stay empty. Click **Submit**."_s,
                 u"Open the API form"_s, lastFmPage(u"/api/account/create"_s)),
            step(3, u"Copy the **API key** it shows (32 letters and digits). You don't need the shared secret."_s),
            step(4, u"Paste it below and click **Save**. Tavorin checks it with Last.fm first."_s)};
}

std::optional<KeySheet::Service> LastFmKeySheet::service() const
{
    QPointer<LastFm> lastfm = model() ? model()->fetcher()->lastfm() : nullptr;
    if (!lastfm)
        return std::nullopt;
    return Service{QPointer<QObject>(lastfm.data()),
                   [lastfm] { return lastfm->storedKey(); },
                   [lastfm](QString key) { return checkWithLastFm(lastfm, std::move(key)); },
                   [lastfm](QString key) { return storeWithLastFm(lastfm, std::move(key)); },
                   [lastfm] {
                       lastfm->removeKey();
                       lastfm->forgetKey();
                   }};
}
