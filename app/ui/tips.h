#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The one help tooltip of the window: controls report hovering with their help text, and
// a single HelpTipView shows it after a short rest, so hundreds of pills need no popup
// each. A control inside a menu names the menu as `beside`: its tip stands beside the menu
// rather than under the control, over the menu's other items.
class Tips : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *target READ target NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QQuickItem *beside READ beside NOTIFY changed)

public:
    explicit Tips(QObject *parent = nullptr);

    [[nodiscard]] QQuickItem *target() const { return m_target; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool shown() const { return m_shown && m_target; }
    [[nodiscard]] QQuickItem *beside() const { return m_target ? m_beside.data() : nullptr; }

    // The pointer entered (on) or left (off) an item with this help text; the tip keeps
    // clear of `beside`, when given.
    Q_INVOKABLE void hover(QQuickItem *item, const QString &text, bool on, QQuickItem *beside = nullptr);
    // A click or key press hides the tip at once.
    Q_INVOKABLE void hide();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clear();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_beside;
    // The control whose tip a click or key hid, while the pointer is still on it.
    QPointer<QQuickItem> m_dismissed;
    QString m_text;
    bool m_shown = false;
    QTimer m_delay;
};
