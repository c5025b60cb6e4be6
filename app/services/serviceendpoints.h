#pragma once

#include <QUrl>

// Where each web service lives. The defaults are the real services. Another base is
// taken only on the loopback interface (the web stand-in of tests and the demo), so a
// real key is never sent anywhere but to its real service.
class ServiceEndpoints
{
public:
    // The environment variable that points the app at a web stand-in.
    static constexpr const char *standInVariable = "TAVORIN_WEB_BASE";

    ServiceEndpoints() = default;

    // Every service under one stand-in base: <base>/lastfm/, <base>/itunes/, … A base that
    // is not on the loopback interface is refused with a warning: the real services stay.
    [[nodiscard]] static ServiceEndpoints forStandIn(const QUrl &base);
    // The stand-in named by TAVORIN_WEB_BASE, or the real services when it is unset.
    [[nodiscard]] static ServiceEndpoints fromEnvironment();
    // Whether the address's host is 127.0.0.1 (any of 127/8), ::1 or localhost.
    [[nodiscard]] static bool isLoopback(const QUrl &url);

    [[nodiscard]] QUrl lastfm() const { return m_lastfm; }
    [[nodiscard]] QUrl itunes() const { return m_itunes; }
    [[nodiscard]] QUrl artwork() const { return m_artwork; }
    [[nodiscard]] QUrl catalog() const { return m_catalog; }
    [[nodiscard]] QUrl musicbrainz() const { return m_musicbrainz; }
    [[nodiscard]] QUrl llm() const { return m_llm; }
    // Whether these are a stand-in's addresses rather than the real services.
    [[nodiscard]] bool isStandIn() const { return m_standIn; }

private:
    QUrl m_lastfm{QStringLiteral("https://ws.audioscrobbler.com/2.0/")};
    QUrl m_itunes{QStringLiteral("https://itunes.apple.com/")};
    // Real cover images come from whatever https address the catalogue names.
    QUrl m_artwork{QStringLiteral("https://is1-ssl.mzstatic.com/")};
    QUrl m_catalog{QStringLiteral("https://api.music.apple.com/")};
    QUrl m_musicbrainz{QStringLiteral("https://musicbrainz.org/")};
    QUrl m_llm{QStringLiteral("https://api.anthropic.com/")};
    bool m_standIn = false;
};
