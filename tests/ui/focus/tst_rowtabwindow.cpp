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
#include "columnfixture.h"
#include "deleteonestarsheet.h"
#include "focusrings.h"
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
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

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
        if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }, PatientWaits::limitMs()))
            return nullptr;
        return window;
    }
    VibeReviewList *review(QQuickWindow *window) { return window->findChild<VibeReviewList *>(); }

    // Fifty songs of the library, each with two vibes waiting for a decision (or, without
    // suggestions, each looked up with no result).
    void fiftySongsWaiting(bool suggested = true, VibeConfidence confidence = VibeConfidence::medium)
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
            for (int d = 0; d < (suggested ? 2 : 0); ++d) {
                VibeSuggestion suggestion;
                suggestion.name = definitions.at(d).name;
                suggestion.confidence = confidence;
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
        if (list.startsWith(u"review")) {
            const QString show = list.section(u':', 1).isEmpty() ? u"waiting"_s : list.section(u':', 1);
            fiftySongsWaiting(show != u"nothing");
            window = vibesWindow();
            QVERIFY(window);
            review(window)->setShow(show);
            rows = findQuickItem(window->contentItem(), u"reviewRows"_s);
        } else if (list.startsWith(u"guru")) {
            openGuru(list.mid(4).toLower(), {1180, 860}, window, rows);
            if (QTest::currentTestFailed())
                return;
        } else {
            // Delete 1★ Songs over fifty songs rated one star.
            // A few more than the list needs: a case may have deleted some.
            QStringList ids = m_base->model->tracks().keys().mid(100, songs + 4);
            m_base->standIn->withModel([&ids](PlayerModel &p) {
                for (const QString &id : std::as_const(ids)) {
                    if (auto *track = p.libraryTrack(id)) {
                        track->rating = 20;
                        track->ratingComputed = false;
                    }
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
    // The menu open in the window's popup layer, if one is.
    static QObject *openMenu(QQuickWindow *window)
    {
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                if (QObject *popup = popupItem->parent(); popup && popup->inherits("QQuickMenu") && popup->property("opened").toBool())
                    return popup;
            }
        }
        return nullptr;
    }
    // The song a row's menu acts on: the one it names, the one its rows are for, or the row's
    // it was made in.
    static QString menuSong(QObject *menu)
    {
        if (const QString id = menu->property("songID").toString(); !id.isEmpty())
            return id;
        if (const QStringList targets = menu->property("targets").toStringList(); targets.size() == 1)
            return targets.first();
        return menu->parent() ? menu->parent()->objectName().section(u':', 1) : QString();
    }
    // What is wrong with the row's menu asked for by that key on the focused control: empty
    // when it opens for the row's song beside the control (not where the pointer rests), with
    // its first item chosen, and Escape gives the control its focus back.
    QString menuProblem(QQuickWindow *window, QQuickItem *rows, QQuickItem *focused, int key, Qt::KeyboardModifiers modifiers,
                        const QString &shot = {})
    {
        const int index = shownRowOf(rows, focused);
        QQuickItem *row = index >= 0 ? rowAt(rows, index) : nullptr;
        if (!row)
            return u"the focus is in no row"_s;
        const QString id = row->objectName().section(u':', 1);
        if (!pressKeyOn(focused, Qt::Key(key), modifiers))
            return u"the key went unpressed"_s;
        QObject *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = openMenu(window)) != nullptr; }, PatientWaits::limitMs()))
            return u"no menu opened"_s;
        if (menuSong(menu) != id)
            return u"the menu is for %1, not the row's %2"_s.arg(menuSong(menu), id);
        auto *popupItem = menu->property("contentItem").value<QQuickItem *>();
        popupItem = popupItem ? popupItem->parentItem() : nullptr;
        if (!popupItem)
            return u"the menu has no item"_s;
        (void)QTest::qWaitFor([&] { return popupItem->height() > 0 && popupItem->opacity() == 1.0; }, PatientWaits::limitMs());
        const QRectF at = sceneRect(popupItem);
        const QRectF by = sceneRect(focused);
        const qreal gapY = std::max({0.0, at.top() - by.bottom(), by.top() - at.bottom()});
        const qreal gapX = std::max({0.0, at.left() - by.right(), by.left() - at.right()});
        QString problem;
        if (gapY > 40 || gapX > 60)
            problem = u"the menu opened at %1,%2, away from the focused control at %3,%4"_s.arg(at.x()).arg(at.y()).arg(by.x()).arg(by.y());
        const int current = menu->property("currentIndex").toInt();
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, std::max(0, current)));
        if (problem.isEmpty() && (current < 0 || !first || !first->property("highlighted").toBool()))
            problem = u"no item of the menu is chosen"_s;
        if (!shot.isEmpty()) {
            QTest::qWait(300);
            if (!saveScreenshot(window, m_shots, shot))
                problem += u" no screenshot"_s;
        }
        pressKeyIn(window, menu, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, PatientWaits::limitMs()))
            return u"Escape left the menu open"_s;
        if (!QTest::qWaitFor([&] { return window->activeFocusItem() == focused; }, PatientWaits::limitMs()))
            return problem + u" the focus went to %1, not back to the row's control"_s.arg(describe(window->activeFocusItem()));
        // The Escape closed the menu alone: the list and its row are still shown.
        QTest::qWait(300);
        if (window->activeFocusItem() != focused || !FocusRings::seen(focused))
            return problem + u" after the menu the focus is on %1"_s.arg(describe(window->activeFocusItem()));
        return problem;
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

    // Closes what a test opened: a window of its own, or the main window's sheets (by
    // Escape, as a user would, when asked).
    void closeOpened(QQuickWindow *window, bool byEscape = false)
    {
        if (window != m_window) {
            window->close();
        } else if (byEscape) {
            pressKey(window, Qt::Key_Escape);
            QTRY_VERIFY(!m_base->model->showingDeleteOneStar());
        } else {
            m_base->model->setShowingUnavailable(false);
            m_base->model->setShowingDeleteOneStar(false);
        }
        QTest::qWait(200);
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
                pressKey(window, Qt::Key_Tab);
            else
                pressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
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
            pressKey(window, Qt::Key_Tab);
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
    // A case that needs findings, not a look-up of its own, passes `lookUp` false: the
    // findings of an earlier case serve it (the library has songs for a few look-ups only).
    void openTable(const QString &table, QQuickWindow *&window, CareSheet *&sheet, QQuickItem *&rows, bool lookUp = true)
    {
        window = nullptr;
        sheet = nullptr;
        rows = nullptr;
        AppModel &model = *m_base->model;
        if (table == u"years" && !lookUp && model.yearFetcher()->items().size() >= songs * 3 / 4) {
            QVERIFY(Scenes::shared().open(u"years"_s));
            window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"years"_s));
            QVERIFY(window && QTest::qWaitForWindowExposed(window));
            window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window);
            sheet = window->findChild<OriginalYearsView *>();
            QVERIFY(sheet);
            QTRY_COMPARE(sheet->count(), int(model.yearFetcher()->items().size()));
            QQuickItem *box = findQuickItem(window->contentItem(), u"yearsTable"_s);
            QVERIFY(box);
            rows = findQuickItem(box, u"careRows"_s);
        } else if (table == u"years") {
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


    // The popup's own item in the window's popup layer.
    static QQuickItem *itemOfPopup(QQuickWindow *window, const QObject *popup)
    {
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                if (popupItem->parent() == popup)
                    return popupItem;
            }
        }
        return nullptr;
    }
    // What a list shows at its top: the first row there (-1: its header) and where that
    // row's top lies, from the list's top.
    // A row is named by what it shows (its objectName, a song's) where it has a name: a
    // list whose songs move keeps its place when the same song stays where it was.
    struct Shown
    {
        int row = -1;
        QString name;
        qreal offset = 0;
        [[nodiscard]] QString text() const
        {
            return (row < 0 ? u"header"_s : u"row %1 (%2)"_s.arg(row).arg(name)) + u" at %1"_s.arg(qRound(offset));
        }
        [[nodiscard]] bool sameAs(const Shown &other) const
        {
            const bool same = name.isEmpty() || other.name.isEmpty() ? row == other.row : name == other.name;
            return same && std::abs(offset - other.offset) < 1.5;
        }
    };
    static Shown shownAtTop(QQuickItem *list)
    {
        const qreal x = list->property("contentX").toReal();
        const qreal y = list->property("contentY").toReal();
        Shown shown;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, shown.row), Q_ARG(qreal, x + list->width() / 2), Q_ARG(qreal, y + 1));
        if (shown.row >= 0) {
            // A grid's cell at the middle may be a gap: the row's first cell.
            if (QQuickItem *row = rowAt(list, shown.row)) {
                shown.offset = row->y() - y;
                shown.name = row->objectName();
            }
        } else if (auto *header = list->property("headerItem").value<QQuickItem *>()) {
            shown.offset = header->y() - y;
        }
        return shown;
    }
    static QPoint scenePoint(const QQuickItem *item, QPointF at) { return item->mapToScene(at).toPoint(); }

    // The Up Next list of the main window with sixty songs queued after the playing one.
    void openUpNext(QQuickWindow *&window, QQuickItem *&rows)
    {
        if (!m_songs)
            m_songs = std::make_unique<ColumnFixture>(*m_base);
        if (m_songs->upNextIDs().size() < 40) {
            m_songs->play(0);
            m_songs->queue(1, 60);
            QTRY_VERIFY(m_songs->upNextIDs().size() >= 40); // the engine may leave a song out
        }
        window = m_window;
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY((rows = findQuickItem(window->contentItem(), u"upNextRows"_s)) && rows->isVisible());
        QTRY_VERIFY(rows->property("count").toInt() >= 40);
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
        if (!m_table.isEmpty())
            qInfo().noquote() << "Where the lists stood:\n" + m_table.join(u'\n');
        m_songs.reset();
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

        closeOpened(window, true);
    }

    // Lists whose rows are walked control by control and have a right-click menu: Tab
    // reaches every row, and the Menu key and Shift+F10 on a row's control (the first row,
    // one out of sight at first, the last) open that row's menu beside the control with its
    // first item chosen; Escape gives the control its focus back.
    void rowMenuByKeys_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("Look Up Vibes, Waiting") << u"review:waiting"_s;
        QTest::newRow("Look Up Vibes, All looked up") << u"review:all"_s;
        QTest::newRow("Look Up Vibes, No result") << u"review:nothing"_s;
        QTest::newRow("Delete 1★ Songs") << u"care"_s;
    }
    void rowMenuByKeys()
    {
        QFETCH(QString, list);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        openList(list, window, rows);
        if (QTest::currentTestFailed())
            return;
        const int count = rows->property("count").toInt();
        QStringList problems;
        QList<int> order;
        walk(window, rows, true, problems, order);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 12).join(u'\n')));
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        QStringList results;
        for (const int target : {0, 30, count - 1}) {
            // From the list's top, the focus out of it (a focused row would be kept in view).
            FocusRings::rest(window);
            QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
            QTRY_VERIFY(rowAt(rows, 0));
            focusBefore(window, rows);
            if (QTest::currentTestFailed())
                return;
            QQuickItem *focused = nullptr;
            for (int press = 0; press < count * 12 && shownRowOf(rows, focused) != target; ++press) {
                pressKey(window, Qt::Key_Tab);
                QTest::qWait(10);
                focused = window->activeFocusItem();
            }
            QCOMPARE(shownRowOf(rows, focused), target);
            QTRY_VERIFY2(problemAt(window, rows, focused).isEmpty(), qPrintable(problemAt(window, rows, focused)));
            // The pointer rests far from the row: the menu opens by the row all the same.
            QTest::mouseMove(window, QPoint(window->width() - 4, 4));
            for (const auto &[key, modifiers, keyName] :
                 {std::tuple{Qt::Key_Menu, Qt::KeyboardModifiers(), "Menu"}, std::tuple{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier), "Shift+F10"}}) {
                const QString shot = target == 30 && key == Qt::Key_Menu
                    ? u"rowmenu-%1-row30.png"_s.arg(QString(list).replace(u':', u'-')) : QString();
                const QString problem = menuProblem(window, rows, focused, key, modifiers, shot);
                results << u"row %1 %2: %3"_s.arg(target).arg(QString::fromLatin1(keyName), problem.isEmpty() ? u"opens"_s : problem);
                if (!problem.isEmpty())
                    problems << results.constLast();
            }
        }
        qInfo("%s: rows reached %lld/%d; %s", qPrintable(name), qlonglong(order.size()), count, qPrintable(results.join(u"; "_s)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(order.size(), count);

        closeOpened(window, true);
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
            pressKey(window, Qt::Key_Tab);
            QTest::qWait(20);
            focused = window->activeFocusItem();
        }
        QCOMPARE(shownRowOf(rows, focused), target);
        QString problem;
        (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, PatientWaits::limitMs());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString shot = u"rowtab-guru-%1-%2x%3"_s.arg(layout).arg(size.width()).arg(size.height());
        // A card reached by Tab shows at once: its fade-in is over.
        QTRY_VERIFY(std::ranges::all_of(focused->childItems(), [](const QQuickItem *c) { return c->opacity() == 1.0; }));
        QVERIFY(saveScreenshot(window, m_shots, shot + u"-row30.png"_s));

        const QString id = ids.at(target);
        PreviewPlayer *preview = window->findChild<GuruDiscoverView *>()->preview();
        if (previews) {
            pressKeyOn(focused, Qt::Key(key), modifiers);
            QTRY_COMPARE_WITH_TIMEOUT(preview->playingID(), id, 20000);
            QTest::qWait(300); // a search the key had started would be under way by now
            QVERIFY(!engine.isWorking());
            QStringList now;
            for (const DiscoverCandidate &c : engine.list())
                now << c.song.id;
            QCOMPARE(now, ids);
            pressKeyOn(focused, Qt::Key(key), modifiers);
            QTRY_VERIFY(preview->playingID().isEmpty());
            QCOMPARE(window->activeFocusItem(), focused);
        } else {
            pressKeyOn(focused, Qt::Key(key), modifiers);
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
            pressKeyIn(window, menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->property("visible").toBool());
            QTRY_COMPARE(window->activeFocusItem(), focused);
            QVERIFY(window->isVisible());
            (void)QTest::qWaitFor([&] { return (problem = problemAt(window, rows, focused)).isEmpty(); }, PatientWaits::limitMs());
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
        pressKey(window, Qt::Key_Tab);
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
        pressKey(window, Qt::Key_Space);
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
        pressKey(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY2(focused && holds(rows, focused),
                 qPrintable(u"Tab went from %1 to %2, not into the table"_s.arg(describe(before), describe(focused))));

        QStringList problems;
        int reached = 0;
        for (int row = 0; row < count; ++row) {
            if (row > 0)
                pressKey(window, Qt::Key_Down);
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

        pressKey(window, Qt::Key_Home);
        QTRY_COMPARE(sheet->selection(), Ids{ids[0]});
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), 0);
        pressKey(window, Qt::Key_Down, Qt::ShiftModifier);
        pressKey(window, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1], ids[2]}));
        pressKey(window, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        pressKey(window, Qt::Key_Down, Qt::ControlModifier);
        pressKey(window, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), 3);
        pressKey(window, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1], ids[3]}));
        pressKey(window, Qt::Key_Space);
        QCOMPARE(sheet->selection(), (Ids{ids[0], ids[1]}));
        pressKey(window, Qt::Key_End);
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
        // A frame drawn at that size, and the table and its focused row at rest in it (a
        // busy machine lays them out over several frames): only then does it show whether
        // the last row is still in sight.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        QTRY_VERIFY(!drawn.isEmpty());
        QVERIFY(waitAtRest(rows));
        if (QQuickItem *focused = window->activeFocusItem(); focused && focused != rows)
            QVERIFY(waitAtRest(focused));
        if (!problemAt(window, rows, window->activeFocusItem()).isEmpty()) {
            pressKey(window, Qt::Key_Up);
            QTRY_COMPARE(window->activeFocusItem(), rows);
        }
        pressKey(window, Qt::Key_Up);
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
            pressKey(window, key, modifiers);
            QTRY_VERIFY2((show = shownItem(window, u"rowMenuShow"_s)), "no row menu opened");
            QVERIFY(show->isEnabled());
            pressKey(window, Qt::Key_Escape);
            QTRY_VERIFY(!shownItem(window, u"rowMenuShow"_s));
            QTRY_COMPARE(shownRowOf(rows, window->activeFocusItem()), count - 2);
        }

        if (table == u"years") {
            auto *years = static_cast<OriginalYearsView *>(sheet);
            pressKey(window, Qt::Key_Home);
            pressKey(window, Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(years->saveTitle(), u"Save Selected (2)"_s);
            QVERIFY2(tabTo(window, rows, u"saveSelected"_s), qPrintable(describe(window->activeFocusItem())));
            QVERIFY(window->activeFocusItem()->isEnabled());
            QTest::qWait(200);
            QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-years-save.png"_s));
            pressKey(window, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(years->savedChip(), u"2 saved"_s, 20000);
            // Save Selected has nothing left to save: the focus it held goes to the window's
            // default action, with its ring.
            auto *def = window->property("defaultButton").value<QQuickItem *>();
            QVERIFY(def);
            QTRY_VERIFY2(window->activeFocusItem() == def,
                         qPrintable(u"after Save Selected the focus is on "_s + describe(window->activeFocusItem())));
            QTRY_VERIFY2(shownRing(window, def), "the default action has the focus but shows no ring");
            QTest::qWait(200);
            QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-years-saved.png"_s));
            QCOMPARE(years->playTitle(), u"Play 2 Selected"_s);
            // Play by the keys: Return works the button they reached.
            QVERIFY2(tabTo(window, rows, u"playYears"_s), qPrintable(describe(window->activeFocusItem())));
            pressKey(window, Qt::Key_Return);
            QTRY_VERIFY(!window->isVisible());
            QSettings(u"velstrad"_s, u"Tavorin"_s).remove(u"yearsAutoSave"_s);
        } else {
            const auto revealed = [this] { return m_base->standIn->withModel([](PlayerModel &p) { return p.revealedTrackID(); }); };
            const auto databaseID = [this](const QString &id) { return m_base->model->tracks().value(id).databaseID; };
            // Return on a row is the sheet's Done (its test is the care window test's).
            pressKey(window, Qt::Key_Home);
            pressKey(window, Qt::Key_Down);
            QCOMPARE(sheet->selection(), Ids{ids[1]});
            QVERIFY2(tabTo(window, rows, u"showUnavailable"_s), qPrintable(describe(window->activeFocusItem())));
            QVERIFY(window->activeFocusItem()->isEnabled());
            QTest::qWait(200);
            QVERIFY(saveScreenshot(window, m_shots, u"tablekeys-unavailable-show.png"_s));
            pressKey(window, Qt::Key_Space);
            QTRY_COMPARE(revealed(), databaseID(ids[1]));
            pressKey(window, Qt::Key_Escape);
            QTRY_VERIFY(!m_base->model->showingUnavailable());
        }
        QTest::qWait(200);
    }

    // Every list whose rows have a menu keeps its place when the menu closes: by Escape, by
    // a choice (Song Info, where the menu has it, closed in turn by Escape; Pin in Guru, which
    // needs no queue running), by a click outside; the menu opened by a right-click on a row,
    // and by the Menu key on a focused row where the rows take the keyboard. The first row
    // shown is the same before and after. A function a group of lists, as QtTest's time limit
    // holds for a function with all its rows.
    void menuKeepsUpNextsPlace_data() { placeCases({{"upNext", false}, {"playing", false}}); }
    void menuKeepsUpNextsPlace() { menuKeepsTheListsPlace(); }
    void menuKeepsGurusPlace_data() { placeCases({{"guruList", true}, {"guruGrid", true}}); }
    void menuKeepsGurusPlace() { menuKeepsTheListsPlace(); }
    void menuKeepsTheReviewListsPlace_data() { placeCases({{"review", true}}); }
    void menuKeepsTheReviewListsPlace() { menuKeepsTheListsPlace(); }
    void menuKeepsTheCareTablesPlace_data() { placeCases({{"years", true}, {"unavailable", true}}); }
    void menuKeepsTheCareTablesPlace() { menuKeepsTheListsPlace(); }
    void menuKeepsDeleteOneStarsPlace_data() { placeCases({{"deleteOneStar", true}}); }
    void menuKeepsDeleteOneStarsPlace() { menuKeepsTheListsPlace(); }

private:
    // The cases of those lists, and whether their rows take the keyboard's focus (Up Next's
    // rows are the pointer's alone).
    static void placeCases(const QList<std::pair<const char *, bool>> &lists)
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("close");
        for (const auto &[list, keys] : lists) {
            for (const bool byKeys : {false, true}) {
                if (byKeys && !keys)
                    continue;
                for (const char *close : {"Escape", "choice", "click outside"})
                    QTest::addRow("%s, %s, %s", list, byKeys ? "Menu key" : "right-click", close)
                        << QString::fromLatin1(list) << byKeys << QString::fromLatin1(close);
            }
        }
    }
    void menuKeepsTheListsPlace()
    {
        QFETCH(QString, list);
        QFETCH(bool, byKeys);
        QFETCH(QString, close);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        CareSheet *sheet = nullptr;
        if (list == "upNext"_L1 || list == "playing"_L1)
            openUpNext(window, rows);
        else if (list == "years"_L1 || list == "unavailable"_L1)
            openTable(list, window, sheet, rows);
        else
            openList(list == "guruList"_L1 ? u"guruList"_s : list == "guruGrid"_L1 ? u"guruGrid"_s : list, window, rows);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(window && rows);
        // A menu an earlier case left open closes first.
        for (QObject *open : openPopups(window)) {
            if (open->inherits("QQuickMenu"))
                QMetaObject::invokeMethod(open, "close");
        }
        const bool guru = list.startsWith("guru"_L1);
        const bool table = list == "years"_L1 || list == "unavailable"_L1 || list == "deleteOneStar"_L1;

        // The row whose menu opens: the 31st, scrolled to the list's top and a little more
        // (the playing row: the list's header, partly scrolled away).
        QPoint at;
        if (byKeys) {
            QQuickItem *focused = nullptr;
            if (guru || list == "review"_L1 || list == "deleteOneStar"_L1) {
                // Rows walked control by control: Tab from the control before the list on to
                // the 31st row.
                QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
                focusBefore(window, rows);
                const int presses = rows->property("count").toInt() * 12;
                for (int press = 0; press < presses && shownRowOf(rows, focused) != 30; ++press) {
                    pressKey(window, Qt::Key_Tab);
                    QTest::qWait(20);
                    focused = window->activeFocusItem();
                }
            } else {
                QQuickItem *before = controlBefore(rows);
                QVERIFY(before);
                before->forceActiveFocus(Qt::TabFocusReason);
                pressKey(window, Qt::Key_Tab);
                for (int press = 0; press < 30; ++press)
                    pressKey(window, Qt::Key_Down);
                focused = window->activeFocusItem();
            }
            QCOMPARE(shownRowOf(rows, focused), 30);
        } else if (list == "playing"_L1) {
            QMetaObject::invokeMethod(rows, "positionViewAtBeginning");
            QVERIFY(waitAtRest(rows));
            auto *header = rows->property("headerItem").value<QQuickItem *>();
            QQuickItem *playing = header ? header->property("playingRow").value<QQuickItem *>() : nullptr;
            QVERIFY(playing && playing->isVisible());
            const qreal top = playing->mapToItem(rows->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
            rows->setProperty("contentY", top + 12);
            QVERIFY(waitAtRest(rows));
            at = scenePoint(playing, QPointF(playing->width() / 2 - 40, playing->height() - 14));
        } else {
            QMetaObject::invokeMethod(rows, "positionViewAtIndex", Q_ARG(int, 30), Q_ARG(int, 1 /* Beginning */));
            rows->setProperty("contentY", rows->property("contentY").toReal() + 7);
            QVERIFY(waitAtRest(rows));
            at = scenePoint(rows, QPointF(rows->width() / 2 - 40, rows->height() * 0.4));
        }
        QVERIFY(waitAtRest(rows));
        QTest::mouseMove(window, byKeys ? QPoint(window->width() - 30, window->height() - 30) : at);
        QTest::qWait(150);
        const Shown before = shownAtTop(rows);

        const QList<QObject *> already = openPopups(window);
        if (byKeys)
            pressKey(window, Qt::Key_Menu);
        else
            QTest::mouseClick(window, Qt::RightButton, {}, at);
        QObject *menu = nullptr;
        QTRY_VERIFY2([&] {
            for (QObject *p : openPopups(window)) {
                if (!already.contains(p))
                    menu = p;
            }
            return menu != nullptr;
        }(), "no menu opened");
        QQuickItem *menuItem = itemOfPopup(window, menu);
        QVERIFY(menuItem);
        QTest::qWait(200);
        const QString shotName = byKeys ? list + u"-keys"_s : list;
        if (close == "Escape"_L1)
            QVERIFY(saveScreenshot(window, m_shots, u"listplace-%1-menu.png"_s.arg(shotName)));

        if (close == "Escape"_L1) {
            pressKeyIn(window, menu, Qt::Key_Escape);
        } else if (close == "choice"_L1) {
            const QString name = guru ? u"action:pin"_s : table ? u"rowMenuShow"_s : u"menu:songInfo"_s;
            QQuickItem *choice = nullptr;
            QTRY_VERIFY2((choice = findQuickItem(menuItem, name)) && choice->isVisible() && choice->isEnabled(), qPrintable(name));
            if (byKeys) {
                for (int press = 0; press < 30 && !choice->property("highlighted").toBool(); ++press)
                    pressKeyIn(window, menu, Qt::Key_Down);
                QVERIFY2(choice->property("highlighted").toBool(), "Down reached no choice");
                pressKeyIn(window, menu, Qt::Key_Return);
            } else {
                const QPoint on = scenePoint(choice, QPointF(choice->width() / 2, choice->height() / 2));
                QTest::mouseMove(window, on);
                QTest::qWait(100);
                QTest::mouseClick(window, Qt::LeftButton, {}, on);
            }
        } else {
            // Beside the list, on nothing that acts: the band just above it (above Up Next's
            // banner, the start of its title, left of where its menus open).
            QQuickItem *box = table ? rows->parentItem() : rows;
            QPoint outside = scenePoint(box, QPointF(box->width() / 2, -3));
            if (QQuickItem *summary = window == m_window && !table ? findQuickItem(window->contentItem(), u"summary"_s) : nullptr)
                outside = scenePoint(summary->parentItem(), QPointF(8, summary->parentItem()->height() / 2));
            QVERIFY2(!sceneRect(menuItem).contains(outside), "the point beside the list lies under the menu");
            QTest::mouseMove(window, outside);
            QTest::mouseClick(window, Qt::LeftButton, {}, outside);
        }
        QTRY_VERIFY2(!menu->property("visible").toBool(), "the menu did not close");
        // Song Info, opened by the choice, closed by Escape.
        if (close == "choice"_L1 && !guru && !table) {
            QObject *info = nullptr;
            QTRY_VERIFY2([&] {
                for (QObject *p : openPopups(window)) {
                    if (!already.contains(p) && p != menu)
                        info = p;
                }
                return info != nullptr;
            }(), "no Song Info");
            QTest::qWait(300);
            if (!byKeys)
                QVERIFY(saveScreenshot(window, m_shots, u"listplace-%1-song-info.png"_s.arg(list)));
            pressKey(window, Qt::Key_Escape);
            QTRY_VERIFY(!info->property("visible").toBool());
        }
        // The list is watched a while: a jump comes after the focus has settled.
        QVERIFY(waitAtRest(rows));
        QTest::qWait(1500);
        QVERIFY(waitAtRest(rows));
        const Shown after = shownAtTop(rows);
        m_table << u"%1 | %2 | %3 | before: %4 | after: %5"_s.arg(list, byKeys ? u"Menu key"_s : u"right-click"_s, close,
                                                                   before.text(), after.text());
        if (close == "Escape"_L1)
            QVERIFY(saveScreenshot(window, m_shots, u"listplace-%1-after.png"_s.arg(shotName)));
        QVERIFY2(after.sameAs(before), qPrintable(u"the list showed "_s + before.text() + u", and now "_s + after.text()));
        // The windows the case opened go; the main window's sheets close.
        closeOpened(window);
    }

private:
    // The places whose lists have a row menu: a sheet over the main window, or a window.
    static void placeColumn()
    {
        QTest::addColumn<QString>("place");
    }
    // Opens the place: its window, and the item its lists lie in (the sheet's own item in
    // the window's popup layer, or the window's content).
    void openPlace(const QString &place, QQuickWindow *&window, QQuickItem *&root)
    {
        window = nullptr;
        root = nullptr;
        QQuickItem *rows = nullptr;
        CareSheet *sheet = nullptr;
        if (place == "years"_L1 || place == "unavailable"_L1)
            openTable(place, window, sheet, rows, false);
        else
            openList(place == "deleteOneStar"_L1 ? u"care"_s : place, window, rows);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(window && rows);
        for (QObject *open : openPopups(window)) {
            if (open->inherits("QQuickMenu"))
                QMetaObject::invokeMethod(open, "close");
        }
        root = window->contentItem();
        for (QQuickItem *p = rows; p && p->parentItem(); p = p->parentItem()) {
            if (p->parentItem()->inherits("QQuickOverlay")) {
                root = p;
                break;
            }
        }
    }
    // Closes the menus left open and what openPlace opened.
    void leavePlace(QQuickWindow *window)
    {
        for (QObject *open : openPopups(window)) {
            if (open->inherits("QQuickMenu"))
                QMetaObject::invokeMethod(open, "close");
        }
        closeOpened(window);
    }
    // A case's place, opened with the lists in it whose rows have a menu (at least one, or
    // the case fails); what it opened goes with it, whether the case passes or not. The case
    // ends at once when it failed on the way.
    struct PlaceWithLists
    {
        PlaceWithLists(TestRowTabWindow &test, const QString &place)
            : test(test)
        {
            test.openPlace(place, window, root);
            if (QTest::currentTestFailed())
                return;
            opened = true;
            lists = listsWithRowMenus(window, root);
            QVERIFY2(!lists.isEmpty(), "no list with a row menu found");
        }
        ~PlaceWithLists()
        {
            if (opened)
                test.leavePlace(window);
        }
        Q_DISABLE_COPY_MOVE(PlaceWithLists)

        TestRowTabWindow &test;
        QQuickWindow *window = nullptr;
        QQuickItem *root = nullptr;
        QList<QQuickItem *> lists;
        bool opened = false;
    };
    // Opens the place and runs the case on each of its lists that has a row menu, with the
    // window, the list, its name and the list of what went wrong; a failed check in the case
    // ends the test. Every problem is told at the end.
    void onEachList(const QString &place,
                    const std::function<void(QQuickWindow *, QQuickItem *, const QString &, QStringList &)> &check)
    {
        const PlaceWithLists opened(*this, place);
        if (QTest::currentTestFailed())
            return;
        QStringList problems;
        for (QQuickItem *list : opened.lists) {
            check(opened.window, list, listName(list), problems);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
    // The menu that opened in the window since `already`, if one did.
    static QObject *newMenu(QQuickWindow *window, const QList<QObject *> &already)
    {
        for (QObject *p : openPopups(window)) {
            if (!already.contains(p) && p->inherits("QQuickMenu"))
                return p;
        }
        return nullptr;
    }
    // A point on a row the list shows (not its header, nor a gap between cards), left of its
    // middle and near that fraction of the list's height. A grid's indexAt answers for the
    // whole cell, the spacing around its card included: the point must lie on the row's item.
    // The click lands on the whole pixel the point rounds to, and a row's edge borders the
    // spacing to the next one: the pixel must lie a few pixels inside the row.
    static QPoint rowPoint(QQuickItem *list, qreal down = 0.4)
    {
        const QPointF content(list->property("contentX").toReal(), list->property("contentY").toReal());
        for (const qreal shift : {0.0, 0.1, 0.2, 0.3, -0.1, -0.2}) {
            const QPointF wanted(list->width() / 2 - 40, list->height() * std::clamp(down + shift, 0.05, 0.95));
            const QPoint pixel = scenePoint(list, wanted);
            const QPointF at = list->mapFromScene(QPointF(pixel));
            int index = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, at.x() + content.x()),
                                      Q_ARG(qreal, at.y() + content.y()));
            QQuickItem *row = nullptr;
            if (index >= 0)
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            constexpr qreal inside = 3;
            if (row && QRectF(0, 0, row->width(), row->height()).adjusted(inside, inside, -inside, -inside)
                           .contains(row->mapFromItem(list, at)))
                return pixel;
        }
        return scenePoint(list, QPointF(list->width() / 2 - 40, list->height() * down));
    }
    // An item of the row's menu that leaves the list as it is: the one that shows the song in
    // the player, else Pin, else the first that acts at once (enabled, neither a separator nor
    // the way into a submenu).
    static QQuickItem *choiceOf(QObject *menu)
    {
        const int count = menu->property("count").toInt();
        QList<QQuickItem *> items;
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->inherits("QQuickMenuItem") && item->isEnabled() && !item->property("subMenu").value<QObject *>())
                items << item;
        }
        for (const QString &name : {u"rowMenuShow"_s, u"menu:showInMusic"_s, u"action:pin"_s}) {
            for (QQuickItem *item : std::as_const(items)) {
                if (item->objectName() == name)
                    return item;
            }
        }
        return items.value(0);
    }
    // Waits until the list has stopped scrolling: not moving, and at the same place a while.
    static bool waitStill(QQuickItem *list)
    {
        qreal last = -1e9;
        int same = 0;
        return QTest::qWaitFor([&] {
            const qreal y = list->property("contentY").toReal() + list->property("contentX").toReal();
            same = !list->property("moving").toBool() && qFuzzyCompare(y + 1e6, last + 1e6) ? same + 1 : 0;
            last = y;
            return same >= 10;
        }, 20000);
    }
    // Every list shown under `root` whose rows open a menu at a right-click (the menu found
    // by opening it, and closed again), whatever component makes it.
    static QList<QQuickItem *> listsWithRowMenus(QQuickWindow *window, QQuickItem *root)
    {
        QList<QQuickItem *> views;
        QList<QQuickItem *> todo{root};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->inherits("QQuickItemView") && item->property("count").toInt() > 0 && item->height() > 0)
                views << item;
            todo << item->childItems();
        }
        QList<QQuickItem *> lists;
        for (QQuickItem *view : std::as_const(views)) {
            // The sheet or window at rest first, as a person sees it before a click.
            (void)waitAtRest(view);
            (void)waitStill(view);
            const QList<QObject *> already = openPopups(window);
            const QPoint at = rowPoint(view);
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::RightButton, {}, at);
            QPointer<QObject> menu;
            (void)QTest::qWaitFor([&] { return (menu = newMenu(window, already)) != nullptr; }, 2000);
            if (!menu)
                continue;
            lists << view;
            QMetaObject::invokeMethod(menu, "close");
            (void)QTest::qWaitFor([&] { return !menu || !menu->property("visible").toBool(); }, 5000);
        }
        return lists;
    }
    // The list's name in the pictures and messages.
    static QString listName(const QQuickItem *list)
    {
        for (const QQuickItem *p = list; p; p = p->parentItem()) {
            if (!p->objectName().isEmpty())
                return p == list ? p->objectName() : p->objectName() + u'/' + list->objectName();
        }
        return u"list"_s;
    }
    // Puts the focus on the list's first row by Tab, from the control before the list.
    void tabIntoList(QQuickWindow *window, QQuickItem *list)
    {
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QVERIFY(waitStill(list));
        QQuickItem *before = controlBefore(list);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->activeFocusItem(), before);
        pressKey(window, Qt::Key_Tab);
        QTRY_VERIFY2(shownRowOf(list, window->activeFocusItem()) == 0, qPrintable(describe(window->activeFocusItem())));
    }
    // Turns the mouse wheel down over the list by that many steps, as a mouse sends them.
    static void wheelDown(QQuickWindow *window, QQuickItem *list, int steps)
    {
        const QPoint at = rowPoint(list, 0.5);
        QTest::mouseMove(window, at);
        for (int i = 0; i < steps; ++i) {
            QWheelEvent wheel(QPointF(at), window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window, &wheel);
            QTest::qWait(30);
        }
    }

