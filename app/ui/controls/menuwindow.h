#pragma once

#include <QPoint>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// A menu in a window of its own, so that it opens whole however small the window it
// belongs to: at the pointer or below a control, kept on the screen (flipped above the
// point when there is no room below) and never larger than the screen's free area less a
// margin (`widthLimit`, `heightLimit`: its content cuts long titles and scrolls there).
// While it is open it holds the pointer and the keys; a click outside it or Escape closes
// it, and so does its window (the transient parent) closing, hiding or going to the
// taskbar: a menu never stays on screen without the window it belongs to.
class MenuWindow : public QQuickWindow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int widthLimit READ widthLimit NOTIFY limitsChanged)
    Q_PROPERTY(int heightLimit READ heightLimit NOTIFY limitsChanged)

public:
    explicit MenuWindow(QWindow *parent = nullptr);

    // Where a menu of this size opens for a point: below and to the right of it where it
    // fits, above or to the left where it does not, always inside the visible area.
    [[nodiscard]] static QRect placed(const QPoint &at, const QSize &size, const QRect &visible);
    // The largest size a menu takes in that visible area: all of it less a margin around.
    [[nodiscard]] static QSize largest(const QRect &visible);
    static constexpr int screenMargin = 8;

    [[nodiscard]] int widthLimit() const { return m_limit.width(); }
    [[nodiscard]] int heightLimit() const { return m_limit.height(); }

    // Opens at the pointer.
    Q_INVOKABLE void openAtPointer();
    // Opens at a point of an item (below a button: its left edge and height).
    Q_INVOKABLE void openAt(QQuickItem *item, qreal x, qreal y);
    Q_INVOKABLE void dismiss();

signals:
    void opened();
    void closed();
    void limitsChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openAtGlobal(const QPoint &at);
    void setLimit(const QSize &limit);
    void followOwner(QWindow *owner);

    QSize m_limit;
    QMetaObject::Connection m_ownerShown;
    QMetaObject::Connection m_ownerState;
};
