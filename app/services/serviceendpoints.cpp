#include "serviceendpoints.h"

#include <QHostAddress>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcEndpoints, "com.velstrad.Tavorin.services")

QUrl under(QUrl base, const QString &folder)
{
    QString path = base.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    base.setPath(path + folder + u'/');
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}
} // namespace

bool ServiceEndpoints::isLoopback(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses only literal addresses and looks up no names, so a host name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ServiceEndpoints ServiceEndpoints::forStandIn(const QUrl &base)
{
    ServiceEndpoints endpoints;
    if (!isLoopback(base)) {
        // The address itself is not logged: it may be anything a person pasted.
        qCWarning(lcEndpoints) << "The web stand-in address is not on this computer; using the real services.";
        return endpoints;
    }
    endpoints.m_lastfm = under(base, QStringLiteral("lastfm"));
    endpoints.m_itunes = under(base, QStringLiteral("itunes"));
    endpoints.m_artwork = under(base, QStringLiteral("artwork"));
    endpoints.m_catalog = under(base, QStringLiteral("catalog"));
    endpoints.m_musicbrainz = under(base, QStringLiteral("musicbrainz"));
    endpoints.m_llm = under(base, QStringLiteral("llm"));
    endpoints.m_standIn = true;
    return endpoints;
}

ServiceEndpoints ServiceEndpoints::fromEnvironment()
{
    const QByteArray base = qgetenv(standInVariable);
    if (base.isEmpty())
        return {};
    return forStandIn(QUrl(QString::fromUtf8(base)));
}
