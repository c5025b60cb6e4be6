#include "menucommands.h"

#include "appmodel.h"
#include "backdropsettings.h"
#include "desktopopener.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "librarybackup.h"
#include "miniplayerwindows.h"
#include "ratingwords.h"
#include "scenes.h"
#include "vibesettingsstore.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

QVariantMap entry(const QString &id, const QString &title, const QString &shortcut, bool enabled,
                  std::optional<bool> checked = std::nullopt)
{
    return {{QStringLiteral("kind"), QStringLiteral("item")}, {QStringLiteral("id"), id},
            {QStringLiteral("title"), title}, {QStringLiteral("shortcut"), shortcut},
            {QStringLiteral("keys"), shortcut.isEmpty() ? QStringList() : QStringList{shortcut}},
            {QStringLiteral("enabled"), enabled}, {QStringLiteral("checkable"), checked.has_value()},
            {QStringLiteral("checked"), checked.value_or(false)}};
}

// The same item, also run by a second key the menu does not show.
QVariantMap alsoBy(QVariantMap item, const QString &key)
{
    item[QStringLiteral("keys")] = item.value(QStringLiteral("keys")).toStringList() << key;
    return item;
}

QVariantMap separator() { return {{QStringLiteral("kind"), QStringLiteral("separator")}}; }

QVariantMap header(const QString &title)
{
    return {{QStringLiteral("kind"), QStringLiteral("header")}, {QStringLiteral("title"), title}};
}

QVariantMap menu(const QString &title, const QVariantList &items)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("items"), items}};
}

// The window each window item opens.
const QHash<QString, QString> windowOf{
    {QStringLiteral("about"), QStringLiteral("about")},        {QStringLiteral("guruDiscover"), QStringLiteral("guruDiscover")},
    {QStringLiteral("crowd"), QStringLiteral("crowd")},        {QStringLiteral("years"), QStringLiteral("years")},
    {QStringLiteral("vibes"), QStringLiteral("vibes")},        {QStringLiteral("miniPlayer"), QStringLiteral("mini")},
    {QStringLiteral("help"), QStringLiteral("help")},          {QStringLiteral("dashboard"), QStringLiteral("help")},
    {QStringLiteral("settings"), QStringLiteral("settings")},
};

// The sheet each flag item raises in the main window.
const QHash<QString, QString> sheetOf{
    {QStringLiteral("unavailable"), QStringLiteral("unavailable")},
    {QStringLiteral("deleteOneStar"), QStringLiteral("deleteOneStar")},
    {QStringLiteral("welcome"), QStringLiteral("welcome")},
};

// The popups of a window (menus, popovers, sheets, notes) that are on screen, topmost first:
// each lies in the window's overlay as its own item, whose QObject parent is the popup.
QList<QQuickItem *> popupItems(QQuickWindow *window)
{
    QList<QQuickItem *> found;
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem *> items = layer->childItems();
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            if ((*it)->isVisible() && (*it)->parent() && (*it)->parent()->inherits("QQuickPopup"))
                found << *it;
        }
    }
    std::ranges::stable_sort(found, std::greater{}, &QQuickItem::z);
    return found;
}

// Popup.CloseOnEscape: the popup's own way out that changes nothing (a sheet's Cancel).
constexpr int closeOnEscape = 0x10;

bool closesOnEscape(const QObject *popup)
{
    const QVariant policy = popup->property("closePolicy");
    bool ok = false;
    int flags = policy.toInt(&ok);
    // Flags that do not convert are read as the int they are.
    if (!ok && policy.metaType().sizeOf() == sizeof(int))
        std::memcpy(&flags, policy.constData(), sizeof(int));
    return (flags & closeOnEscape) != 0;
}

// Closes a window once what is open in it is gone: each popup that Escape closes is closed
// as Escape closes it (a dialog is rejected), and the window waits for the popups to finish
// leaving (their closing handlers have run then), so nothing is left half-way in a hidden
// window. A popup whose closing opens another gets it closed too, a few rounds at most.
class FrontWindowCloser : public QObject
{
public:
    explicit FrontWindowCloser(QQuickWindow *window) : QObject(window), m_window(window) {}

