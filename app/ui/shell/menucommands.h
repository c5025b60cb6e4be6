#pragma once

#include "appmodelview.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QWindow;

// The application's menus behind the header's menu button (Song, Library, View, Window,
// Help and the application's own items) with their shortcuts: each item as a map of id,
// title, shortcut (the key sequence the menu shows, "" for none), keys (every sequence that
// runs it, the shown one first), enabled, checkable and checked, or a separator or section
// header. The keys are ones the desktops leave to applications by default (GNOME, KDE
// Plasma, Xfce, Cinnamon, MATE, openbox) and text fields do not use. Enabled states follow the model live. Items whose window
// or sheet does not exist in this build are shown disabled.
class MenuCommands : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    Q_PROPERTY(bool fixSoundRunning READ fixSoundRunning NOTIFY menusChanged)
    Q_PROPERTY(bool backUpRunning READ backUpRunning NOTIFY menusChanged)

public:
    explicit MenuCommands(QObject *parent = nullptr);

    [[nodiscard]] QVariantList menus() const { return m_menus; }
    // One item by id (an empty map when there is none).
    Q_INVOKABLE [[nodiscard]] QVariantMap item(const QString &id) const;
    // Runs an enabled item; false when it is unknown or disabled.
    Q_INVOKABLE bool trigger(const QString &id);
    // Ctrl+W: closes the window in front with what is open in it, unless it is `keep` (the
    // main window, which Ctrl+W leaves open). Each popup of the window that Escape closes is
    // closed first as Escape closes it, so a sheet that asks for a decision is cancelled and
    // nothing it asks for is done; the window closes once they are gone. A menu in a window
    // of its own belongs to the window it was opened from. False when nothing is closed.
    Q_INVOKABLE bool closeWindowInFront(QWindow *keep);
    [[nodiscard]] bool fixSoundRunning() const { return m_fixSoundRunning; }
    [[nodiscard]] bool backUpRunning() const { return m_backUpRunning; }

    // "Rate ★★★  Good".
    [[nodiscard]] static QString rateTitle(int stars);

signals:
    void menusChanged();
    // Asks the window to quit (the platform's Quit command).
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void restart();
    void seedGuru();
    void fixSound();
    void backUp();
    void showBackups();

    QVariantList m_menus;
    bool m_fixSoundRunning = false;
    bool m_backUpRunning = false;
};
