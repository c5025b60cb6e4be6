#pragma once

#include "weblibrary.h"
#include "webmodule.h"

// The iTunes Search service (/search?term=…&entity=song|album&country=…&limit=…): songs and
// albums of the library, found when every word of the term is in the artist and the title
// (or album), with Apple genres, years, store links and artwork addresses on this stand-in.
class ItunesModule : public WebModule
{
    Q_OBJECT
public:
    enum class Failure {
        forbidden, // status 403, empty body
        tooManyRequests, // status 429, empty body
        notJson, // an HTML page
        emptyObject, // {}
    };
    Q_ENUM(Failure)

    explicit ItunesModule(const WebLibrary &library, QObject *parent = nullptr);

    void setFailure(Failure failure, int times = 1);
    // The Apple genre the stand-in gives the song (derived from its library genre).
    [[nodiscard]] static QString appleGenre(const WebSong &song);

protected:
    WebAnswer answer(const WebRequest &request) override;

private:
    QList<WebSong> m_songs;
};