    void step()
    {
        if (!m_window || !m_window->isVisible()) {
            deleteLater();
            return;
        }
        bool waiting = false;
        if (++m_rounds <= maxRounds) {
            for (QQuickItem *item : popupItems(m_window)) {
                QObject *popup = item->parent();
                if (!closesOnEscape(popup))
                    continue;
                connect(item, &QQuickItem::visibleChanged, this, &FrontWindowCloser::step,
                        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
                if (popup->property("visible").toBool()) {
                    if (popup->metaObject()->indexOfMethod("reject()") >= 0)
                        QMetaObject::invokeMethod(popup, "reject");
                    else
                        QMetaObject::invokeMethod(popup, "close");
                }
                waiting = waiting || item->isVisible();
            }
        }
        if (waiting)
            return;
        m_window->close();
        deleteLater();
    }

private:
    static constexpr int maxRounds = 4;
    QPointer<QQuickWindow> m_window;
    int m_rounds = 0;
};

} // namespace

MenuCommands::MenuCommands(QObject *parent) : AppModelView(parent)
{
    connect(&BackdropSettings::shared(), &BackdropSettings::changed, this, &MenuCommands::scheduleRefresh);
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &MenuCommands::scheduleRefresh);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool MenuCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only TextEdit (text a person may select and copy) answers every key it is asked
    // about as its own: it leaves the ShortcutOverride accepted as delivered, so once a click
    // gave it the keys, no key of the app reached its Shortcut. Unanswered, a key that is the
    // app's runs its item, and any other key still goes on to the text (Ctrl+C copies).
    if (event->type() == QEvent::ShortcutOverride && watched->inherits("QQuickTextEdit")
        && watched->property("readOnly").toBool())
        event->ignore();
    return AppModelView::eventFilter(watched, event);
}

bool MenuCommands::closeWindowInFront(QWindow *keep)
{
    // A menu in a window of its own goes with the window it was opened from.
    QList<QWindow *> menus;
    QWindow *front = QGuiApplication::focusWindow();
    while (front && front->type() == Qt::Popup && front->transientParent()) {
        menus << front;
        front = front->transientParent();
    }
    auto *window = qobject_cast<QQuickWindow *>(front);
    if (!window || window == keep || !window->isVisible())
        return false;
    for (QWindow *menu : std::as_const(menus))
        menu->hide();
    (new FrontWindowCloser(window))->step();
    return true;
}

QString MenuCommands::rateTitle(int stars)
{
    return QStringLiteral("Rate ") + QString(stars, QChar(0x2605)) + QStringLiteral("  ") + RatingWords::word(stars);
}

