#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Darkens the main window while a tool window (Settings, Look Up Vibes, Test Vibe Lookup,
// Fetch Crowd Rating & Tags, Find Original Years) is the active window, so the eye goes
// there. One per process; it follows the application's focus window.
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

public:
    explicit FocusDim(QObject *parent = nullptr);

    [[nodiscard]] bool dimmed() const { return m_dimmed; }
    [[nodiscard]] QWindow *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWindow *window);
    [[nodiscard]] int level() const;
    void setLevel(int level);
    [[nodiscard]] double opacity() const { return opacityFor(level()); }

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

private:
    bool m_dimmed = false;
    QPointer<QWindow> m_mainWindow;
};
