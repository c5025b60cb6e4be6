#pragma once

#include "menucommands.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// The application's windows by identifier: each opens once, and opening an open one
// brings it to the front. A window joins with one line in the table of scenes.cpp; its
// QML root is a Window with a `required property QtObject appModel` (the About window
// takes none). Sheets that the main window hosts are listed there too, so the menus
// offer only what exists.
class Scenes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The application's menu commands, whose shortcuts every window offers.
    Q_PROPERTY(MenuCommands *commands READ commands WRITE setCommands NOTIFY commandsChanged)

public:
    struct Scene
    {
        QString id;
        QString title;
        QString qml;          // the file under qrc:/Tavorin/Ui/
        QSize defaultSize;    // empty: the content decides
        bool hiddenTitleBar = true;
        bool takesModel = true;
        bool centredOnScreen = false;   // first opens centred on the screen, not on the main window
    };

    [[nodiscard]] static Scenes &shared();
    static Scenes *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static std::optional<Scene> scene(const QString &id);
    // Every window's identifier, the main window's first.
    [[nodiscard]] static QStringList ids();
    // The window with this identifier can be opened.
    Q_INVOKABLE [[nodiscard]] static bool has(const QString &id);
    // The main window hosts this sheet ("unavailable", "deleteOneStar", "welcome", …).
    Q_INVOKABLE [[nodiscard]] static bool hostsSheet(const QString &name);

    // The engine and model that new windows are made with (the app sets them once).
    // The windows made with the engine set before are deleted here, while it still
    // exists: set them up with none before the engine goes.
    void setUp(QQmlEngine *engine, QObject *appModel);
    // Remembers a window made elsewhere (the main window, made at launch).
    void adopt(const QString &id, QWindow *window);
    // Opens the window, or brings it to the front; false when no such window exists here.
    Q_INVOKABLE bool open(const QString &id);
    [[nodiscard]] QWindow *window(const QString &id) const;
    // Where a window of this size first opens: centred on the main window (on its screen
    // when there is none, or when asked), wholly on screen.
    [[nodiscard]] QRect firstFrame(const QSize &size, bool onScreen) const;

    [[nodiscard]] MenuCommands *commands() const { return m_commands; }
    void setCommands(MenuCommands *commands);

signals:
    void commandsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Scenes(QObject *parent = nullptr);

    QPointer<QQmlEngine> m_engine;
    QPointer<QObject> m_model;
    QHash<QString, QPointer<QWindow>> m_windows;
    // The windows made here (not adopted), which live until the engine is set aside.
    QList<QPointer<QWindow>> m_made;
    // Each window's frame as it was last seen on screen, for showing it again.
    QHash<QString, QRect> m_frames;
    QPointer<MenuCommands> m_commands;
};
