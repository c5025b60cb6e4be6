#include "windowframesaver.h"

#include "mainviewstate.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QPointer<QWindow> &mainWindowRef()
{
    static QPointer<QWindow> window;
    return window;
}

// Window number -> the frame before it was made to fill its screen (memory only).
QHash<QWindow *, QRect> &filledFrames()
{
    static QHash<QWindow *, QRect> frames;
    return frames;
}

constexpr int attachDelayMs = 300;

} // namespace

WindowFrameSaver::WindowFrameSaver(QObject *parent) : QObject(parent) {}

std::optional<QRect> WindowFrameSaver::parseFrame(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\{\{\s*(-?\d+(?:\.\d+)?)\s*,\s*(-?\d+(?:\.\d+)?)\s*\}\s*,\s*\{\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*\}\}$)"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = match.captured(i + 1).toDouble();
        // A frame beyond any screen's reach is as good as none.
        if (!std::isfinite(v[i]) || std::abs(v[i]) > 1e6)
            return std::nullopt;
    }
    const QRect frame(int(std::lround(v[0])), int(std::lround(v[1])), int(std::lround(v[2])), int(std::lround(v[3])));
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return frame;
}

QString WindowFrameSaver::frameText(const QRect &frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> WindowFrameSaver::restorable(const QString &stored, const QList<QRect> &screens)
{
    const auto frame = parseFrame(stored);
    if (!frame || frame->width() <= 100)
        return std::nullopt;
    for (const QRect &screen : screens) {
        if (screen.intersects(*frame))
            return frame;
    }
    return std::nullopt;
}

std::optional<QRect> WindowFrameSaver::widened(const QRect &frame, int w, const std::optional<QRect> &visible)
{
    if (frame.width() >= w)
        return std::nullopt;
    QRect next(frame.x(), frame.y(), w, frame.height());
    if (visible && next.x() + w > visible->x() + visible->width())
        next.moveLeft(std::max(visible->x(), visible->x() + visible->width() - w));
    return next;
}

WindowFrameSaver::FillStep WindowFrameSaver::fillStep(const QRect &frame, const QRect &visible,
                                                      const std::optional<QRect> &remembered)
{
    const bool fills = std::abs(frame.x() - visible.x()) < 4 && std::abs(frame.y() - visible.y()) < 4
        && std::abs(frame.width() - visible.width()) < 4 && std::abs(frame.height() - visible.height()) < 4;
    if (fills && remembered)
        return {*remembered, std::nullopt};
    return {visible, frame};
}

WindowFrameSaver::DoubleClick WindowFrameSaver::doubleClickAction(const QVariant &setting)
{
    const QString value = setting.isValid() ? setting.toString() : QStringLiteral("Fill");
    if (value == QLatin1String("Minimize"))
        return DoubleClick::minimize;
    if (value == QLatin1String("Maximize"))
        return DoubleClick::maximize;
    if (value == QLatin1String("None"))
        return DoubleClick::none;
    return DoubleClick::fill;
}

QRect WindowFrameSaver::keptOnScreen(const QRect &frame, const QRect &visible)
{
    if (visible.isEmpty())
        return frame;
    const int w = std::min(frame.width(), visible.width());
    const int h = std::min(frame.height(), visible.height());
    const int x = std::clamp(frame.x(), visible.x(), visible.x() + visible.width() - w);
    const int y = std::clamp(frame.y(), visible.y(), visible.y() + visible.height() - h);
    return {x, y, w, h};
}

QRect WindowFrameSaver::centredOn(const QSize &size, const QRect &over, const QRect &visible)
{
    const QRect frame(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2,
                      size.width(), size.height());
    return keptOnScreen(frame, visible);
}

QRect WindowFrameSaver::visibleAreaFor(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QWindow *WindowFrameSaver::mainWindow() { return mainWindowRef().data(); }

void WindowFrameSaver::widenMainWindow(int w)
{
    QWindow *window = mainWindow();
    if (!window)
        return;
    const std::optional<QRect> visible = window->screen() ? std::optional<QRect>(window->screen()->availableGeometry())
                                                          : std::nullopt;
    if (const auto next = widened(window->geometry(), w, visible))
        window->setGeometry(*next);
}

void WindowFrameSaver::applyMinimumSize(bool columnCollapsed)
{
    QWindow *window = mainWindow();
    if (!window)
        return;
    window->setMinimumSize(QSize(minimumWidth(columnCollapsed), std::max(760, window->minimumHeight())));
}

void WindowFrameSaver::toggleFillVisibleScreen(QWindow *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    auto &frames = filledFrames();
    const auto found = frames.constFind(window);
    const FillStep step = fillStep(window->geometry(), screen->availableGeometry(),
                                   found == frames.cend() ? std::nullopt : std::optional<QRect>(*found));
    if (step.remember) {
        if (!frames.contains(window))
            connect(window, &QObject::destroyed, qApp, [window] { filledFrames().remove(window); });
        frames.insert(window, *step.remember);
    } else {
        frames.remove(window);
    }
    window->setGeometry(step.frame);
}

void WindowFrameSaver::performTitleBarDoubleClick(QWindow *window)
{
    if (!window)
        return;
    switch (doubleClickAction(QSettings().value(QStringLiteral("AppleActionOnDoubleClick")))) {
    case DoubleClick::minimize: window->showMinimized(); break;
    case DoubleClick::maximize:
        if (window->visibility() == QWindow::Maximized)
            window->showNormal();
        else
            window->showMaximized();
        break;
    case DoubleClick::none: break;
    case DoubleClick::fill: toggleFillVisibleScreen(window); break;
    }
}

void WindowFrameSaver::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    emit windowChanged();
    // The window settles its own first frame before the saved one is put on it; a saver
    // attaches once and does not try again. A window not made yet (the saver is given it
    // as the window is built) takes the stored frame at once, so that
    // it opens there rather than where the window system would place a new window.
    if (m_window && !m_scheduled) {
        m_scheduled = true;
        if (!m_window->handle()) {
            if (const auto frame = storedFrame(m_window))
                m_window->setGeometry(*frame);
        }
        QTimer::singleShot(attachDelayMs, this, &WindowFrameSaver::attach);
    }
}

std::optional<QRect> WindowFrameSaver::storedFrame(QWindow *window) const
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    auto frame = restorable(QSettings().value(key()).toString(), screens);
    if (!frame)
        return std::nullopt;
    // A window that grows with its content keeps its own height; whatever screen the
    // frame was on, all of it comes back into view.
    if (!m_restoresHeight)
        frame->setHeight(window->height());
    return keptOnScreen(*frame, visibleAreaFor(*frame));
}