void MenuCommands::rebuild()
{
    const AppModel *model = m_model;
    const bool loading = !model || model->isLoading();
    const bool hasSong = model && (model->selectedTrack() || model->nowPlaying());
    const bool guru = model && model->engine()->guruLabel().has_value();
    const bool matches = model && model->engine()->matchCount() > 0;
    const bool otherSong = model && model->isShowingOtherSong();
    const auto window = [](const QString &id) { return Scenes::has(windowOf.value(id)); };
    const auto sheet = [](const QString &id) { return Scenes::hostsSheet(sheetOf.value(id)); };
    const bool lookingUpAsSongsPlay = VibeSettingsStore::shared().value().lookUpWhilePlaying;
    const bool hasReview = model && model->metaObject()->indexOfMethod("proposeRatingsForUnratedNow()") >= 0;

    QVariantList song{header(QStringLiteral("Rate the song in the This-song panel"))};
    for (int n = 1; n <= 5; ++n)
        song << entry(QStringLiteral("rate%1").arg(n), rateTitle(n), QStringLiteral("Ctrl+%1").arg(n), model);
    song << entry(QStringLiteral("rate0"), QStringLiteral("Clear Rating"), QStringLiteral("Ctrl+0"), model)
         << separator()
         << entry(QStringLiteral("guruDiscover"), QStringLiteral("Guru Discover…"), QStringLiteral("Ctrl+G"),
                  hasSong && window(QStringLiteral("guruDiscover")))
         << entry(QStringLiteral("endGuru"), QStringLiteral("End Guru"), {}, guru) << separator()
         << entry(QStringLiteral("lookUpWhilePlaying"), QStringLiteral("Look Up Vibes as Songs Play"), {},
                  model != nullptr, lookingUpAsSongsPlay)
         << separator()
         << entry(QStringLiteral("restart"), QStringLiteral("Restart"), {}, !loading && matches) << separator()
         << entry(QStringLiteral("backToPlaying"), QStringLiteral("Back to Playing Song"), {}, otherSong)
         // Not Ctrl+Alt+Right: the desktops switch workspaces on Ctrl+Alt+arrows.
         << entry(QStringLiteral("nextSong"), QStringLiteral("Next Song"), QStringLiteral("Ctrl+Alt+N"), model)
         << separator()
         << entry(QStringLiteral("fixSound"), QStringLiteral("Fix Sound"), {}, model && !m_fixSoundRunning);

    const QVariantList library{
        entry(QStringLiteral("rescan"), QStringLiteral("Rescan Library"), QStringLiteral("Ctrl+R"), !loading),
        entry(QStringLiteral("crowd"), QStringLiteral("Fetch Crowd Rating & Tags…"), QStringLiteral("Ctrl+Shift+F"),
              !loading && window(QStringLiteral("crowd"))),
        entry(QStringLiteral("reviewCrowd"), QStringLiteral("Review Crowd Ratings…"), {}, !loading && hasReview),
        entry(QStringLiteral("years"), QStringLiteral("Find Original Years…"), {}, !loading && window(QStringLiteral("years"))),
        entry(QStringLiteral("unavailable"), QStringLiteral("Unavailable Songs…"), {}, model && sheet(QStringLiteral("unavailable"))),
        entry(QStringLiteral("deleteOneStar"), QStringLiteral("Delete 1★ Songs…"), {},
              !loading && sheet(QStringLiteral("deleteOneStar"))),
        separator(),
        entry(QStringLiteral("vibes"), QStringLiteral("Look Up Vibes…"), QStringLiteral("Ctrl+Shift+V"),
              !loading && window(QStringLiteral("vibes"))),
        separator(),
        entry(QStringLiteral("backUp"), QStringLiteral("Back Up Library"), {}, model && !m_backUpRunning),
        separator(),
        entry(QStringLiteral("showBackups"), QStringLiteral("Show Backups in Folder"), {}, true),
    };
    const QVariantList view{entry(QStringLiteral("animateBackground"), QStringLiteral("Animate Background"), {}, true,
                                  BackdropSettings::shared().animate())};
    const QVariantList windows{entry(QStringLiteral("miniPlayer"), QStringLiteral("Mini Player"),
                                     QStringLiteral("Ctrl+Alt+M"), window(QStringLiteral("miniPlayer")))};
    const QVariantList help{
        // F1, the desktop's Help key, shown; Ctrl+? works as well.
        alsoBy(entry(QStringLiteral("help"), QStringLiteral("Tavorin Help"), QStringLiteral("F1"), window(QStringLiteral("help"))),
               QStringLiteral("Ctrl+?")),
        entry(QStringLiteral("dashboard"), QStringLiteral("Tavorin Feature Dashboard"), {}, window(QStringLiteral("dashboard"))),
        entry(QStringLiteral("welcome"), QStringLiteral("Welcome to Tavorin"), {}, model && sheet(QStringLiteral("welcome"))),
    };
    const QVariantList app{
        entry(QStringLiteral("about"), QStringLiteral("About Tavorin"), {}, window(QStringLiteral("about"))),
        separator(),
        entry(QStringLiteral("settings"), QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,"), window(QStringLiteral("settings"))),
        separator(),
        entry(QStringLiteral("quit"), QStringLiteral("Quit Tavorin"), QStringLiteral("Ctrl+Q"), true),
    };
    const QVariantList menus{menu(QStringLiteral("Tavorin"), app), menu(QStringLiteral("View"), view),
                             menu(QStringLiteral("Song"), song), menu(QStringLiteral("Library"), library),
                             menu(QStringLiteral("Window"), windows), menu(QStringLiteral("Help"), help)};
    if (menus != m_menus) {
        m_menus = menus;
        emit menusChanged();
    }
}

QVariantMap MenuCommands::item(const QString &id) const
{
    for (const QVariant &m : m_menus) {
        for (const QVariant &i : m.toMap().value(QStringLiteral("items")).toList()) {
            const QVariantMap map = i.toMap();
            if (map.value(QStringLiteral("id")) == id)
                return map;
        }
    }
    return {};
}

bool MenuCommands::trigger(const QString &id)
{
    const QVariantMap found = item(id);
    if (found.isEmpty() || !found.value(QStringLiteral("enabled")).toBool())
        return false;
    AppModel *model = m_model;
    if (id.startsWith(QLatin1String("rate")))
        model->rateSelection(id.mid(4).toInt());
    else if (id == QLatin1String("endGuru"))
        model->engine()->endGuru();
    else if (id == QLatin1String("lookUpWhilePlaying"))
        model->switchLookUpWhilePlaying(!found.value(QStringLiteral("checked")).toBool());
    else if (id == QLatin1String("restart"))
        restart();
    else if (id == QLatin1String("backToPlaying"))
        model->setSelectedID(std::nullopt);
    else if (id == QLatin1String("nextSong"))
        model->skip();
    else if (id == QLatin1String("fixSound"))
        fixSound();
    else if (id == QLatin1String("rescan"))
        model->rescanNow();
    else if (id == QLatin1String("reviewCrowd"))
        QMetaObject::invokeMethod(model, "proposeRatingsForUnratedNow");
    else if (id == QLatin1String("unavailable"))
        model->setShowingUnavailable(true);
    else if (id == QLatin1String("deleteOneStar"))
        model->setShowingDeleteOneStar(true);
    else if (id == QLatin1String("welcome"))
        model->setShowingWelcome(true);
    else if (id == QLatin1String("backUp"))
        backUp();
    else if (id == QLatin1String("showBackups"))
        showBackups();
    else if (id == QLatin1String("animateBackground"))
        BackdropSettings::shared().setAnimate(!BackdropSettings::shared().animate());
    else if (id == QLatin1String("quit"))
        emit quitRequested();
    else if (id == QLatin1String("miniPlayer"))
        MiniPlayerWindows::toggle();
    else if (windowOf.contains(id)) {
        if (id == QLatin1String("guruDiscover"))
            seedGuru();
        if (id == QLatin1String("dashboard"))
            model->setHelpTopicText(QStringLiteral("dashboard"));
        Scenes::shared().open(windowOf.value(id));
    }
    return true;
}

// Guru Discover opens on the selected song, else the playing one (whoever started it): it
// becomes the only seed unless it already leads.
void MenuCommands::seedGuru()
{
    AppModel *model = m_model;
    GuruDiscover *discover = model ? model->discover() : nullptr;
    if (!discover)
        return;
    std::optional<Track> song = model->selectedTrack();
    if (!song)
        song = model->nowPlaying();
    if (song && (discover->seeds().isEmpty() || discover->seeds().first().trackID != song->id))
        discover->setSeeds({*song});
}

void MenuCommands::restart()
{
    QueueEngine *engine = m_model->engine();
    engine->runChained([engine] { return engine->start({}, false); });
}

// Fix Sound and Back Up Library each run once at a time: a second choice while the first
// runs would work on the same player settings or the same backup file.
void MenuCommands::fixSound()
{
    if (m_fixSoundRunning)
        return;
    m_fixSoundRunning = true;
    scheduleRefresh();
    QCoro::connect(m_model->fixSound(), this, [this](const auto &) {
        m_fixSoundRunning = false;
        scheduleRefresh();
    });
}

void MenuCommands::backUp()
{
    if (m_backUpRunning)
        return;
    FeatureUsage::shared().record(FeatureID::backUp);
    m_backUpRunning = true;
    scheduleRefresh();
    QCoro::connect(m_model->makeBackup(), this, [this] {
        m_backUpRunning = false;
        scheduleRefresh();
    });
}

void MenuCommands::showBackups()
{
    // Before the first backup the folder is made, and shows where backups will go.
    DesktopOpener::openFolder(LibraryBackup::backupsFolder());
}

void MenuCommands::attach(AppModel &model)
{
    for (auto signal : {&AppModel::isLoadingChanged, &AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged,
                        &AppModel::selectedIDChanged, &AppModel::matchCountChanged})
        connect(&model, signal, this, &MenuCommands::scheduleRefresh);
    connect(model.engine(), &QueueEngine::guruLabelChanged, this, &MenuCommands::scheduleRefresh);
    connect(model.engine(), &QueueEngine::matchCountChanged, this, &MenuCommands::scheduleRefresh);
}
