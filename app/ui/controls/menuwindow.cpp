#include "menuwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>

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
}

QRect MenuWindow::placed(const QPoint &at, const QSize &size, const QRect &visible)
{
    QRect frame(at, size);
    if (frame.bottom() > visible.bottom() && at.y() - size.height() >= visible.top())
        frame.moveBottom(at.y() - 1);
    if (frame.right() > visible.right() && at.x() - size.width() >= visible.left())
        frame.moveRight(at.x() - 1);
    frame.moveLeft(std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() - size.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() - size.height() + 1)));
    return frame;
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
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = transientParent() && transientParent()->screen() ? transientParent()->screen() : QGuiApplication::primaryScreen();
    const QSize size(std::max(1, width()), std::max(1, height()));
    setGeometry(placed(at, size, screen ? screen->availableGeometry() : QRect(at, size)));
    show();
    raise();
    requestActivate();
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
