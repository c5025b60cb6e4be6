#include "lastfmlink.h"

#include <QDesktopServices>

namespace {

QString encodePart(const QString &text)
{
    // Spaces survive the encoding and become "+" afterwards.
    QString encoded = QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral(" ")));
    return encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
}

} // namespace

QUrl LastFmLink::homePage()
{
    return QUrl(QStringLiteral("https://www.last.fm"));
}

QUrl LastFmLink::songUrl(const QString &artist, const QString &title)
{
    if (artist.isEmpty() || title.isEmpty())
        return {};
    const QUrl url(QStringLiteral("https://www.last.fm/music/") + encodePart(artist) + QStringLiteral("/_/")
                       + encodePart(title),
                   QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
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
    QDesktopServices::openUrl(url.isEmpty() ? homePage() : url);
}
