#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Keeps a window's frame across launches under "windowFrame.<name>" in the text form
// "{{x, y}, {width, height}}" (the window system's coordinates), saving it after every
// move and resize, when the window closes and when the application quits. The frame kept
// is the window's normal one: while it is maximised, the frame it had before, with
// "windowMaximized.<name>" telling that it opens maximised (and goes back to that frame). The saver
// named "main" also makes its window the main window, gives it its minimum size and
// widens it when needed. Besides, the title-bar double click: fill the visible screen
// (and back), zoom, minimise or nothing, by the "AppleActionOnDoubleClick" setting.
class WindowFrameSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // False for a window whose height follows its content: only its place and width come back.
    Q_PROPERTY(bool restoresHeight READ restoresHeight WRITE setRestoresHeight NOTIFY restoresHeightChanged)

public:
    enum class DoubleClick { fill, minimize, maximize, none };
    struct FillStep
    {
        QRect frame;                    // the frame to set
        std::optional<QRect> remember;  // the frame to keep for the way back; none: forget it
    };

    explicit WindowFrameSaver(QObject *parent = nullptr);

    // A frame as stored; nothing when the text is not exactly that form with whole or
    // decimal numbers and a positive size.
    [[nodiscard]] static std::optional<QRect> parseFrame(const QString &text);
    [[nodiscard]] static QString frameText(const QRect &frame);
    // The stored frame to restore: more than 100 wide and on one of the screens.
    [[nodiscard]] static std::optional<QRect> restorable(const QString &stored, const QList<QRect> &screens);
    // The frame widened to w, slid left to stay within the visible area but never past its
    // left edge; nothing when it is already that wide.
    [[nodiscard]] static std::optional<QRect> widened(const QRect &frame, int w, const std::optional<QRect> &visible);
    // The double click's fill toggle for a window with this frame.
    [[nodiscard]] static FillStep fillStep(const QRect &frame, const QRect &visible, const std::optional<QRect> &remembered);
    [[nodiscard]] static DoubleClick doubleClickAction(const QVariant &setting);
    // The frame moved (and, when it is larger, shrunk) so that it lies wholly inside the
    // visible area.
    [[nodiscard]] static QRect keptOnScreen(const QRect &frame, const QRect &visible);
    // A frame of this size centred on another frame, kept wholly inside the visible area.
    [[nodiscard]] static QRect centredOn(const QSize &size, const QRect &over, const QRect &visible);
    // The visible area of the screen that holds most of the frame (the primary screen's
    // when it is on none).
    [[nodiscard]] static QRect visibleAreaFor(const QRect &frame);
    // The main window's minimum width for the column's state.
    [[nodiscard]] static int minimumWidth(bool columnCollapsed) { return columnCollapsed ? 820 : 1100; }

    // The main window, once its saver has attached; absent before and after.
    [[nodiscard]] static QWindow *mainWindow();
    // Widens the main window to at least w within its screen; never narrows it.
    static void widenMainWindow(int w);
    // Sets the main window's minimum size for the column's state (height at least 760).
    static void applyMinimumSize(bool columnCollapsed);
    Q_INVOKABLE static void performTitleBarDoubleClick(QWindow *window);
    static void toggleFillVisibleScreen(QWindow *window);

    [[nodiscard]] QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    // Stores the window's frame now (unless the frame is empty).
    Q_INVOKABLE void save();
    [[nodiscard]] bool isAttached() const { return m_attached != nullptr; }
    [[nodiscard]] bool restoresHeight() const { return m_restoresHeight; }
    void setRestoresHeight(bool on);
    // Puts the stored frame on the window now rather than after the window settles; for a
    // window whose size is set before it is shown.
    void attachNow() { attach(); }
    // A sheet that grows the window to make room for itself lends that room: until the loan
    // ends, the frame stored is the user's (this place and height, the window's own x and
    // width), as long as the window is left as the sheet made it: grownTo high, neither
    // maximised nor full screen. A window the user changed meanwhile stores its own frame.
    Q_INVOKABLE void lendRoom(int userY, int userHeight, int grownTo);
    // Forgets the loan, the window left as it is.
    Q_INVOKABLE void endLoan();
    // The sheet has gone: a window left as the sheet made it gets the user's place and
    // height back, and the loan ends. A window maximised, full screen or minimised
    // meanwhile gets them back once it is back in its normal state at the grown frame
    // (until then the user's frame is what is stored); one the user resized keeps its own.
    Q_INVOKABLE void giveRoomBack();
    struct Loan
    {
        int userY = 0;
        int userHeight = 0;
        int grownTo = 0;
    };
    [[nodiscard]] static QRect frameToStore(const QRect &frame, Qt::WindowStates states, const std::optional<Loan> &loan);
    // Moves a shown window as little as needed for all of it to lie in the visible area of
    // its screen (its top-left corner in view when it is larger); its size stays.
    Q_INVOKABLE void keepOnScreen();

signals:
    void windowChanged();
    void nameChanged();
    void restoresHeightChanged();
    void attached();

private:
    void attach();
    // The stored frame as the window takes it, kept on screen; none when nothing usable is stored.
    [[nodiscard]] std::optional<QRect> storedFrame(QWindow *window) const;
    [[nodiscard]] QString key() const { return QStringLiteral("windowFrame.") + m_name; }
    [[nodiscard]] QString maximisedKey() const { return QStringLiteral("windowMaximized.") + m_name; }
    // Follows the window's normal frame and whether it is maximised.
    void follow();
    // Gives the lent room back if the sheet has gone and the window is normal again.
    void settleDueLoan();
    // Stores the normal frame followed so far (this frame when there is none yet).
    void store(const QRect &frame);
    // Puts the user's place and height back on the window grown to this frame.
    void putBack(QWindow *window, const QRect &grown, const Loan &loan);

    QPointer<QWindow> m_window;
    QPointer<QWindow> m_attached;
    QString m_name;
    bool m_scheduled = false;
    bool m_restoresHeight = true;
    std::optional<Loan> m_loan;
    // The sheet has gone while the window was not in its normal state: the room goes back
    // when it is.
    bool m_loanDue = false;
    // The window's last frame in its normal state, and the one before it: the window system
    // may report the maximised frame a moment before the maximised state, and the frame
    // before that jump is the one to keep.
    QRect m_normal;
    QRect m_normalBefore;
    bool m_maximised = false;
    bool m_wasNormal = true;
};
