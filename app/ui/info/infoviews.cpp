/*
 * Turns requests to open an info view into signals, carrying the song and the control to show it
 * at. One shared object serves C++ and QML, so a request from either side reaches the same
 * listeners.
 */
#include "infoviews.h"

#include <QCursor>
#include <QQmlEngine>
#include <QQuickItem>

InfoViews::InfoViews(QObject *parent) : QObject(parent) {}

InfoViews &InfoViews::shared()
{
    // Created on first use and never deleted.
    static auto *instance = new InfoViews;
    return *instance;
}

InfoViews *InfoViews::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete an object that C++ code still reaches through
    // shared.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool InfoViews::has(const QString &view)
{
    return view == QLatin1String("songInfo") || view == QLatin1String("albumInfo");
}

QQuickItem *InfoViews::orMenuControl(QQuickItem *anchor) const
{
    // The QPointer turns null when the menu's control is destroyed, so the result may be null.
    return anchor ? anchor : m_menuControl.data();
}

void InfoViews::setMenuControl(QQuickItem *control)
{
    m_menuControl = control;
}

void InfoViews::openSongInfo(const QString &songID, QQuickItem *anchor)
{
    if (!songID.isEmpty())
        emit songInfoRequested(songID, orMenuControl(anchor));
}

void InfoViews::openAlbumInfo(const QString &songID, QQuickItem *anchor)
{
    if (!songID.isEmpty())
        emit albumInfoRequested(songID, orMenuControl(anchor));
}

bool InfoViews::open(const QString &view, const QString &songID, QQuickItem *anchor)
{
    if (view == QLatin1String("songInfo"))
        openSongInfo(songID, anchor);
    else if (view == QLatin1String("albumInfo"))
        openAlbumInfo(songID, anchor);
    else
        return false;
    // True says the name is known; with an empty song ID no signal was sent.
    return true;
}

QPointF InfoViews::pointerIn(QQuickItem *item)
{
    return item ? item->mapFromGlobal(QCursor::pos()) : QPointF();
}
