#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

// The one way to open a song's info or its album's info from anywhere: a menu item, a
// row or a button asks here, and the info host of the window that holds the asking
// control (or, without one, the main window) shows the view there. The song view is a
// popover at the control; the album view is a sheet over that window.
class InfoViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    [[nodiscard]] static InfoViews &shared();
    static InfoViews *create(QQmlEngine *, QJSEngine *);

    // The view can be opened here: "songInfo" or "albumInfo".
    Q_INVOKABLE [[nodiscard]] static bool has(const QString &view);

    // Opens the view for the song; the anchor is the control that asked (may be null).
    Q_INVOKABLE void openSongInfo(const QString &songID, QQuickItem *anchor = nullptr);
    Q_INVOKABLE void openAlbumInfo(const QString &songID, QQuickItem *anchor = nullptr);
    // By the view's name ("songInfo" or "albumInfo"); false for any other name.
    Q_INVOKABLE bool open(const QString &view, const QString &songID, QQuickItem *anchor = nullptr);

    // Where the pointer is, in the item's coordinates: where a view opened from a menu
    // without a control goes.
    Q_INVOKABLE [[nodiscard]] static QPointF pointerIn(QQuickItem *item);

    // A menu item is being chosen in a menu opened at this control (null once it is done):
    // a view the choice opens without a control of its own goes beside this one.
    Q_INVOKABLE void setMenuControl(QQuickItem *control);

signals:
    void songInfoRequested(const QString &songID, QQuickItem *anchor);
    void albumInfoRequested(const QString &songID, QQuickItem *anchor);

private:
    explicit InfoViews(QObject *parent = nullptr);
    [[nodiscard]] QQuickItem *orMenuControl(QQuickItem *anchor) const;

    QPointer<QQuickItem> m_menuControl;
};