private slots:
    // A list whose row holds the keyboard focus scrolls by the mouse wheel, and stays where
    // the wheel left it: the focused row may leave the view.
    void wheelScrollsAListWithAFocusedRow_data()
    {
        placeColumn();
        for (const char *place : {"unavailable", "deleteOneStar", "years", "review", "guruList", "guruGrid"})
            QTest::newRow(place) << QString::fromLatin1(place);
    }
    void wheelScrollsAListWithAFocusedRow()
    {
        QFETCH(QString, place);
        onEachList(place, [&](QQuickWindow *window, QQuickItem *list, const QString &name, QStringList &problems) {
            tabIntoList(window, list);
            if (QTest::currentTestFailed())
                return;
            const Shown top = shownAtTop(list);
            const qreal was = list->property("contentY").toReal();
            wheelDown(window, list, 6);
            QVERIFY(waitStill(list));
            // A jump back to the focused row that should not come has its chance to.
            QTest::qWait(800);
            QVERIFY(waitStill(list));
            const Shown after = shownAtTop(list);
            m_table << u"%1 %2 | wheel with a focused row | before: %3 | after: %4"_s.arg(place, name, top.text(), after.text());
            if (list->property("contentY").toReal() < was + 100)
                problems << u"%1: the wheel left the list at %2"_s.arg(name, after.text());
        });
    }

    // A list whose row took the keyboard focus keeps its place when a row's menu closes, and
    // so does one scrolled by the wheel since: Tab to the list, a right-click on a row and
    // Escape, six steps of the wheel down, a right-click on a row again, and the menu closed
    // (by Escape, Show in Music or Pin, a click outside): the list shows what the wheel left.
    void menuKeepsAFocusedListsPlace_data()
    {
        placeColumn();
        QTest::addColumn<QString>("close");
        for (const char *place : {"unavailable", "deleteOneStar", "years", "review", "guruList", "guruGrid"}) {
            for (const char *close : {"Escape", "choice", "click outside"})
                QTest::addRow("%s, %s", place, close) << QString::fromLatin1(place) << QString::fromLatin1(close);
        }
    }
    void menuKeepsAFocusedListsPlace()
    {
        QFETCH(QString, place);
        QFETCH(QString, close);
        onEachList(place, [&](QQuickWindow *window, QQuickItem *list, const QString &name, QStringList &problems) {
            tabIntoList(window, list);
            if (QTest::currentTestFailed())
                return;
            // A right-click on the third row shown, and Escape.
            QList<QObject *> already = openPopups(window);
            QPoint at = rowPoint(list, 0.2);
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::RightButton, {}, at);
            QPointer<QObject> menu;
            QTRY_VERIFY2((menu = newMenu(window, already)), "no menu opened");
            pressKeyIn(window, menu, Qt::Key_Escape);
            QTRY_VERIFY((!menu || !menu->property("visible").toBool()));
            QVERIFY(waitStill(list));

            const qreal top = list->property("contentY").toReal();
            wheelDown(window, list, 6);
            QVERIFY(waitStill(list));
            const Shown before = shownAtTop(list);
            const bool moved = list->property("contentY").toReal() > top + 100;

            already = openPopups(window);
            at = rowPoint(list);
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::RightButton, {}, at);
            QTRY_VERIFY2((menu = newMenu(window, already)), "no menu opened after the wheel");
            QQuickItem *menuItem = itemOfPopup(window, menu);
            QVERIFY(menuItem);
            QTest::qWait(200); // a hand's time before the menu is closed
            QString chosen;
            if (close == "Escape"_L1) {
                pressKeyIn(window, menu, Qt::Key_Escape);
            } else if (close == "choice"_L1) {
                QQuickItem *choice = choiceOf(menu);
                QVERIFY2(choice, "the menu has no item that acts");
                QTRY_VERIFY(choice->isVisible() && choice->height() > 0);
                chosen = u" \""_s + choice->property("text").toString() + u'"';
                const QPoint on = scenePoint(choice, QPointF(choice->width() / 2, choice->height() / 2));
                QTest::mouseMove(window, on);
                QTest::qWait(100); // the pointer at rest before the click
                QTest::mouseClick(window, Qt::LeftButton, {}, on);
            } else {
                // The band just above the list, on nothing that acts.
                QQuickItem *box = list->parentItem();
                const QPoint outside = scenePoint(box, QPointF(box->width() / 2, -3));
                QVERIFY2(!sceneRect(menuItem).contains(outside), "the point beside the list lies under the menu");
                QTest::mouseMove(window, outside);
                QTest::mouseClick(window, Qt::LeftButton, {}, outside);
            }
            QTRY_VERIFY2((!menu || !menu->property("visible").toBool()), "the menu did not close");
            // A view the choice opened (Song Info) goes by Escape.
            for (QObject *p : openPopups(window)) {
                if (!already.contains(p) && p != menu) {
                    pressKey(window, Qt::Key_Escape);
                    QTRY_VERIFY(!p->property("visible").toBool());
                }
            }
            // The list is watched a while: a jump comes after the focus has settled.
            QVERIFY(waitStill(list));
            QTest::qWait(1500);
            QVERIFY(waitStill(list));
            const Shown after = shownAtTop(list);
            m_table << u"%1 %2 | focused, wheel, menu | %3 | before: %4 | after: %5"_s.arg(place, name, close + chosen, before.text(), after.text());
            if (close == "Escape"_L1)
                QVERIFY(saveScreenshot(window, m_shots, u"focusedplace-%1-after.png"_s.arg(place)));
            if (!moved)
                problems << name + u": the wheel did not move the list"_s;
            else if (!after.sameAs(before))
                problems << name + u": the list showed "_s + before.text() + u", and now "_s + after.text();
        });
    }

    // Each item of a care table's row menu acts on that row's song, chosen by the Menu key
    // and Return or Space, or by a right-click and a click: the song shown in the player is
    // the row's (its title and artist).
    void rowMenuActsOnTheRowsSong_data()
    {
        placeColumn();
        QTest::addColumn<QString>("way");
        for (const char *place : {"unavailable", "deleteOneStar", "years"}) {
            for (const char *way : {"Menu key, Return", "Menu key, Space", "right-click, click"})
                QTest::addRow("%s, %s", place, way) << QString::fromLatin1(place) << QString::fromLatin1(way);
        }
    }
    void rowMenuActsOnTheRowsSong()
    {
        QFETCH(QString, place);
        QFETCH(QString, way);
        const bool byKeys = way.startsWith("Menu"_L1);
        onEachList(place, [&](QQuickWindow *window, QQuickItem *list, const QString &name, QStringList &problems) {
            // The number of the menu's items, from a first opening.
            int items = 0;
            for (int item = 0; item == 0 || item < items; ++item) {
                QQuickItem *row = nullptr;
                QPoint at;
                if (byKeys) {
                    tabIntoList(window, list);
                    if (QTest::currentTestFailed())
                        return;
                    row = rowAt(list, shownRowOf(list, window->activeFocusItem()));
                } else {
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 12), Q_ARG(int, 1 /* Beginning */));
                    QVERIFY(waitStill(list));
                    at = rowPoint(list);
                    int index = -1;
                    const QPointF inList = list->mapFromScene(at);
                    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index),
                                              Q_ARG(qreal, inList.x() + list->property("contentX").toReal()),
                                              Q_ARG(qreal, inList.y() + list->property("contentY").toReal()));
                    row = rowAt(list, index);
                }
                QVERIFY(row);
                auto *cells = row->property("model").value<QObject *>();
                QVERIFY2(cells, "the row shows no cells");
                const QString title = cells->property("title").toString();
                const QString artist = cells->property("artist").toString();
                QSet<qint64> songs;
                for (const Track &t : m_base->model->tracks()) {
                    if (t.title == title && t.artist == artist)
                        songs << t.databaseID;
                }
                QVERIFY2(!songs.isEmpty(), qPrintable(u"no song of the library is "_s + title + u" by "_s + artist));
                m_base->standIn->withModel([](PlayerModel &p) { p.noteRevealed(0); });

                const QList<QObject *> already = openPopups(window);
                if (byKeys) {
                    QTest::mouseMove(window, QPoint(window->width() - 30, window->height() - 30));
                    pressKey(window, Qt::Key_Menu);
                } else {
                    QTest::mouseMove(window, at);
                    QTest::mouseClick(window, Qt::RightButton, {}, at);
                }
                QPointer<QObject> menu;
                QTRY_VERIFY2((menu = newMenu(window, already)), "no menu opened");
                items = menu->property("count").toInt();
                QQuickItem *choice = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, item));
                QVERIFY(choice);
                const QString text = choice->property("text").toString();
                if (!choice->isEnabled()) {
                    problems << u"%1 \"%2\": disabled on one row"_s.arg(name, text);
                    pressKeyIn(window, menu, Qt::Key_Escape);
                    QTRY_VERIFY((!menu || !menu->property("visible").toBool()));
                    continue;
                }
                QTRY_VERIFY(choice->isVisible() && choice->height() > 0);
                if (byKeys) {
                    for (int press = 0; press < 30 && !choice->property("highlighted").toBool(); ++press)
                        pressKeyIn(window, menu, Qt::Key_Down);
                    QVERIFY2(choice->property("highlighted").toBool(), "Down reached no item");
                    pressKeyIn(window, menu, way.endsWith("Space"_L1) ? Qt::Key_Space : Qt::Key_Return);
                } else {
                    const QPoint on = scenePoint(choice, QPointF(choice->width() / 2, choice->height() / 2));
                    QTest::mouseMove(window, on);
                    QTest::qWait(100); // the pointer at rest before the click
                    QTest::mouseClick(window, Qt::LeftButton, {}, on);
                }
                QTRY_VERIFY2((!menu || !menu->property("visible").toBool()), "the menu did not close");
                const auto revealed = [this] {
                    qint64 id = 0;
                    m_base->standIn->withModel([&id](PlayerModel &p) { id = p.revealedTrackID(); });
                    return id;
                };
                (void)QTest::qWaitFor([&] { return revealed() != 0; }, PatientWaits::limitMs());
                const qint64 shown = revealed();
                m_table << u"%1 %2 | %3 | \"%4\" on %5 by %6 | shown in the player: %7"_s.arg(place, name, way, text, title, artist,
                                                                                            QString::number(shown));
                if (!songs.contains(shown))
                    problems << u"%1 \"%2\" on %3 by %4: the player showed %5"_s.arg(name, text, title, artist,
                                                                                  shown ? QString::number(shown) : u"nothing"_s);
            }
        });
    }