void WindowFrameSaver::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void WindowFrameSaver::setRestoresHeight(bool on)
{
    if (m_restoresHeight == on)
        return;
    m_restoresHeight = on;
    emit restoresHeightChanged();
}

void WindowFrameSaver::attach()
{
    if (m_attached || !m_window)
        return;
    QWindow *window = m_window;
    m_attached = window;
    const bool mainCase = key() == QLatin1String("windowFrame.main");
    if (mainCase)
        mainWindowRef() = window;

    if (const auto kept = storedFrame(window)) {
        window->setGeometry(*kept);
        m_normal = *kept;
    }
    const bool restoreMaximised = m_normal.isValid() && m_restoresHeight && QSettings().value(maximisedKey()).toBool();
    m_wasNormal = !(window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (m_normal.isEmpty() && m_wasNormal)
        m_normal = window->geometry();

    if (mainCase) {
        const bool collapsed = MainViewState::storedCollapsed();
        applyMinimumSize(collapsed);
        widenMainWindow(minimumWidth(collapsed));
        if (restoreMaximised)
            m_normal = window->geometry();
    }
    // Maximised over the normal frame, which un-maximising gives back.
    if (restoreMaximised) {
        m_maximised = true;
        // Maximised from now on: a frame the window system tells before it has put the
        // normal one on (one a sheet gave the window meanwhile) is not taken for it.
        m_wasNormal = false;
        window->showMaximized();
    }

    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, this, &WindowFrameSaver::save);
    connect(window, &QWindow::windowStateChanged, this, &WindowFrameSaver::save);
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            save();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowFrameSaver::save);
    emit attached();
}

