/*
 * Shows a popup window at a point on screen and closes it again. Each way of opening ends in
 * openAtGlobal(), which finds the screen, updates the size limits, places the window, shows it and
 * then grabs pointer and keyboard. Each way of closing is a plain hide(); the visibility handler
 * set up in the constructor then releases the grabs and emits closed().
 */
#include "menuwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <limits>

MenuWindow::MenuWindow(QWindow *parent) : QQuickWindow(parent)
{
    setFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    connect(this, &QWindow::visibleChanged, this, [this](bool shown) {
        if (shown)
            return;
        setMouseGrabEnabled(false);
        setKeyboardGrabEnabled(false);
        emit closed();
    });
    connect(this, &QWindow::transientParentChanged, this, &MenuWindow::followOwner);
    followOwner(transientParent());
    // Until it first opens, the screen it would open on.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    m_limit = largest(shown ? shown->availableGeometry() : QRect());
}

QSize MenuWindow::largest(const QRect &visible)
{
    // Without a known screen area the menu is unbounded.
    if (visible.isEmpty())
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    // A 1920 by 1080 area leaves 1904 by 1064; the floor of 1 keeps the clamp in openAtGlobal()
    // valid on a tiny one.
    return {std::max(1, visible.width() - 2 * screenMargin), std::max(1, visible.height() - 2 * screenMargin)};
}

void MenuWindow::setLimit(const QSize &limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    emit limitsChanged();
}

QRect MenuWindow::placed(const QPoint &at, const QSize &size, const QRect &visible)
{
    QRect frame(at, size);
    // Flips only if the whole menu fits above. With the area ending at 999, a point at 900 and a
    // height of 200, the bottom would be 1099, so it moves to 899 and the top to 700.
    if (frame.bottom() > visible.bottom() && at.y() - size.height() >= visible.top())
        frame.moveBottom(at.y() - 1);
    if (frame.right() > visible.right() && at.x() - size.width() >= visible.left())
        frame.moveRight(at.x() - 1);
    // QRect's right edge is left plus width minus 1, hence the + 1. The inner max keeps the upper
    // bound from falling below the lower one: a menu wider than the area sticks to its left edge.
    frame.moveLeft(std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() - size.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() - size.height() + 1)));
    return frame;
}

void MenuWindow::followOwner(QWindow *owner)
{
    // The previous owner must no longer be able to close this menu.
    disconnect(m_ownerShown);
    disconnect(m_ownerState);
    if (!owner)
        return;
    m_ownerShown = connect(owner, &QWindow::visibleChanged, this, [this](bool shown) {
        if (!shown)
            hide();
    });
    // Minimizing need not change the visible flag, so the window state is watched as well.
    m_ownerState = connect(owner, &QWindow::visibilityChanged, this, [this](QWindow::Visibility state) {
        if (state == QWindow::Hidden || state == QWindow::Minimized)
            hide();
    });
}

void MenuWindow::openAtPointer() { openAtGlobal(QCursor::pos()); }

void MenuWindow::openAt(QQuickItem *item, qreal x, qreal y)
{
    if (!item || !item->window()) {
        openAtPointer();
        return;
    }
    const QPointF scene = item->mapToScene(QPointF(x, y));
    openAtGlobal(item->window()->mapToGlobal(scene.toPoint()));
}

void MenuWindow::openAtGlobal(const QPoint &at)
{
    // A point that lies on no screen falls back to the owner's screen, then to the primary one.
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = transientParent() && transientParent()->screen() ? transientParent()->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    // The content follows the limits (a long title cut, a long list scrolled) before the
    // menu takes its size; a size asked for past them is held to them all the same.
    setLimit(largest(visible));
    const QSize size(std::clamp(width(), 1, m_limit.width()), std::clamp(height(), 1, m_limit.height()));
    const QRect inside = visible.isEmpty() ? QRect(at, size) : visible.adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);
    setGeometry(placed(at, size, inside));
    show();
    raise();
    requestActivate();
    // The grabs come after show() because they need the native window to exist.
    setKeyboardGrabEnabled(true);
    setMouseGrabEnabled(true);
    emit opened();
}

void MenuWindow::dismiss() { hide(); }

void MenuWindow::mousePressEvent(QMouseEvent *event)
{
    // With the pointer held, a press anywhere else arrives here, outside the window.
    if (!QRect(QPoint(0, 0), size()).contains(event->position().toPoint())) {
        event->accept();
        hide();
        return;
    }
    QQuickWindow::mousePressEvent(event);
}

void MenuWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}