private:
    // What is wrong with the window's focus after a key act: empty when the focused control
    // is shown, in the window, not a sheet's or the window's whole inside, with its ring.
    static QString focusProblem(QQuickWindow *window)
    {
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || focused == window->contentItem() || focused->parentItem() == window->contentItem()
            || (focused->parentItem() && focused->parentItem()->inherits("QQuickOverlay")))
            return u"the focus is on the whole window or sheet ("_s + describe(focused) + u')';
        if (!FocusRings::seen(focused))
            return describe(focused) + u" has the focus but is not shown"_s;
        if (!QRectF(0, 0, window->width(), window->height()).intersects(sceneRect(focused)))
            return describe(focused) + u" lies outside the window"_s;
        QQuickItem *ring = shownRing(window, focused);
        if (!ring || !sceneRect(ring).adjusted(-1, -1, 1, 1).contains(sceneRect(focused).adjusted(1, 1, -1, -1)))
            return describe(focused) + u" has the focus with no ring round it"_s;
        return {};
    }

private slots:
    // Return in a confirm sheet does the sheet's action, whether the sheet was opened by a
    // click, by the keyboard, or by the keyboard again after a Cancel pressed by the keyboard
    // (Tab to Cancel, Space): the focus inside the sheet does not stay on that Cancel.
    void confirmSheetTakesReturnForItsAction_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("opened");
        for (const char *sheet : {"years", "unavailable", "deleteOneStar"}) {
            for (const char *opened : {"by a click", "by the keyboard", "by the keyboard after a keyboard Cancel"})
                QTest::addRow("%s, %s", sheet, opened) << QString::fromLatin1(sheet) << QString::fromLatin1(opened);
        }
    }
    void confirmSheetTakesReturnForItsAction()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, opened);
        QQuickWindow *window = nullptr;
        CareSheet *care = nullptr;
        QQuickItem *rows = nullptr;
        if (sheet == "deleteOneStar"_L1)
            openList(sheet, window, rows);
        else
            openTable(sheet, window, care, rows);
        if (QTest::currentTestFailed())
            return;
        const bool years = sheet == "years"_L1;
        QObject *dialog = years ? nullptr : window->findChild<QObject *>(sheet);
        QVERIFY(years || dialog);
        if (sheet == "deleteOneStar"_L1) {
            // One song ticked: a Return that deletes takes one song away.
            auto *oneStar = window->findChild<DeleteOneStarSheet *>();
            QVERIFY(oneStar);
            oneStar->untickAll();
            QVERIFY(!oneStar->ids().isEmpty());
            oneStar->setTicked(oneStar->ids().constLast(), true);
            QTRY_COMPARE(oneStar->property("tickedCount").toInt(), 1);
        }
        // Songs left to look up, however far the rows before got: a busy machine gets
        // further into a look-up before the row pauses it, and may use up a small scope.
        const QPointer<CareSheet> yearsSheet = years ? care : nullptr;
        const QString scopeBefore = yearsSheet ? yearsSheet->property("scope").toString() : QString();
        const auto restoreScope = qScopeGuard([&] {
            if (yearsSheet)
                yearsSheet->setProperty("scope", scopeBefore);
        });
        if (yearsSheet) {
            yearsSheet->setProperty("scope", u"Library"_s);
            QTRY_VERIFY(yearsSheet->property("batchCount").toInt() > 0);
        }
        const QString openerName = years ? u"lookUpYears"_s : sheet == "unavailable"_L1 ? u"makePlaylist"_s : u"deleteTicked"_s;
        const QString cancelName = years ? u"cancelLookUp"_s : u"confirmCancel"_s;
        QQuickItem *opener = nullptr;
        // The look-up an earlier row started may still run on a busy machine: Look Up waits
        // for it to end.
        QTRY_VERIFY_WITH_TIMEOUT((opener = shownItem(window, openerName)) && opener->isEnabled(), 120000);
        QObject *confirm = nullptr;
        const auto confirmShown = [&] {
            confirm = openPopup(window, years ? u"yearsConfirm"_s : u"careConfirm"_s);
            return confirm != nullptr;
        };
        // The sheet's inside: where Return goes once it shows.
        const auto openByKeyboard = [&] {
            opener->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(opener->hasActiveFocus());
            pressKey(window, Qt::Key_Space);
            QTRY_VERIFY2(confirmShown(), "no confirmation opened");
        };
        if (opened == "by a click"_L1) {
            const QPoint at = opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint();
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_VERIFY2(confirmShown(), "no confirmation opened");
        } else {
            openByKeyboard();
            if (opened.endsWith("Cancel"_L1)) {
                auto *content = confirm->property("contentItem").value<QQuickItem *>();
                QQuickItem *cancel = content ? findQuickItem(content, cancelName) : nullptr;
                QVERIFY(cancel);
                for (int press = 0; press < 6 && !cancel->hasActiveFocus(); ++press)
                    pressKey(window, Qt::Key_Tab);
                QVERIFY2(cancel->hasActiveFocus(), "Tab does not reach Cancel");
                pressKey(window, Qt::Key_Space);
                QTRY_VERIFY(!confirm->property("visible").toBool());
                QTRY_VERIFY(!openPopup(window, years ? u"yearsConfirm"_s : u"careConfirm"_s));
                QTRY_COMPARE(window->activeFocusItem(), opener);
                pressKey(window, Qt::Key_Space);
                QTRY_VERIFY2(confirmShown(), "no confirmation opened again");
            }
        }
        QTest::qWait(300);
        if (opened.endsWith("Cancel"_L1))
            QVERIFY(saveScreenshot(window, m_shots, u"confirm-%1-after-cancel.png"_s.arg(sheet)));
        QSignalSpy confirmed(dialog ? dialog : confirm, dialog ? SIGNAL(confirmed()) : SIGNAL(closed()));
        const QString stateBefore = years ? care->property("fetcherState").toString() : QString();
        QQuickItem *focused = window->activeFocusItem();
        const QString focusText = focused ? QString::fromLatin1(focused->metaObject()->className()).section(u'_', 0, 0) + u' '
                + focused->objectName() : u"nothing"_s;
        pressKey(window, Qt::Key_Return);
        QTRY_VERIFY2(!confirm->property("visible").toBool(), "Return left the sheet open");
        const bool acted = years ? QTest::qWaitFor([&] { return care->property("fetcherState").toString() != stateBefore; }, PatientWaits::limitMs())
                                 : confirmed.count() > 0;
        m_table << u"%1 | %2 | focus on %3 | Return: %4"_s.arg(sheet, opened, focusText, acted ? u"the action"_s : u"Cancel"_s);
        if (years && acted) {
            QMetaObject::invokeMethod(care, "pause");
            QTRY_VERIFY(care->property("fetcherState").toString() != u"running"_s);
        }
        QVERIFY2(acted, qPrintable(u"Return did not do the sheet's action (the focus was on "_s + focusText + u')'));
        closeOpened(window);
    }

    // Where a key act in Look Up Vibes and the care sheets used to leave the focus with no
    // ring or elsewhere: Song Info from a review row's menu closed by Escape, Accept All High
    // confirmed by Return, and Return on the confirmation of Unavailable Songs and Delete 1★
    // Songs. After the act the focus is shown, with its ring, where the act left the window.
    void keyActsInVibesAndCareSheets_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("Song Info from a review row's menu, closed by Escape") << u"songInfo"_s;
        QTest::newRow("Accept All High confirmed by Return") << u"acceptAllHigh"_s;
        QTest::newRow("Unavailable Songs: Return on its confirmation") << u"unavailable"_s;
        QTest::newRow("Delete 1★ Songs: Return on its confirmation") << u"deleteOneStar"_s;
    }
    void keyActsInVibesAndCareSheets()
    {
        QFETCH(QString, place);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        CareSheet *care = nullptr;
        const auto tabTo = [&](QQuickItem *target) {
            QQuickItem *before = target->nextItemInFocusChain(false);
            QVERIFY(before);
            before->forceActiveFocus(Qt::TabFocusReason);
            pressKey(window, Qt::Key_Tab);
            if (!QTest::qWaitFor([&] { return window->activeFocusItem() == target; }, 2000))
                target->forceActiveFocus(Qt::TabFocusReason);
            QTRY_COMPARE(window->activeFocusItem(), target);
        };
        QString problem;
        if (place == "songInfo"_L1) {
            openList(u"review:waiting"_s, window, rows);
            if (QTest::currentTestFailed())
                return;
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = rowAt(rows, 1)));
            QQuickItem *tick = nullptr;
            QTRY_VERIFY((tick = findQuickItem(row, u"tick"_s)));
            tabTo(tick);
            pressKeyOn(tick, Qt::Key_Menu);
            QQuickItem *info = nullptr;
            QTRY_VERIFY((info = shownItem(window, u"menu:songInfo"_s)));
            QObject *menu = info->parentItem();
            while (menu && !menu->inherits("QQuickMenu"))
                menu = menu->parent();
            QVERIFY(menu);
            for (int press = 0; press < 12 && !info->property("highlighted").toBool(); ++press)
                pressKeyIn(window, menu, Qt::Key_Down);
            QVERIFY(info->property("highlighted").toBool());
            pressKeyIn(window, menu, Qt::Key_Return);
            QObject *popover = nullptr;
            QTRY_VERIFY((popover = openPopup(window, u"songInfo"_s)) || (popover = openPopup(window, u"songInfoPopover"_s)));
            QTest::qWait(300); // a hand's time before the next key
            pressKey(window, Qt::Key_Escape);
            QTRY_VERIFY(!popover->property("visible").toBool());
            // A focus move that should not come has its chance to.
            QTest::qWait(300);
            problem = focusProblem(window);
            QVERIFY(saveScreenshot(window, m_shots, u"place-songinfo-closed.png"_s));
        } else if (place == "acceptAllHigh"_L1) {
            fiftySongsWaiting(true, VibeConfidence::high);
            window = vibesWindow();
            QVERIFY(window);
            review(window)->setShow(u"waiting"_s);
            QQuickItem *accept = nullptr;
            QTRY_VERIFY((accept = shownItem(window, u"acceptAllHigh"_s)) && accept->isEnabled());
            tabTo(accept);
            pressKey(window, Qt::Key_Space);
            QObject *sheet = nullptr;
            QTRY_VERIFY((sheet = openPopup(window, u"highConfirmation"_s)));
            QTest::qWait(200); // a hand's time before the next key
            pressKey(window, Qt::Key_Return);
            QTRY_VERIFY(!sheet->property("visible").toBool());
            QTRY_VERIFY(!accept->isEnabled());
            // A focus move that should not come has its chance to.
            QTest::qWait(300);
            problem = focusProblem(window);
            QVERIFY(saveScreenshot(window, m_shots, u"place-acceptallhigh.png"_s));
            QVERIFY2(window->activeFocusItem()->objectName() != "balancePill"_L1, "the focus jumped to the credit pill");
        } else {
            if (place == "unavailable"_L1)
                openTable(place, window, care, rows);
            else
                openList(place, window, rows);
            if (QTest::currentTestFailed())
                return;
            if (auto *oneStar = window->findChild<DeleteOneStarSheet *>(); oneStar && place == "deleteOneStar"_L1) {
                oneStar->untickAll();
                oneStar->setTicked(oneStar->ids().constLast(), true);
                QTRY_COMPARE(oneStar->property("tickedCount").toInt(), 1);
            }
            QQuickItem *opener = nullptr;
            QTRY_VERIFY((opener = shownItem(window, place == "unavailable"_L1 ? u"makePlaylist"_s : u"deleteTicked"_s)) && opener->isEnabled());
            tabTo(opener);
            pressKey(window, Qt::Key_Space);
            QObject *confirm = nullptr;
            QTRY_VERIFY((confirm = openPopup(window, u"careConfirm"_s)));
            QTest::qWait(200); // a hand's time before the next key
            pressKey(window, Qt::Key_Return);
            QTRY_VERIFY(!confirm->property("visible").toBool());
            // A focus move that should not come has its chance to.
            QTest::qWait(500);
            problem = focusProblem(window);
            QVERIFY(saveScreenshot(window, m_shots, u"place-%1-confirmed.png"_s.arg(place)));
        }
        m_table << u"%1 | focus on %2 | %3"_s.arg(QString::fromUtf8(QTest::currentDataTag()), describe(window->activeFocusItem()),
                                                problem.isEmpty() ? u"shown, ring drawn"_s : problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        closeOpened(window);
    }

    // Delete 1★ Songs' confirmation, opened from its Delete button by the keyboard and
    // closed by Escape or by its Cancel (Tab, Space): the focus is the button's again, its
    // ring drawn, and Tab goes on from it.
    void deleteConfirmGivesTheFocusBackWithItsRing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Cancel") << false;
    }
    void deleteConfirmGivesTheFocusBackWithItsRing()
    {
        QFETCH(bool, escape);
        QQuickWindow *window = nullptr;
        QQuickItem *rows = nullptr;
        openList(u"deleteOneStar"_s, window, rows);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = shownItem(window, u"deleteTicked"_s)) && button->isEnabled());
        QQuickItem *before = button->nextItemInFocusChain(false);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        pressKey(window, Qt::Key_Tab);
        QTRY_COMPARE(window->activeFocusItem(), button);
        pressKey(window, Qt::Key_Space);
        QObject *confirm = nullptr;
        QTRY_VERIFY((confirm = openPopup(window, u"careConfirm"_s)));
        if (escape) {
            pressKey(window, Qt::Key_Escape);
        } else {
            auto *content = confirm->property("contentItem").value<QQuickItem *>();
            QQuickItem *cancel = content ? findQuickItem(content, u"confirmCancel"_s) : nullptr;
            QVERIFY(cancel);
            for (int press = 0; press < 6 && !cancel->hasActiveFocus(); ++press)
                pressKey(window, Qt::Key_Tab);
            QVERIFY(cancel->hasActiveFocus());
            pressKey(window, Qt::Key_Space);
        }
        QTRY_VERIFY(!confirm->property("visible").toBool());
        QTRY_COMPARE(window->activeFocusItem(), button);
        QTRY_VERIFY2(shownRing(window, button) && sceneRect(shownRing(window, button)).contains(sceneRect(button)),
                     "the Delete button has the focus but shows no ring");
        QTest::qWait(200);
        QVERIFY(saveScreenshot(window, m_shots, u"deleteonestar-confirm-%1.png"_s.arg(escape ? u"escape"_s : u"cancel"_s)));
        pressKey(window, Qt::Key_Tab);
        QTRY_COMPARE(window->activeFocusItem()->objectName(), u"doneOneStar"_s);
        m_base->model->setShowingDeleteOneStar(false);
        QTest::qWait(200);
    }

    // Settings › Genre & Vibe: Tab walks the guide's taxonomy family by family, each in view
    // with its ring, then leaves the page; Shift+Tab walks them back. Space and Return open
    // and close the family that has the focus, as a click does.
    void guideFamiliesByKeys()
    {
        QQuickWindow *window = nullptr;
        openGuideOnGenres(window);
        if (QTest::currentTestFailed())
            return;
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
        // Left before its first family, the page still shows itself: never scrolled past
        // its end (or before its start), and the first family in view as the walk left it.
        QVERIFY(waitAtRest(list));
        const auto pageRange = [list] {
            const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
            const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                + list->property("bottomMargin").toReal() - list->height();
            return u"at %1, its content from %2 to %3"_s.arg(list->property("contentY").toReal()).arg(top).arg(std::max(top, end));
        };
        const qreal y = list->property("contentY").toReal();
        const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
        const qreal end = std::max(top, list->property("originY").toReal() + list->property("contentHeight").toReal()
                                            + list->property("bottomMargin").toReal() - list->height());
        QVERIFY(saveScreenshot(window, m_shots, u"guide-walked-back-to-edit.png"_s));
        QVERIFY2(y >= top - 0.5 && y <= end + 0.5, qPrintable(u"the page is scrolled past its content: "_s + pageRange()));
        QQuickItem *first = findQuickItem(list, u"family1"_s);
        QVERIFY2(first && first->isVisible()
                     && list->mapRectFromItem(first, QRectF(0, 0, first->width(), first->height())).intersects(QRectF(0, 0, list->width(), list->height())),
                 qPrintable(u"the first family is out of sight: "_s + pageRange()));

        // The twentieth family by Tab, opened by Space and closed by Return; at the
        // window's size and at a narrow one.
        for (int press = 0; press < 20; ++press)
            pressKey(window, Qt::Key_Tab);
        QQuickItem *family = window->activeFocusItem();
        QVERIFY(family);
        QCOMPARE(family->objectName(), u"family20"_s);
        QVERIFY(!family->property("open").toBool());
        pressKey(window, Qt::Key_Space);
        QTRY_VERIFY(family->property("open").toBool());
        QTRY_VERIFY2(problemAt(window, list, family).isEmpty(), qPrintable(problemAt(window, list, family)));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"guide-family20-open.png"_s));
        pressKey(window, Qt::Key_Return);
        QTRY_VERIFY(!family->property("open").toBool());
        const QSize size = window->size();
        window->resize(window->minimumWidth() > 0 ? window->minimumWidth() : 640, size.height());
        pressKey(window, Qt::Key_Tab);
        pressKey(window, Qt::Key_Return);
        family = window->activeFocusItem();
        QCOMPARE(family->objectName(), u"family21"_s);
        QTRY_VERIFY(family->property("open").toBool());
        QTRY_VERIFY2(problemAt(window, list, family).isEmpty(), qPrintable(problemAt(window, list, family)));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"guide-family21-narrow.png"_s));
        pressKey(window, Qt::Key_Space);
        QTRY_VERIFY(!family->property("open").toBool());
        window->resize(size);
        window->close();
        QTest::qWait(200);
    }

    // Settings › Genre & Vibe: a row scrolled out of view by the wheel hands the keyboard
    // focus to the same control of a row in view, with its ring, in every scrolling view whose
    // rows a Repeater makes: the Edit Names sheet's Genre column (where the Menu key and
    // Shift+F10 then open the row menu beside that row) and the guide's families.
    void unseenRowHandsTheFocusToARowInView_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Edit Names, Genre, Menu") << u"names"_s << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Edit Names, Genre, Shift+F10") << u"names"_s << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("guide's families, Menu") << u"guide"_s << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void unseenRowHandsTheFocusToARowInView()
    {
        QFETCH(QString, place);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const bool names = place == "names"_L1;
        QQuickWindow *window = nullptr;
        openGuideOnGenres(window);
        if (QTest::currentTestFailed())
            return;
        QPointer<QObject> sheet;
        const auto closing = qScopeGuard([&] {
            for (QObject *open : openPopups(window)) {
                if (open->inherits("QQuickMenu"))
                    QMetaObject::invokeMethod(open, "close");
            }
            if (sheet && sheet->property("visible").toBool())
                QMetaObject::invokeMethod(sheet, "dismissed");
            window->close();
            QTest::qWait(200); // a warning of the window going has its chance to be printed
        });

        QQuickItem *list = nullptr;
        QQuickItem *start = nullptr;
        if (names) {
            QQuickItem *edit = findQuickItem(window->contentItem(), u"editNames"_s);
            QVERIFY(edit);
            QTest::mouseClick(window, Qt::LeftButton, {}, scenePoint(edit, QPointF(edit->width() / 2, edit->height() / 2)));
            QQuickItem *column = nullptr;
            QTRY_VERIFY((column = findQuickItem(window->contentItem(), u"column:Genre"_s)) && column->isVisible());
            sheet = window->findChild<QObject *>(u"guideNameEditor"_s);
            QVERIFY(sheet);
            QTRY_VERIFY((list = findQuickItem(column, u"nameList"_s)) && list->height() > 100);
            QVERIFY(waitAtRest(list));
            // The tick of the column's first name.
            QQuickItem *first = nullptr;
            QTRY_VERIFY((first = findQuickItem(list, u"shownList"_s)) && !first->childItems().isEmpty());
            QTRY_VERIFY((start = findQuickItem(first, u"tick"_s)) && start->isVisible());
        } else {
            QTRY_VERIFY((list = findQuickItem(window->contentItem(), u"guideScroll"_s)) && list->isVisible());
            QQuickItem *edit = findQuickItem(window->contentItem(), u"editNames"_s);
            QVERIFY(edit);
            edit->forceActiveFocus(Qt::TabFocusReason);
            QTRY_COMPARE(window->activeFocusItem(), edit);
            QTest::keyClick(window, Qt::Key_Tab);
            QTRY_VERIFY((start = window->activeFocusItem()) && start->objectName() == "family1"_L1);
            QVERIFY(waitStill(list));
        }
        // The control reached by the keys: Tab on and Shift+Tab back.
        start->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(window->activeFocusItem(), start);
        QVERIFY(waitStill(list));

        // What is wrong with the focus: empty when a control in the list's view has it, with
        // its ring round it. A row the view's edge cuts is in view, as it is for the app (the
        // keys act on it, its menu opens beside it); one wholly past the edge is not.
        const auto problem = [&]() -> QString {
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || !holds(list, focused) || !focused->isVisible())
                return u"the focus left the list: "_s + describe(focused);
            const QRectF inList = list->mapRectFromItem(focused, QRectF(0, 0, focused->width(), focused->height()));
            if (!QRectF(0, 0, list->width(), list->height()).intersects(inList))
                return u"%1 at %2,%3 lies outside the list's view (%4 high)"_s.arg(describe(focused)).arg(inList.x())
                    .arg(inList.y()).arg(list->height());
            QQuickItem *ring = shownRing(window, focused);
            if (!ring || !sceneRect(ring).contains(sceneRect(focused)))
                return describe(focused) + u" shows no ring"_s;
            return {};
        };
        QVERIFY2(problem().isEmpty(), qPrintable(problem()));
        // The wheel turned over the list, step by step, until the first row has left the view.
        const auto startInView = [&] {
            return QRectF(0, 0, list->width(), list->height())
                .intersects(list->mapRectFromItem(start, QRectF(0, 0, start->width(), start->height())));
        };
        const QPoint at = scenePoint(list, QPointF(list->width() / 2, list->height() / 2));
        QTest::mouseMove(window, at);
        for (int i = 0; i < 120 && startInView(); ++i) {
            QWheelEvent wheel(QPointF(at), window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Each step later than the last, as a mouse stamps them: a view that measures the
            // wheel's speed drops steps that seem to come all at once.
            static ulong stamp = 1'000'000;
            stamp += 40;
            wheel.setTimestamp(stamp);
            QGuiApplication::sendEvent(window, &wheel);
            QTest::qWait(30); // a hand's pace between the wheel's steps
        }
        QVERIFY(waitStill(list));
        QVERIFY2(!startInView(), qPrintable(u"the wheel left the first row in view, the list at %1"_s.arg(list->property("contentY").toReal())));
        QTRY_VERIFY2(problem().isEmpty(), qPrintable(problem()));
        QQuickItem *focused = window->activeFocusItem();
        // The same control of another row: a name's tick, a family.
        QVERIFY2(focused != start && focused->objectName().startsWith(names ? u"tick"_s : u"family"_s), qPrintable(describe(focused)));
        QVERIFY(saveScreenshot(window, m_shots, u"unseenrow-%1-after-wheel.png"_s.arg(place)));

        const QList<QObject *> already = openPopups(window);
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (!names) {
            // A family has no menu: the key leaves the focus and its ring where they are.
            QTest::qWait(300); // a menu or a jump that should not come has its chance to
            QVERIFY2(!newMenu(window, already), "a menu opened");
            QCOMPARE(window->activeFocusItem(), focused);
            QVERIFY2(problem().isEmpty(), qPrintable(problem()));
            return;
        }
        QPointer<QObject> menu;
        QTRY_VERIFY2((menu = newMenu(window, already)), "no row menu opened");
        QQuickItem *menuItem = itemOfPopup(window, menu);
        QVERIFY(menuItem);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Beside the focused row: its top at the row's bottom edge, or its bottom at the row's top.
        QQuickItem *row = focused;
        while (row && !row->objectName().startsWith("row:"_L1))
            row = row->parentItem();
        QVERIFY(row);
        const QRectF rowRect = sceneRect(row);
        const QRectF menuRect = sceneRect(menuItem);
        const bool below = std::abs(menuRect.top() - rowRect.bottom()) < 12;
        const bool above = std::abs(menuRect.bottom() - rowRect.top()) < 12;
        QVERIFY(saveScreenshot(window, m_shots, u"unseenrow-names-menu-by-key.png"_s));
        QVERIFY2(below || above, qPrintable(u"the menu at %1,%2 %3x%4 lies beside no row: the focused one is at %5,%6 %7x%8"_s
                                               .arg(menuRect.x()).arg(menuRect.y()).arg(menuRect.width()).arg(menuRect.height())
                                               .arg(rowRect.x()).arg(rowRect.y()).arg(rowRect.width()).arg(rowRect.height())));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!menu || !menu->property("visible").toBool());
        QVERIFY2(sheet->property("visible").toBool(), "Escape on the menu closed the sheet too");
        QTRY_VERIFY2(problem().isEmpty(), qPrintable(problem()));
    }

private:
    // Settings opened on Genre & Vibe, its window active and its guide showing the genres.
    void openGuideOnGenres(QQuickWindow *&window)
    {
        SettingsTabs::openOn(u"Genre & Vibe"_s);
        QTRY_VERIFY((window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"settings"_s))) && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        auto *guide = window->findChild<GuidePaneModel *>();
        QVERIFY(guide);
        guide->setShown(u"Genre"_s);
    }

    std::unique_ptr<WebStandIn> m_web;
    std::unique_ptr<AppleMusicCatalog> m_catalog;
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    VirtualClock m_virtual;
    std::unique_ptr<WebStandIn> m_yearsWeb;
    std::unique_ptr<MusicBrainz> m_yearClient;
    std::unique_ptr<ColumnFixture> m_songs;
    QStringList m_table;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestRowTabWindow>(argc, argv, u"TavorinRowTabTest"_s);
}

#include "tst_rowtabwindow.moc"
