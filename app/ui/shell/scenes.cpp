#include "scenes.h"

#include "menucommands.h"
#include "windowframesaver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QEvent>
#include <QTimer>
#include <QLoggingCategory>

#include <array>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcScenes, "com.velstrad.Tavorin.Ui.Scenes")

// Every window of the application, the first one opening at launch. To add a tool
// window, add its line: {id, title, QML file under Tavorin/Ui, default size, hidden
// title bar, takes the model, centred on the screen rather than on the main window}.
const std::array sceneTable{
    Scenes::Scene{QStringLiteral("main"), QStringLiteral("Tavorin"), QStringLiteral("shell/Main.qml"), {}, true, true},
    Scenes::Scene{QStringLiteral("crowd"), QStringLiteral("Fetch Crowd Rating & Tags"), QStringLiteral("crowd/CrowdFetchSheet.qml"), {1120, 780}, true, true},
    Scenes::Scene{QStringLiteral("vibes"), QStringLiteral("Look Up Vibes"), QStringLiteral("vibes/LookUpVibesWindow.qml"), {1100, 780}, true, true},
    Scenes::Scene{QStringLiteral("vibePilot"), QStringLiteral("Test Vibe Lookup"), QStringLiteral("vibes/VibePilotWindow.qml"), {1100, 800}, false, true},
    Scenes::Scene{QStringLiteral("mini"), QStringLiteral("Tavorin Mini Player"), QStringLiteral("mini/MiniPlayerWindow.qml"), {}, true, true},
    Scenes::Scene{QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("settings/SettingsWindow.qml"), {900, 758}, true, true},
    Scenes::Scene{QStringLiteral("guruDiscover"), QStringLiteral("Guru Discover"), QStringLiteral("guru/GuruDiscoverWindow.qml"), {1240, 780}, true, true},
    Scenes::Scene{QStringLiteral("years"), QStringLiteral("Find Original Years"), QStringLiteral("care/OriginalYearsWindow.qml"), {1000, 700}, true, true},
    Scenes::Scene{QStringLiteral("help"), QStringLiteral("Tavorin Help"), QStringLiteral("help/HelpWindow.qml"), {1000, 760}, true, true},
    Scenes::Scene{QStringLiteral("about"), QStringLiteral("About Tavorin"), QStringLiteral("help/AboutWindow.qml"), {}, true, false, true},
};

// The sheets the main window shows when the model raises them; a sheet joins with its name.
const auto hostedSheets = std::to_array<const char *>({
    "yearQuestions",
    "lastFMKey",
    "claudeKey",
    "ratingReview",
    "deleteOneStar",
    "unavailable",
    "welcome",
    "addVersions",
});

// A window the desktop frames gets its title bar and borders only once it is shown, so a
// place worked out for the window's own area can leave the title bar above the top of the
// screen, out of reach. Once the frame is known, all of it is brought into the free area
// of the window's screen, the window made smaller where the frame is larger than that
// area (never below its minimum size). A window without a frame is left where it is.
void fitFrameOnScreen(QWindow *window)
{
    const QMargins margins = window->frameMargins();
    if (margins.isNull() || !window->isVisible() || window->visibility() != QWindow::Windowed)
        return;
    const QRect frame = window->frameGeometry();
    const QRect visible = WindowFrameSaver::visibleAreaFor(frame);
    if (visible.isEmpty() || visible.contains(frame))
        return;
    const QSize size = window->size().boundedTo(visible.size().shrunkBy(margins)).expandedTo(window->minimumSize());
    const QRect kept = WindowFrameSaver::keptOnScreen(QRect(frame.topLeft(), size.grownBy(margins)), visible);
    window->setGeometry(QRect(kept.topLeft() + QPoint(margins.left(), margins.top()), size));
}

