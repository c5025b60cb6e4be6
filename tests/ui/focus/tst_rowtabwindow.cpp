// The keyboard in lists that make their rows only as they come into view: Tab and Shift+Tab
// walk every row of a long list in order, each control they stop at shown inside the list
// with its ring, and then leave the list; a control the user cannot see (a row the list
// has put aside) never keeps the focus, and no key acts on it. A care table is a desktop
// table: Tab enters it and leaves it, the arrows move the focused row and the selection.
// The guide's taxonomy rows open and close by key. Under Xvfb on the demo library, in the
// windows as the app opens them; screenshots go to $SCREENSHOT_DIR, and any QML warning
// fails.
#include "applemusicaccess.h"
#include "applemusiccatalog.h"
#include "artworkmodule.h"
#include "catalogmodule.h"
#include "deleteonestarsheet.h"
#include "guidepanemodel.h"
#include "gurudiscover.h"
#include "guru/gurudiscoverview.h"
#include "mainwindowfixture.h"
#include "musicbrainz.h"
#include "musicbrainzmodule.h"
#include "originalyearfetcher.h"
#include "originalyearsview.h"
#include "previewplayer.h"
#include "playermodel.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "shownring.h"
#include "scenes.h"
#include "serviceendpoints.h"
#include "settingstabs.h"
#include "theme.h"
#include "unavailablesongssheet.h"
#include "vibereviewlist.h"
#include "viberecords.h"
#include "vibestore.h"
#include "virtualtime.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestRowTabWindow : public QObject
{
    Q_OBJECT

private:
    static constexpr int songs = 50;
    static constexpr int guruSongs = 75;

    static bool holds(const QQuickItem *outer, const QQuickItem *item)
    {
        for (const QQuickItem *p = item; p; p = p->parentItem()) {
            if (p == outer)
                return true;
        }
        return false;
    }
    static QQuickItem *rowAt(QQuickItem *list, int index)
    {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }
    // The index of the row the list shows now that holds the item; -1 when none does (the
    // item is outside the list, or in a row the list has put aside).
    static int shownRowOf(QQuickItem *list, QQuickItem *item)
    {
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            if (QQuickItem *row = rowAt(list, i); row && holds(row, item))
                return i;
        }
        return -1;
    }
    // What is wrong with the focus at a stop in the list: empty when the control is shown,
    // inside the list, in a row the list shows, with its ring drawn round it.
    static QString problemAt(QQuickWindow *window, QQuickItem *list, QQuickItem *focused)
    {
        if (!focused->isVisible())
            return u"the focused control is hidden"_s;
        if (shownRowOf(list, focused) < 0)
            return u"the focused control is in no row the list shows"_s;
        const QRectF inList = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        const QRectF view(0, 0, list->width(), list->height());
        // A control taller than the list (a card in the smallest window) shows its start.
        const bool taller = inList.height() > view.height();
        if (taller ? !(inList.left() >= 0 && inList.right() <= view.right() && inList.top() >= 0 && inList.top() < 20)
                   : !view.contains(inList))
            return u"the focused control at %1,%2 %3x%4 lies outside the list (%5x%6)"_s.arg(inList.x()).arg(inList.y())
                .arg(inList.width()).arg(inList.height()).arg(list->width()).arg(list->height());
        QQuickItem *ring = shownRing(window, focused);
        if (!ring)
            return u"no ring is drawn"_s;
        if (!sceneRect(ring).contains(sceneRect(focused)))
            return u"the ring does not surround it"_s;
        if (auto *border = ring->property("border").value<QObject *>();
            !border || border->property("color").value<QColor>().rgb() != Theme::blue().rgb())
            return u"the ring is not in the accent colour"_s;
        return {};
    }
    // A stop's name for comparing the walks: its row and which of the row's stops it is.
    static QString stopName(QQuickItem *list, QQuickItem *focused)
    {
        const int index = shownRowOf(list, focused);
        return u"row %1 %2 %3"_s.arg(index).arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName());
    }

    QQuickWindow *vibesWindow()
    {
        if (!Scenes::shared().open(u"vibes"_s))
            return nullptr;
        auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"vibes"_s));
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->requestActivate();
        if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }))
            return nullptr;
        return window;
    }
    VibeReviewList *review(QQuickWindow *window) { return window->findChild<VibeReviewList *>(); }

    // Fifty songs of the library, each with two vibes waiting for a decision.
    void fiftySongsWaiting()
    {
        AppModel &model = *m_base->model;
        const QList<TagDefinition> definitions = model.vibeDefinitions();
        QVERIFY(definitions.size() >= 2);
        VibeLookupStore data = VibeLookupStore::make(QDateTime::currentDateTimeUtc());
        int added = 0;
        for (auto it = model.tracks().cbegin(); it != model.tracks().cend() && added < songs; ++it) {
            if (!it->isEnabled || !it->isPlayable)
                continue;
            VibeSongRecord record;
            VibeLookupRecord looked;
            looked.date = QDateTime::currentDateTimeUtc().addSecs(-added);
            looked.knows = VibeKnows::song;
            record.lookups.append(looked);
            for (int d = 0; d < 2; ++d) {
                VibeSuggestion suggestion;
                suggestion.name = definitions.at(d).name;
                suggestion.confidence = VibeConfidence::medium;
                record.suggestions.append(suggestion);
            }
            data.songs.insert(it.key(), record);
            ++added;
        }
        QCOMPARE(added, songs);
        model.vibeStore()->setData(data);
    }

    // Guru Discover with its results for a song of the library, 75 songs found in the web
    // stand-in's catalogue (made of the library), in the layout asked for ("list" or
    // "grid") and at the window's size given.
    void openGuru(const QString &layout, QSize size, QQuickWindow *&window, QQuickItem *&rows)
    {
        window = nullptr;
        rows = nullptr;
        if (!m_web) {
            WebLibrary library;
            for (const Track &track : m_base->model->tracks())
                library.songs.append({track.id, track.title, track.artist, track.albumArtist, track.album, track.genre,
                                      track.year.value_or(2001), track.duration});
            m_web = std::make_unique<WebStandIn>(&m_base->clock);
            m_web->addModule(new CatalogModule(library, &m_base->clock));
            m_web->addModule(new ArtworkModule);
            QVERIFY(m_web->listen() != 0);
            qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());
            m_catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(m_web->baseUrl()).catalog(),
                                                            nullptr, &m_base->clock);
            m_catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
            AppleMusicCatalog::setShared(m_catalog.get());
            AppleMusicAccess::shared().apply(true, false);
        }
        GuruDiscover &engine = *m_base->model->discover();
        if (engine.list().size() != guruSongs) {
            engine.setFillWindow(false);
            DiscoverOptions options = engine.options();
            options.length = guruSongs;
            engine.setOptions(options);
            auto seed = m_base->model->tracks().cbegin();
            while (seed != m_base->model->tracks().cend() && (!seed->isEnabled || !seed->isPlayable))
                ++seed;
            QVERIFY(seed != m_base->model->tracks().cend());
            engine.setSeeds({*seed});
            QCoro::waitFor(engine.discover(true));
            QCOMPARE(engine.list().size(), guruSongs);
        }
        if (!Scenes::shared().window(u"guruDiscover"_s) || !Scenes::shared().window(u"guruDiscover"_s)->isVisible())
            QVERIFY(Scenes::shared().open(u"guruDiscover"_s));
        window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"guruDiscover"_s));
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->size().toSize(), size);
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        auto *view = window->findChild<GuruDiscoverView *>();
        QVERIFY(view);
        view->setLayout(layout);
        QTRY_VERIFY((rows = findQuickItem(window->contentItem(), layout)) && rows->isVisible());
        QTRY_COMPARE(rows->property("count").toInt(), guruSongs);
    }

    // The window and list of a case, the list showing its `songs` rows from its top, the
    // focus on the control before the list.
    void openList(const QString &list, QQuickWindow *&window, QQuickItem *&rows)
    {
        window = nullptr;
        rows = nullptr;
        if (list == u"review") {
            fiftySongsWaiting();
            window = vibesWindow();
            QVERIFY(window);
            review(window)->setShow(u"waiting"_s);
            rows = findQuickItem(window->contentItem(), u"reviewRows"_s);
        } else if (list.startsWith(u"guru")) {
            openGuru(list.mid(4).toLower(), {1180, 860}, window, rows);
            if (QTest::currentTestFailed())
                return;
        } else {
            // Delete 1★ Songs over fifty songs rated one star.
            QStringList ids = m_base->model->tracks().keys().mid(100, songs);
            m_base->standIn->withModel([&ids](PlayerModel &p) {
                for (const QString &id : std::as_const(ids)) {
                    p.libraryTrack(id)->rating = 20;
                    p.libraryTrack(id)->ratingComputed = false;
                }
            });
            QVERIFY(m_base->load());
            window = m_window;
            window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window);
            m_base->model->setShowingDeleteOneStar(true);
            QObject *dialog = nullptr;
            QTRY_VERIFY((dialog = window->findChild<QObject *>(u"deleteOneStar"_s)) && dialog->property("opened").toBool());
            auto *content = dialog->property("contentItem").value<QQuickItem *>();
            QVERIFY(content);
            QTRY_VERIFY((rows = findQuickItem(content, u"careRows"_s)));
        }
        QVERIFY(rows);
        // The demo library may hold a few one-star songs of its own.
        QTRY_VERIFY_WITH_TIMEOUT(rows->property("count").toInt() >= songs, 30000);
        QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
        QTRY_VERIFY2(rows->property("contentHeight").toReal() > rows->height() * 2, "the list is longer than two of its views");
        focusBefore(window, rows);
    }
    // Puts the focus on the control before the list: where Qt's chain leads back from the
    // first row's first control.
    void focusBefore(QQuickWindow *window, QQuickItem *rows)
    {
        QQuickItem *firstRow = rowAt(rows, 0);
        QVERIFY(firstRow);
        QQuickItem *first = nullptr;
        QList<QQuickItem *> todo{firstRow};
        while (!todo.isEmpty() && !first) {
            QQuickItem *at = todo.takeFirst();
            if (at->activeFocusOnTab() && at->isVisible() && at->isEnabled())
                first = at;
            todo = at->childItems() + todo;
        }
        QVERIFY(first);
        QQuickItem *before = first;
        for (int step = 0; step < 500 && holds(rows, before); ++step)
            before = before->nextItemInFocusChain(false);
        QVERIFY(before && !holds(rows, before));
        before->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), before);
    }
    // The window's popup of that name that is open (a menu of a card made by a list has no
    // QObject parent in the window: it is found through the window's popup layer).
    static QObject *openPopup(QQuickWindow *window, const QString &name)
    {
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                if (QObject *popup = popupItem->parent(); popup && popup->objectName() == name && popup->property("opened").toBool())
                    return popup;
            }
        }
        return nullptr;
    }

    // Presses Tab (or Shift+Tab) until the focus leaves the list after entering it; at each
    // stop in the list, what is wrong goes to `problems`. Returns the stops, in order.
    QStringList walk(QQuickWindow *window, QQuickItem *rows, bool forward, QStringList &problems, QList<int> &order,
                     const QString &shotAt = {})
    {
        QStringList stops;
        bool entered = false;
        bool shot = false;
        for (int press = 0; press < rows->property("count").toInt() * 12; ++press) {
            if (forward)
                QTest::keyClick(window, Qt::Key_Tab);
            else
                QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            // The ring follows a scrolled control within a frame or two.
            QTest::qWait(30);
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || !holds(rows, focused)) {
                if (entered)
                    break;
                continue;
            }
            entered = true;
            QString problem;
            (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, 2000);
            const int row = shownRowOf(rows, focused);
            const QString name = stopName(rows, focused);
            stops << name;
            if (!problem.isEmpty())
                problems << name + u": "_s + problem;
            if (order.isEmpty() || order.constLast() != row)
                order << row;
            if (!shotAt.isEmpty() && !shot && row == 30) {
                shot = true;
                QTest::qWait(200);
                if (!saveScreenshot(window, m_shots, shotAt))
                    problems << u"no screenshot "_s + shotAt;
            }
        }
        return stops;
    }


    static QString describe(const QQuickItem *item)
    {
        return item ? u"%1 \"%2\""_s.arg(QString::fromLatin1(item->metaObject()->className()), item->objectName()) : u"nothing"_s;
    }
    // The control Qt's chain reaches just before the list (the list's own rows left out).
    static QQuickItem *controlBefore(QQuickItem *list)
    {
        QQuickItem *before = list;
        for (int step = 0; step < 500 && before && holds(list, before); ++step)
            before = before->nextItemInFocusChain(false);
        return before;
    }
    // Presses Tab until the control of that name has the focus, the list taking one press at
    // most; false when it does not come within a window's round of controls.
    static bool tabTo(QQuickWindow *window, QQuickItem *list, const QString &name)
    {
        QQuickItem *inList = nullptr;
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && holds(list, focused)) {
                if (inList)
                    return false;
                inList = focused;
            }
            if (focused && focused->objectName() == name)
                return true;
        }
        return false;
    }
    // The item of that name shown in the window (its popups too); null when none shows.
    static QQuickItem *shownItem(QQuickWindow *window, const QString &name)
    {
        QQuickItem *item = findQuickItem(window->contentItem(), name);
        return item && item->isVisible() ? item : nullptr;
    }

    // Find Original Years with findings of this session for `songs` songs, none saved, or
    // Unavailable Songs over `songs` songs unticked in the player: the window, its sheet
    // and the table's list, the list at its top.
    void openTable(const QString &table, QQuickWindow *&window, CareSheet *&sheet, QQuickItem *&rows)
    {
        window = nullptr;
        sheet = nullptr;
        rows = nullptr;
        AppModel &model = *m_base->model;
        if (table == u"years") {
            // The findings wait unsaved; the web stand-in's MusicBrainz answers on a clock
            // the test moves, so a run of fifty songs takes no fifty seconds.
            QSettings(u"velstrad"_s, u"Tavorin"_s).setValue(u"yearsAutoSave"_s, false);
            m_yearsWeb = std::make_unique<WebStandIn>();
            auto *brainz = new MusicBrainzModule;
            brainz->setRateLimited(false);
            m_yearsWeb->addModule(brainz);
            QVERIFY(m_yearsWeb->listen() != 0);
            m_yearClient = std::make_unique<MusicBrainz>(ServiceEndpoints::forStandIn(m_yearsWeb->baseUrl()).musicbrainz(), &m_virtual);
            model.setYearClient(m_yearClient.get());
            const QList<Track> candidates = model.yearCandidates(AppModel::YearScope::library).mid(0, songs);
            QCOMPARE(candidates.size(), songs);
            for (const Track &t : candidates) {
                const QString title = MusicBrainz::cleanTitle(t.title);
                brainz->setRecordings(title, t.artist, {{title, 100, u"1969"_s, {}, {t.artist}}, {title, 96, u"1969"_s, {}, {t.artist}}});
            }
            model.findOriginalYears(AppModel::YearScope::library, songs);
            OriginalYearFetcher *fetcher = model.yearFetcher();
            runInVirtualTime(m_virtual, [fetcher] { return fetcher->state() == OriginalYearFetcher::State::finished; }, 120000);
            QCOMPARE(fetcher->stateRaw(), u"finished"_s);
            QVERIFY2(fetcher->items().size() >= songs * 3 / 4, qPrintable(QString::number(fetcher->items().size())));
            QVERIFY(Scenes::shared().open(u"years"_s));
            window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"years"_s));
            QVERIFY(window && QTest::qWaitForWindowExposed(window));
            window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window);
            sheet = window->findChild<OriginalYearsView *>();
            QVERIFY(sheet);
            QTRY_COMPARE(sheet->count(), int(fetcher->items().size()));
            QQuickItem *box = findQuickItem(window->contentItem(), u"yearsTable"_s);
            QVERIFY(box);
            rows = findQuickItem(box, u"careRows"_s);
        } else {
            const QStringList ids = model.tracks().keys().mid(200, songs);
            m_base->standIn->withModel([&ids](PlayerModel &p) {
                for (const QString &id : std::as_const(ids))
                    p.libraryTrack(id)->enabled = false;
            });
            QVERIFY(m_base->load());
            window = m_window;
            window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window);
            model.setShowingUnavailable(true);
            QObject *dialog = nullptr;
            QTRY_VERIFY((dialog = window->findChild<QObject *>(u"unavailable"_s)) && dialog->property("opened").toBool());
            QTRY_VERIFY((sheet = window->findChild<UnavailableSongsSheet *>()));
            auto *content = dialog->property("contentItem").value<QQuickItem *>();
            QVERIFY(content);
            QTRY_VERIFY((rows = findQuickItem(content, u"careRows"_s)));
        }
        QVERIFY(rows);
        QTRY_VERIFY_WITH_TIMEOUT(rows->property("count").toInt() >= songs * 3 / 4, 30000);
        QCOMPARE(rows->property("count").toInt(), sheet->count());
        QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
        QTRY_VERIFY2(rows->property("contentHeight").toReal() > rows->height() * 2, "the table is longer than two of its views");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, 600, OtherWindows::asInTheApp);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(500);
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::take())); }

    void cleanupTestCase()
    {
        if (m_base)
            m_base->model->setYearClient(nullptr);
        closeMainWindow(m_base, m_engine);
        m_yearClient.reset();
        m_yearsWeb.reset();
        AppleMusicCatalog::setShared(nullptr);
        m_catalog.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // Tab walks from the first row to the last, one row after the other, every stop shown
    // inside the list with its ring, then leaves the list; Shift+Tab walks the same stops
    // back from the last row to the first, and leaves the list before it.
    void tabWalksEveryRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("Look Up Vibes, Waiting") << u"review"_s;
        QTest::newRow("Delete 1★ Songs") << u"care"_s;
        QTest::newRow("Guru Discover, list") << u"guruList"_s;
        QTest::newRow("Guru Discover, grid") << u"guruGrid"_s;
    }
    void tabWalksEveryRow()
    {
        QFETCH(QString, list);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        openList(list, window, rows);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *before = window->activeFocusItem();

        QStringList problems;
        QList<int> order;
        const QStringList forward = walk(window, rows, true, problems, order, u"rowtab-%1-row30.png"_s.arg(list));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        QList<int> expected;
        for (int i = 0; i < rows->property("count").toInt(); ++i)
            expected << i;
        QCOMPARE(order, expected);
        QQuickItem *after = window->activeFocusItem();
        QVERIFY(after && !holds(rows, after));
        QTest::qWait(200);
        QVERIFY(saveScreenshot(window, m_shots, u"rowtab-%1-after.png"_s.arg(list)));

        order.clear();
        const QStringList backward = walk(window, rows, false, problems, order);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(order, expected);
        QStringList reversed = backward;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, forward);
        // Out of the list before its first row: back where the walk came from.
        QTRY_COMPARE(window->activeFocusItem(), before);

        if (list == u"review" || list.startsWith(u"guru")) {
            window->close();
        } else {
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!m_base->model->showingDeleteOneStar());
        }
        QTest::qWait(200);
    }

    // A card or row of Guru Discover that Tab reached answers the keys of a focused row:
    // Space and Return play its preview and stop it again (Return does not start a new
    // discovery over the list), the Menu key and Shift+F10 open its song actions menu, and
    // the focus comes back to it, ring and all, when the menu closes. At the window's usual
    // size and at its smallest.
    void guruRowKeys_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("removes");
        const QList<std::tuple<const char *, int, Qt::KeyboardModifiers>> keys{
            {"Space", Qt::Key_Space, Qt::NoModifier},
            {"Return", Qt::Key_Return, Qt::NoModifier},
            {"Menu", Qt::Key_Menu, Qt::NoModifier},
            {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
        for (const char *layout : {"list", "grid"}) {
            for (const QSize size : {QSize(1180, 860), QSize(680, 560)}) {
                for (const auto &[name, key, modifiers] : keys)
                    QTest::addRow("%s %dx%d, %s", layout, size.width(), size.height(), name)
                        << QString::fromLatin1(layout) << size << key << modifiers << false;
            }
            // Remove chosen in the menu opened by the keyboard: the song that takes the
            // removed one's place has the focus.
            QTest::addRow("%s, Menu then Remove", layout)
                << QString::fromLatin1(layout) << QSize(1180, 860) << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
        }
    }
    void guruRowKeys()
    {
        QFETCH(QString, layout);
        QFETCH(QSize, size);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, removes);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        openGuru(layout, size, window, rows);
        if (QTest::currentTestFailed())
            return;
        QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
        focusBefore(window, rows);
        if (QTest::currentTestFailed())
            return;
        GuruDiscover &engine = *m_base->model->discover();
        QStringList ids;
        for (const DiscoverCandidate &c : engine.list())
            ids << c.song.id;
        // Tab on to the 31st song, out of sight at first; for the preview keys, the first
        // song from there on that has a preview (which songs have one depends on the picks).
        const bool previews = key == Qt::Key_Space || key == Qt::Key_Return;
        int target = 30;
        while (previews && target < engine.list().size() && !engine.list().at(target).song.previewURL.has_value())
            ++target;
        QVERIFY2(target < engine.list().size(), "no song from the 31st on has a preview");
        QQuickItem *focused = nullptr;
        for (int press = 0; press < 200 && shownRowOf(rows, focused) != target; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::qWait(20);
            focused = window->activeFocusItem();
        }
        QCOMPARE(shownRowOf(rows, focused), target);
        QString problem;
        (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, 2000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString shot = u"rowtab-guru-%1-%2x%3"_s.arg(layout).arg(size.width()).arg(size.height());
        // A card reached by Tab shows at once: its fade-in is over.
        QTRY_VERIFY(std::ranges::all_of(focused->childItems(), [](const QQuickItem *c) { return c->opacity() == 1.0; }));
        QVERIFY(saveScreenshot(window, m_shots, shot + u"-row30.png"_s));

        const QString id = ids.at(target);
        PreviewPlayer *preview = window->findChild<GuruDiscoverView *>()->preview();
        if (previews) {
            QTest::keyClick(window, Qt::Key(key), modifiers);
            QTRY_COMPARE_WITH_TIMEOUT(preview->playingID(), id, 20000);
            QTest::qWait(300); // a search the key had started would be under way by now
            QVERIFY(!engine.isWorking());
            QStringList now;
            for (const DiscoverCandidate &c : engine.list())
                now << c.song.id;
            QCOMPARE(now, ids);
            QTest::keyClick(window, Qt::Key(key), modifiers);
            QTRY_VERIFY(preview->playingID().isEmpty());
            QCOMPARE(window->activeFocusItem(), focused);
        } else {
            QTest::keyClick(window, Qt::Key(key), modifiers);
            QObject *menu = nullptr;
            QTRY_VERIFY((menu = openPopup(window, u"songActions"_s)));
            QCOMPARE(menu->property("songID").toString(), id);
            QTest::qWait(300);
            QVERIFY(saveScreenshot(window, m_shots, shot + u"-menu.png"_s));
            if (removes) {
                QQuickItem *remove = findQuickItem(window->contentItem(), u"action:remove"_s);
                QVERIFY(remove && remove->isVisible());
                const QPoint at = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint();
                QTest::mouseMove(window, at);
                QTest::qWait(100);
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
                QTRY_VERIFY(!engine.list().isEmpty() && engine.list().at(target).song.id != id);
                QTRY_VERIFY((focused = window->activeFocusItem()) && shownRowOf(rows, focused) == target);
                QVERIFY(focused->objectName().endsWith(u':' + engine.list().at(target).song.id));
                window->close();
                QTest::qWait(200);
                return;
            }
            // Escape closes the menu alone, and the focus is the row's again.
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!menu->property("visible").toBool());
            QTRY_COMPARE(window->activeFocusItem(), focused);
            QVERIFY(window->isVisible());
            (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, 2000);
            QVERIFY2(problem.isEmpty(), qPrintable(u"after the menu: "_s + problem));
        }
        window->close();
        QTest::qWait(200);
    }

    // Look Up Vibes closed while the focus is on a row's tick box, and opened again (or the
    // list switched under the focus): no control the user cannot see holds the focus, no
    // ring is drawn round nothing, and Space ticks no song.
    void noKeyActsOnARowOutOfSight_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window closed and opened again") << u"reopened"_s;
        QTest::newRow("list switched by its segment") << u"switched"_s;
    }
    void noKeyActsOnARowOutOfSight()
    {
        QFETCH(QString, how);
        fiftySongsWaiting();
        QQuickWindow *window = vibesWindow();
        QVERIFY(window);
        VibeReviewList *list = review(window);
        list->setShow(u"waiting"_s);
        QQuickItem *rows = findQuickItem(window->contentItem(), u"reviewRows"_s);
        QVERIFY(rows);
        QTRY_VERIFY_WITH_TIMEOUT(rows->property("count").toInt() >= songs, 30000);
        const int count = rows->property("count").toInt();
        // The focus on the third row's tick box, as Tab puts it there.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowAt(rows, 2)));
        QQuickItem *tick = nullptr;
        QTRY_VERIFY((tick = findQuickItem(row, u"tick"_s)));
        QTest::keyClick(window, Qt::Key_Tab);
        tick->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), tick);
        QTRY_VERIFY(tick->property("visualFocus").toBool());
        QVERIFY(list->ticked().isEmpty());

        if (how == u"reopened") {
            window->close();
            QTRY_VERIFY(!window->isVisible());
            QTest::qWait(200);
            window = vibesWindow();
            QVERIFY(window);
            QCOMPARE(review(window), list);
            QCOMPARE(list->show(), u"run"_s);
        } else {
            list->setShow(u"run"_s);
        }
        QTest::qWait(400);
        // Whatever holds the focus can be seen where it is; no ring is drawn round a row
        // out of sight.
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused);
        if (focused != window->contentItem() && holds(rows, focused)) {
            QVERIFY2(focused == rows || shownRowOf(rows, focused) >= 0,
                     qPrintable(u"the focus is on a row the list does not show: "_s + stopName(rows, focused)));
        }
        if (QQuickItem *ring = windowRingOf(window); ring && ring->isVisible()) {
            QVERIFY2(focused->isVisible() && (!holds(rows, focused) || focused == rows || shownRowOf(rows, focused) >= 0),
                     "a ring is drawn round a control out of sight");
        }
        QVERIFY(saveScreenshot(window, m_shots, u"rowtab-vibes-%1.png"_s.arg(how)));

        // Space acts on nothing out of sight.
        QTest::keyClick(window, Qt::Key_Space);
        QTest::qWait(300);
        QVERIFY2(list->ticked().isEmpty(), qPrintable(u"Space ticked %1 song(s) out of sight"_s.arg(list->ticked().size())));
        list->setShow(u"waiting"_s);
        QTRY_COMPARE(rows->property("count").toInt(), count);
        QCOMPARE(list->selectedChip(), u"0 of %1 selected"_s.arg(list->selectable().size()));
        window->close();
        QTest::qWait(200);
    }

    // A care table as a desktop table: Tab from the control before it enters it on its
    // first row; Down walks every row, each focused in view with its ring and selected
    // alone; Shift and the arrows extend the selection, Ctrl and the arrows move without
    // choosing, Ctrl+Space and Space take a row in or out; the Menu key and Shift+F10 open
    // the row's menu; Tab leaves the table for the window's buttons, which act on the rows
    // chosen by key.
    void tableKeysChooseRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Find Original Years") << u"years"_s;
        QTest::newRow("Unavailable Songs") << u"unavailable"_s;
    }
    void tableKeysChooseRows()
    {
        QFETCH(QString, table);
        QQuickWindow *window = nullptr;
        CareSheet *sheet = nullptr;
        QQuickItem *rows = nullptr;
        openTable(table, window, sheet, rows);
        if (QTest::currentTestFailed())
            return;
        const int count = rows->property("count").toInt();
        const QStringList ids = sheet->ids();
        using Ids = QSet<QString>;

        QQuickItem *before = controlBefore(rows);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), before);
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY2(focused && holds(rows, focused),
                 qPrintable(u"Tab went from %1 to %2, not into the table"_s.arg(describe(before), describe(focused))));

        QStringList problems;
        int reached = 0;
        for (int row = 0; row < count; ++row) {
            if (row > 0)
                QTest::keyClick(window, Qt::Key_Down);
            QTest::qWait(30);
            focused = window->activeFocusItem();
            const int at = focused && holds(rows, focused) ? shownRowOf(rows, focused) : -1;
            if (at != row) {
                problems << u"after %1 Down: the focus is on row %2 (%3)"_s.arg(row).arg(at).arg(describe(focused));
                break;
            }
            QString problem;
            (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, 2000);
            if (!problem.isEmpty())
                problems << u"row %1: "_s.arg(row) + problem;
            if (row > 0 && sheet->selection() != Ids{ids[row]})
                problems << u"row %1: %2 row(s) selected, not this one alone"_s.arg(row).arg(sheet->selection().size());
            ++reached;
            if (row == 30) {
                QTest::qWait(200);
                QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-%1-row30.png"_s.arg(table)));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        QCOMPARE(reached, count);

        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(sheet->selection(), Ids{ids[0]});
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), 0);
        QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1], ids[2]}));
        QTest::keyClick(window, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        QTest::keyClick(window, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), 3);
        QTest::keyClick(window, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1], ids[3]}));
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        QTest::keyClick(window, Qt::Key_End);
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), count - 1);
        QTRY_VERIFY(problemAt(window, rows, window->activeFocusItem()).isEmpty());
        QCOMPARE(sheet->selection(), Ids{ids[count - 1]});

        // At the smallest size the table has (the window's, or the main window's for the
        // sheet): Up shows the row it reaches with its ring all the same. The last row, gone
        // from sight as the table shrank, takes no key: the first Up gives the focus to the
        // table, the next one moves from that row.
        QQuickWindow *outer = table == u"years" ? window : m_window;
        const QSize size = outer->size();
        const QSize smallest = table == u"years" ? outer->minimumSize() : QSize(800, 560);
        outer->resize(smallest);
        QTRY_COMPARE(outer->size(), smallest);
        // A frame drawn at that size: the window has laid itself out for it.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        QTRY_VERIFY(!drawn.isEmpty());
        if (!problemAt(window, rows, window->activeFocusItem()).isEmpty()) {
            QTest::keyClick(window, Qt::Key_Up);
            QTRY_COMPARE(window->activeFocusItem(), rows);
        }
        QTest::keyClick(window, Qt::Key_Up);
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), count - 2);
        QTRY_VERIFY2(problemAt(window, rows, window->activeFocusItem()).isEmpty(),
                     qPrintable(problemAt(window, rows, window->activeFocusItem())));
        QTest::qWait(200);
        QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-%1-narrow.png"_s.arg(table)));
        outer->resize(size);
        QTest::qWait(300);

        // The row's menu, by the Menu key and by Shift+F10, on the focused row; Escape
        // closes it and the row keeps the focus.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}, std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            QQuickItem *show = nullptr;
            QTest::keyClick(window, key, modifiers);
            QTRY_VERIFY2((show = shownItem(window, u"rowMenuShow"_s)), "no row menu opened");
            QVERIFY(show->isEnabled());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!shownItem(window, u"rowMenuShow"_s));
            QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), count - 2);
        }

        if (table == u"years") {
            auto *years = static_cast<OriginalYearsView *>(sheet);
            QTest::keyClick(window, Qt::Key_Home);
            QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(years->saveTitle(), u"Save Selected (2)"_s);
            QVERIFY2(tabTo(window, rows, u"saveSelected"_s), qPrintable(describe(window->activeFocusItem())));
            QVERIFY(window->activeFocusItem()->isEnabled());
            QTest::qWait(200);
            QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-years-save.png"_s));
            QTest::keyClick(window, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(years->savedChip(), u"2 saved"_s, 20000);
            // Save Selected has nothing left to save, and Play is reached all the same.
            QVERIFY2(tabTo(window, rows, u"playYears"_s), qPrintable(describe(window->activeFocusItem())));
            QCOMPARE(years->playTitle(), u"Play 2 Selected"_s);
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(!window->isVisible());
            QSettings(u"velstrad"_s, u"Tavorin"_s).remove(u"yearsAutoSave"_s);
        } else {
            const auto revealed = [this] { return m_base->standIn->withModel([](PlayerModel &p) { return p.revealedTrackID(); }); };
            const auto databaseID = [this](const QString &id) { return m_base->model->tracks().value(id).databaseID; };
            // Return on a row is the sheet's Done (its test is the care window test's).
            QTest::keyClick(window, Qt::Key_Home);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(sheet->selection(), Ids{ids[1]});
            QVERIFY2(tabTo(window, rows, u"showUnavailable"_s), qPrintable(describe(window->activeFocusItem())));
            QVERIFY(window->activeFocusItem()->isEnabled());
            QTest::qWait(200);
            QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-unavailable-show.png"_s));
            QTest::keyClick(window, Qt::Key_Space);
            QTRY_COMPARE(revealed(), databaseID(ids[1]));
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!m_base->model->showingUnavailable());
        }
        QTest::qWait(200);
    }

    // Settings › Genre & Vibe: Tab walks the guide's taxonomy family by family, each in view
    // with its ring, then leaves the page; Shift+Tab walks them back. Space and Return open
    // and close the family that has the focus, as a click does.
    void guideFamiliesByKeys()
    {
        SettingsTabs::openOn(u"Genre & Vibe"_s);
        QQuickWindow *window = nullptr;
        QTRY_VERIFY((window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"settings"_s))) && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        auto *guide = window->findChild<GuidePaneModel *>();
        QVERIFY(guide);
        guide->setShown(u"Genre"_s);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = findQuickItem(window->contentItem(), u"guideScroll"_s)) && list->isVisible());
        int families = 0;
        for (const QVariant &row : GuidePaneModel::rows(u"Genre"_s)) {
            if (row.toMap().value(u"kind"_s).toString() == u"taxonomy"_s)
                families = int(row.toMap().value(u"rows"_s).toList().size());
        }
        QCOMPARE(families, 35);
        QStringList expected;
        for (int n = 1; n <= families; ++n)
            expected << u"family%1"_s.arg(n);
        QQuickItem *edit = findQuickItem(window->contentItem(), u"editNames"_s);
        QVERIFY(edit);
        edit->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), edit);

        const auto names = [](const QStringList &stops) {
            QStringList out;
            for (const QString &stop : stops)
                out << stop.section(u' ', -1);
            return out;
        };
        QStringList problems;
        QList<int> order;
        const QStringList forward = names(walk(window, list, true, problems, order));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        QCOMPARE(forward, expected);
        QStringList backward = names(walk(window, list, false, problems, order));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, expected);
        QTRY_COMPARE(window->activeFocusItem(), edit);

        // The twentieth family by Tab, opened by Space and closed by Return; at the
        // window's size and at a narrow one.
        for (int press = 0; press < 20; ++press)
            QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *family = window->activeFocusItem();
        QVERIFY(family);
        QCOMPARE(family->objectName(), u"family20"_s);
        QVERIFY(!family->property("open").toBool());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(family->property("open").toBool());
        QTRY_VERIFY2(problemAt(window, list, family).isEmpty(), qPrintable(problemAt(window, list, family)));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"guide-family20-open.png"_s));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!family->property("open").toBool());
        const QSize size = window->size();
        window->resize(window->minimumWidth() > 0 ? window->minimumWidth() : 640, size.height());
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Return);
        family = window->activeFocusItem();
        QCOMPARE(family->objectName(), u"family21"_s);
        QTRY_VERIFY(family->property("open").toBool());
        QTRY_VERIFY2(problemAt(window, list, family).isEmpty(), qPrintable(problemAt(window, list, family)));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"guide-family21-narrow.png"_s));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!family->property("open").toBool());
        window->resize(size);
        window->close();
        QTest::qWait(200);
    }

private:
    std::unique_ptr<WebStandIn> m_web;
    std::unique_ptr<AppleMusicCatalog> m_catalog;
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    VirtualClock m_virtual;
    std::unique_ptr<WebStandIn> m_yearsWeb;
    std::unique_ptr<MusicBrainz> m_yearClient;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestRowTabWindow>(argc, argv, u"TavorinRowTabTest"_s);
}

#include "tst_rowtabwindow.moc"