QRect WindowFrameSaver::frameToStore(const QRect &frame, Qt::WindowStates states, const std::optional<Loan> &loan)
{
    if (!loan || frame.height() != loan->grownTo
        || (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return frame;
    return {frame.x(), loan->userY, frame.width(), loan->userHeight};
}

void WindowFrameSaver::lendRoom(int userY, int userHeight, int grownTo)
{
    m_loan = Loan{userY, userHeight, grownTo};
    m_loanDue = false;
    save();
}

void WindowFrameSaver::endLoan()
{
    m_loanDue = false;
    if (!m_loan)
        return;
    m_loan.reset();
    save();
}

void WindowFrameSaver::giveRoomBack()
{
    if (!m_loan)
        return;
    QWindow *window = m_attached ? m_attached.data() : m_window.data();
    if (window && (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        m_loanDue = true;
        save();
        return;
    }
    const Loan loan = *m_loan;
    m_loan.reset();
    m_loanDue = false;
    if (window && window->height() == loan.grownTo) {
        putBack(window, window->geometry(), loan);
        // The window system may tell the new frame later: the one put back is stored now.
        if (m_attached)
            store(window->geometry());
        return;
    }
    save();
}

void WindowFrameSaver::putBack(QWindow *window, const QRect &grown, const Loan &loan)
{
    const QRect user(grown.x(), loan.userY, grown.width(), loan.userHeight);
    // The window system tells the new frame later; it is the normal one from now on.
    if (m_attached) {
        m_normalBefore = m_normal;
        m_normal = user;
    }
    window->setGeometry(user);
}

void WindowFrameSaver::settleDueLoan()
{
    QWindow *window = m_attached;
    if (!m_loanDue || !m_loan || !window
        || (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // Normal again, but the window system may not have put the normal frame back yet.
    const QRect frame = window->geometry();
    if (frame != m_normal)
        return;
    const Loan loan = *m_loan;
    m_loan.reset();
    m_loanDue = false;
    if (frame.height() == loan.grownTo)
        putBack(window, frame, loan);
}

void WindowFrameSaver::keepOnScreen()
{
    if (!m_window || !m_window->isVisible())
        return;
    const QRect frame = m_window->geometry();
    const QPoint kept = keptOnScreen(frame, visibleAreaFor(frame)).topLeft();
    if (kept != frame.topLeft())
        m_window->setPosition(kept);
}

void WindowFrameSaver::follow()
{
    QWindow *window = m_attached;
    const Qt::WindowStates states = window->windowStates();
    // A window in the taskbar may no longer say that it was maximised: it keeps what it was.
    if (states & Qt::WindowMinimized)
        return;
    const QRect frame = window->geometry();
    const bool normalNow = !(states & (Qt::WindowMaximized | Qt::WindowFullScreen));
    // The window covers its screen's visible area, as a maximised window does.
    const auto fillsScreen = [window] {
        const QRect outer = window->frameGeometry();
        const QRect area = visibleAreaFor(outer);
        return outer.left() <= area.left() + 4 && outer.top() <= area.top() + 4
            && outer.right() >= area.right() - 4 && outer.bottom() >= area.bottom() - 4;
    };
    if (normalNow) {
        // Back from maximised, the frame that follows is the normal one, not the one still shown.
        const bool stillMaximisedFrame = !m_wasNormal && !m_normal.isEmpty() && fillsScreen();
        if (frame != m_normal && !frame.isEmpty() && !stillMaximisedFrame) {
            m_normalBefore = m_normal;
            m_normal = frame;
        }
    } else if (m_wasNormal) {
        // Maximised now. The window system may tell the new frame before the new state: then
        // the frame taken for a normal one a moment ago is the maximised one, and the one
        // before it is kept. Told the state first, the frame is still the normal one (a
        // frame the program set is not reported back as a change).
        if (frame == m_normal && !m_normalBefore.isEmpty() && fillsScreen())
            m_normal = m_normalBefore;
        else if (frame != m_normal && !frame.isEmpty() && !fillsScreen())
            m_normal = frame;
        m_normalBefore = QRect();
    }
    m_wasNormal = normalNow;
    m_maximised = states.testFlag(Qt::WindowMaximized);
}

void WindowFrameSaver::save()
{
    QWindow *window = m_attached;
    if (!window)
        return;
    const QRect frame = window->geometry();
    if (frame.isEmpty())
        return;
    follow();
    settleDueLoan();
    store(frame);
}

void WindowFrameSaver::store(const QRect &frame)
{
    const QRect normal = m_normal.isEmpty() ? frame : m_normal;
    QSettings settings;
    UserDefaults::set(settings, key(), frameText(frameToStore(normal, Qt::WindowNoState, m_loan)));
    UserDefaults::set(settings, maximisedKey(), m_maximised);
}
