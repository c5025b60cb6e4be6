#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Darkens the main window while a tool window (Settings, Look Up Vibes, Test Vibe Lookup,
// Fetch Crowd Rating & Tags, Find Original Years) is the active window, so the eye goes
// there. One per process; it follows the application's focus window.
//
// A click on the darkened window only brings it to the front: the window's own events
// are filtered, so neither a control under the layer nor a popup of the window takes it.
// A window manager hands the window the focus before it passes on the click that asked
// for it, which would lift the layer just before the click arrives: a click within
// `clickGraceMs` of the layer lifting that way is taken as that click and goes no
// further either.
class FocusDim : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY dimmedChanged)
    Q_PROPERTY(QWindow *mainWindow READ mainWindow WRITE setMainWindow NOTIFY mainWindowChanged)
    // The darkness setting "focusDimLevel": 0 off, 1 low, 2 medium (default), 3 high.
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY levelChanged)
    // The layer takes clicks: dimmed at a level that draws it.
    Q_PROPERTY(bool holdsClicks READ holdsClicks NOTIFY holdsClicksChanged)

public:
    static constexpr int clickGraceMs = 400;

    explicit FocusDim(QObject *parent = nullptr);

    [[nodiscard]] bool dimmed() const { return m_dimmed; }
    [[nodiscard]] QWindow *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWindow *window);
    [[nodiscard]] int level() const;
    void setLevel(int level);
    [[nodiscard]] double opacity() const { return opacityFor(level()); }
    [[nodiscard]] bool holdsClicks() const { return m_dimmed && opacity() > 0; }

    // Whether a window with this identifier (its object name) and title is a tool window.
    [[nodiscard]] static bool isToolWindow(const QString &identifier, const QString &title);
    // The layer's opacity for a level; 0 draws no layer.
    [[nodiscard]] static double opacityFor(int level);

    // Recomputes `dimmed` from the active window.
    Q_INVOKABLE void update();
    // The click on the layer: the main window comes to the front.
    Q_INVOKABLE void raiseMainWindow();

signals:
    void dimmedChanged();
    void mainWindowChanged();
    void levelChanged();
    void holdsClicksChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDimmed(bool dimmed);
    // The layer is up, or it lifted a moment ago because the main window was clicked.
    [[nodiscard]] bool swallowsClicks() const;

    bool m_dimmed = false;
    QPointer<QWindow> m_mainWindow;
    // Since the layer lifted because the main window became active; invalid otherwise.
    QElapsedTimer m_liftedByActivation;
    // Since a click on the layer raised the main window; invalid otherwise.
    QElapsedTimer m_raisedByLayer;
    // The press was taken, so its release and double click are taken too.
    bool m_swallowing = false;
    // The window that had the focus before the latest change.
    QPointer<QWindow> m_focus;
};
