#include "aboutinfo.h"

#include "helptext.h"

#include <QQmlEngine>
#include <QUrlQuery>

#include <iterator>

namespace {

struct Credit
{
    const char *name;
    const char *detail;
    const char *link;
};

constexpr Credit creditRows[] = {
    {"Last.fm", "Crowd ratings, tags and similar songs", "https://www.last.fm/"},
    {"MusicBrainz", "Original release years", "https://musicbrainz.org/"},
    {"Apple Music", "Catalogue, artwork and previews", "https://music.apple.com/"},
    {"Claude by Anthropic", "Vibe suggestions, with your own key", "https://www.anthropic.com/"},
    {"Qt", "The toolkit the app is built with", "https://www.qt.io/"},
};

} // namespace

AboutInfo *AboutInfo::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new AboutInfo;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString AboutInfo::tagline()
{
    return QStringLiteral("The right music for the moment: a control layer for Apple Music.");
}

QString AboutInfo::version()
{
#ifdef TAVORIN_VERSION
    const QString built = QStringLiteral(TAVORIN_VERSION);
#else
    const QString built;
#endif
    return built.isEmpty() ? QStringLiteral("1.0") : built;
}

QString AboutInfo::versionLine()
{
    return QStringLiteral("Version ") + version() + QStringLiteral("  \u00B7  Developed by ") + maker();
}

QVariantList AboutInfo::credits()
{
    QVariantList rows;
    for (const Credit &credit : creditRows)
        rows << QVariantMap{{QStringLiteral("name"), QString::fromUtf8(credit.name)},
                            {QStringLiteral("detail"), QString::fromUtf8(credit.detail)},
                            {QStringLiteral("link"), QString::fromUtf8(credit.link)}};
    return rows;
}

QUrl AboutInfo::feedbackUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(feedbackAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), name());
    url.setQuery(query);
    return url;
}

void AboutInfo::writeFeedback()
{
    HelpText::openOwn(feedbackUrl());
}

bool AboutInfo::openCredit(int index)
{
    if (index < 0 || index >= int(std::size(creditRows)))
        return false;
    return HelpText::openLink(QString::fromUtf8(creditRows[index].link));
}