// Fits the window's frame at its next exposure, when the window system has framed it.
class FrameFitter : public QObject
{
public:
    explicit FrameFitter(QWindow *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window && event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            QTimer::singleShot(0, window, [window] { fitFrameOnScreen(window); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

Scenes::Scenes(QObject *parent) : QObject(parent) {}

Scenes &Scenes::shared()
{
    static auto *instance = new Scenes;
    return *instance;
}

Scenes *Scenes::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QStringList Scenes::ids()
{
    QStringList all;
    for (const Scene &s : sceneTable)
        all << s.id;
    return all;
}

std::optional<Scenes::Scene> Scenes::scene(const QString &id)
{
    for (const Scene &s : sceneTable) {
        if (s.id == id)
            return s;
    }
    return std::nullopt;
}

bool Scenes::has(const QString &id) { return scene(id).has_value(); }

bool Scenes::hostsSheet(const QString &name)
{
    for (const char *sheet : hostedSheets) {
        if (name == QLatin1String(sheet))
            return true;
    }
    return false;
}

void Scenes::setUp(QQmlEngine *engine, QObject *appModel)
{
    if (engine != m_engine) {
        // A window goes before the engine its bindings run in.
        const QList<QPointer<QWindow>> made = std::exchange(m_made, {});
        for (const QPointer<QWindow> &window : made) {
            if (!window)
                continue;
            for (auto it = m_windows.begin(); it != m_windows.end();) {
                it = it.value() == window ? m_windows.erase(it) : std::next(it);
            }
            if (m_engine)
                delete window.data();
        }
    }
    m_engine = engine;
    m_model = appModel;
}

void Scenes::adopt(const QString &id, QWindow *window) { m_windows.insert(id, window); }

QWindow *Scenes::window(const QString &id) const { return m_windows.value(id).data(); }

void Scenes::setCommands(MenuCommands *commands)
{
    if (m_commands == commands)
        return;
    m_commands = commands;
    emit commandsChanged();
}

bool Scenes::eventFilter(QObject *watched, QEvent *event)
{
    // Where a window was when it closed, before its platform window goes.
    if (event->type() == QEvent::Close) {
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
            if (it.value() == watched) {
                m_frames.insert(it.key(), it.value()->geometry());
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QRect Scenes::firstFrame(const QSize &size, bool onScreen) const
{
    QWindow *main = window(QStringLiteral("main"));
    if (!main)
        main = WindowFrameSaver::mainWindow();
    const bool mainShown = main && main->isVisible() && main->visibility() != QWindow::Minimized;
    const QRect visible = main ? WindowFrameSaver::visibleAreaFor(main->geometry())
                               : WindowFrameSaver::visibleAreaFor(QRect());
    return WindowFrameSaver::centredOn(size, mainShown && !onScreen ? main->geometry() : visible, visible);
}

bool Scenes::open(const QString &id)
{
    const auto s = scene(id);
    if (!s)
        return false;
    if (QWindow *existing = window(id)) {
        // A window shown again comes back where it was last seen, all of it on screen.
        if (!existing->isVisible()) {
            const QRect last = m_frames.value(id, existing->geometry());
            const QPoint at = WindowFrameSaver::keptOnScreen(last, WindowFrameSaver::visibleAreaFor(last)).topLeft();
            existing->setPosition(at);
            new FrameFitter(existing);
            existing->show();
            if (existing->position() != at)
                existing->setPosition(at);
            // A closed window's new platform window may take its first frame: once more,
            // when the window system has it.
            QTimer::singleShot(0, existing, [existing, at] {
                if (existing->position() != at)
                    existing->setPosition(at);
            });
        }
        existing->show();
        existing->raise();
        existing->requestActivate();
        return true;
    }
    if (!m_engine)
        return false;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Tavorin/Ui/") + s->qml));
    if (!component.isReady()) {
        qCWarning(lcScenes) << "the window" << id << "could not be made:" << component.errorString();
        return false;
    }
    QVariantMap properties;
    if (s->takesModel)
        properties.insert(QStringLiteral("appModel"), QVariant::fromValue<QObject *>(m_model.data()));
    QObject *object = component.createWithInitialProperties(properties);
    auto *created = qobject_cast<QWindow *>(object);
    if (!created) {
        qCWarning(lcScenes) << "the window" << id << "could not be made:" << component.errorString();
        delete object;
        return false;
    }
    // Kept as a component's root is, owned here: the JavaScript collector must never take
    // a window that no script refers to (an open window, and the views inside it, would go
    // at the next collection).
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    m_made.append(created);
    created->setTitle(s->title);
    if (!s->defaultSize.isEmpty())
        created->resize(s->defaultSize);
    // Placed before it shows: centred on the main window, then where its saver remembers it.
    created->setGeometry(firstFrame(created->size(), s->centredOnScreen));
    if (auto *saver = created->findChild<WindowFrameSaver *>())
        saver->attachNow();
    m_windows.insert(id, created);
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
        connect(created, signal, this, [this, id, window = QPointer<QWindow>(created)] {
            if (window && window->isVisible() && window->isExposed())
                m_frames.insert(id, window->geometry());
        });
    }
    // Closing takes the window off the screen (and may reset its frame): see eventFilter.
    created->installEventFilter(this);
    new FrameFitter(created);
    created->show();
    created->requestActivate();
    return true;
}
