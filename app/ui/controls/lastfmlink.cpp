/*
 * Gets Last.fm addresses from LastFm and opens them through DesktopOpener, with open() passing the
 * song's page on to openUrl().
 */
#include "lastfmlink.h"

#include "desktopopener.h"
#include "lastfm.h"

QUrl LastFmLink::homePage()
{
    return LastFm::homeURL();
}

QUrl LastFmLink::songUrl(const QString &artist, const QString &title)
{
    // A song without a page yields an empty URL, which openUrl() turns into the home page.
    return LastFm::songURL(artist, title).value_or(QUrl());
}

QString LastFmLink::help(bool hasSongPage)
{
    return hasSongPage ? QStringLiteral("Data from Last.fm: open this song on last.fm")
                       : QStringLiteral("Data from Last.fm: open last.fm");
}

void LastFmLink::open(const QString &artist, const QString &title)
{
    openUrl(songUrl(artist, title));
}

void LastFmLink::openUrl(const QUrl &url)
{
    DesktopOpener::open(url.isEmpty() ? homePage() : url);
}
