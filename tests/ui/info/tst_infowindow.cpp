// The song and album info views, the Delete 1★ and Unavailable Songs sheets and the Find
// Original Years window on the real app: the main window on the app model with the player
// stand-in holding a demo library and the web stand-in's MusicBrainz on a loopback socket,
// under Xvfb with OpenGL, driven by mouse and keys, with screenshots in $SCREENSHOT_DIR.
// Any QML warning fails the test.
#include "../columnfixture.h"
#include "../quickitems.h"
#include "../uimodelfixture.h"
#include "scriptspy.h"

#include "deleteonestarsheet.h"
#include "applescriptrunner.h"
#include "infoviews.h"
#include "keyedlistmodel.h"
#include "librarybackup.h"
#include "musicbrainz.h"
#include "musicbrainzmodule.h"
#include "originalyearsview.h"
#include "releasemarker.h"
#include "scenes.h"
#include "serviceendpoints.h"
#include "songidstore.h"
#include "songinfoview.h"
#include "unavailablesongssheet.h"
#include "versionslistview.h"
#include "webstandin.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

namespace {
constexpr int songs = 600;
}

class TestInfoWindow : public QObject
{
    Q_OBJECT

private:
    AppModel &model() const { return *m_base->model; }
    QObject *popup(const QString &name) const { return m_window->findChild<QObject *>(name); }
    // An item inside a popup's content.
    QQuickItem *inPopup(const QString &popupName, const QString &name) const
    {
        QObject *p = popup(popupName);
        auto *content = p ? p->property("contentItem").value<QQuickItem *>() : nullptr;
        QQuickItem *found = content ? findQuickItem(content, name) : nullptr;
        // What the sheet draws over its content (the corner grip) is the content's sibling.
        return found || !content || !content->parentItem() ? found : findQuickItem(content->parentItem(), name);
    }
    bool isOpen(const QString &name) const { return popup(name) && popup(name)->property("opened").toBool(); }
    void settle(int ms = 300) { QTest::qWait(ms); }
    void click(QQuickWindow *window, QQuickItem *target, Qt::KeyboardModifiers modifiers = {})
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        // The main window keeps what lies under a resting pointer in place: the pointer rests
        // on the control first, and the click goes where the control then is.
        const auto centre = [target] { return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint(); };
        QTest::mouseMove(window, centre());
        settle(150);
        QTest::mouseClick(window, Qt::LeftButton, modifiers, centre());
        settle(150);
    }
    void click(QQuickItem *target, Qt::KeyboardModifiers modifiers = {}) { click(m_window, target, modifiers); }
    // The row of `key` in `list` (a list of keyed rows), once the list has brought it into
    // view, as a person scrolls to it: the lists make their rows only as they come into view.
    // Null when the list has no such row or does not show it in time.
    QQuickItem *rowInView(QQuickItem *list, const QString &key)
    {
        auto *rows = list ? list->property("model").value<KeyedListModel *>() : nullptr;
        const int index = rows ? rows->indexOf(key) : -1;
        if (index < 0)
            return nullptr;
        return listRowInView(list, index, QStringLiteral("row:") + key, [this] { settle(); });
    }
    // The row of `key` in the care table of the popup `popupName`, brought into view.
    QQuickItem *rowInView(const QString &popupName, const QString &key)
    {
        return rowInView(inPopup(popupName, QStringLiteral("careRows")), key);
    }
    // The list of rows of the Find Original Years window.
    static QQuickItem *yearsRows(QQuickWindow *years)
    {
        QQuickItem *table = findQuickItem(years->contentItem(), QStringLiteral("yearsTable"));
        return table ? findQuickItem(table, QStringLiteral("careRows")) : nullptr;
    }
    // Turns the mouse wheel over the list that holds `item` until the item shows whole
    // in it, as a person scrolls to it.
    void wheelTo(QQuickItem *item)
    {
        QQuickItem *list = item->parentItem();
        while (list && !list->inherits("QQuickFlickable"))
            list = list->parentItem();
        QVERIFY(list);
        const auto place = [item, list] { return item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height())); };
        const auto inView = [&] { return place().top() >= 0 && place().bottom() <= list->height(); };
        const QPointF over = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QTest::mouseMove(m_window, over.toPoint());
        for (int turn = 0; turn < 30 && !inView(); ++turn) {
            const QPoint notch(0, place().top() > 0 ? -120 : 120);
            QWheelEvent wheel(over, m_window->mapToGlobal(over), QPoint(), notch, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // A list takes notches as one fast turn unless time passes between them.
            m_wheelTime += 400;
            wheel.setTimestamp(m_wheelTime);
            QGuiApplication::sendEvent(m_window, &wheel);
            QTRY_VERIFY(!list->property("moving").toBool());
        }
        QVERIFY2(inView(), qPrintable(item->objectName()));
        settle();
    }
    // Drags the sheet's corner grip by `by`, as a person does: press, move in steps,
    // release. The grip sits in the sheet's corner before and after.
    void dragCorner(QObject *dialog, QPoint by)
    {
        QQuickItem *grip = inPopup(dialog->objectName(), QStringLiteral("sizeGrip"));
        QVERIFY(grip && grip->isVisible());
        auto *frame = dialog->property("background").value<QQuickItem *>();
        const auto inCorner = [frame, grip] {
            const QPointF corner = frame->mapToScene(QPointF(frame->width(), frame->height()));
            const QPointF gripCorner = grip->mapToScene(QPointF(grip->width(), grip->height()));
            return std::abs(corner.x() - gripCorner.x()) < 1 && std::abs(corner.y() - gripCorner.y()) < 1;
        };
        QVERIFY(inCorner());
        const QPoint from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
        QTest::mouseMove(m_window, from);
        settle(100);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        constexpr int steps = 6;
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(m_window, from + by * step / steps);
            QTest::qWait(20);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + by);
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(inCorner(), 20000);
    }
    void shoot(QQuickWindow *window, const QString &file)
    {
        settle(350);
        QVERIFY(saveScreenshot(window, m_shots, file));
    }
    void shoot(const QString &file) { shoot(m_window, file); }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    }
    MusicTrack playerTrack(const QString &id) const
    {
        return m_base->standIn->withModel([&id](PlayerModel &p) { return *p.libraryTrack(id); });
    }
    void changeInPlayer(const QString &id, const std::function<void(MusicTrack &)> &change)
    {
        m_base->standIn->withModel([&](PlayerModel &p) { change(*p.libraryTrack(id)); });
    }
    // The button of the confirmation dialog that is open.
    QQuickItem *openConfirmation(const QString &name) const
    {
        for (QObject *p : m_window->findChildren<QObject *>(QStringLiteral("careConfirm"))) {
            if (p->property("opened").toBool())
                return findQuickItem(p->property("contentItem").value<QQuickItem *>(), name);
        }
        return nullptr;
    }
    // The text of the tooltip that shows now; empty when none does.
    QString shownTip() const
    {
        QList<QQuickItem *> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("helpTip") && item->isVisible()) {
                for (QQuickItem *child : item->childItems()) {
                    if (child->inherits("QQuickText"))
                        return child->property("text").toString();
                }
            }
            todo << item->childItems();
        }
        return {};
    }
    // The visible text item showing `text` under `root`, breadth first.
    static QQuickItem *textItem(QQuickItem *root, const QString &text)
    {
        QList<QQuickItem *> todo{root};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == text)
                return item;
            todo << item->childItems();
        }
        return nullptr;
    }
    QStringList sortedIDs() const
    {
        QStringList ids = model().tracks().keys();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Opens Find Original Years and waits until it is on screen; null when it did not come.
    QQuickWindow *openYearsWindow() const
    {
        if (!Scenes::shared().open(QStringLiteral("years")))
            return nullptr;
        auto *years = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("years")));
        return years && QTest::qWaitForWindowExposed(years) ? years : nullptr;
    }

    // A song of a real album (not a compilation) of at least three songs: the first in ID
    // order, or the last.
    QString songOfAnAlbumOfThree(bool last) const
    {
        QStringList ids = sortedIDs();
        if (last)
            std::reverse(ids.begin(), ids.end());
        for (const QString &candidate : std::as_const(ids)) {
            const Track &t = model().tracks()[candidate];
            if (!t.isCompilation && !t.album.isEmpty() && model().songsInAlbumOf(candidate).size() >= 3)
                return candidate;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        m_web = std::make_unique<WebStandIn>();
        m_brainz = new MusicBrainzModule;
        m_brainz->setRateLimited(false);
        m_web->addModule(m_brainz);
        QVERIFY(m_web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());
        m_base = std::make_unique<UiModelFixture>(songs);
        QVERIFY(m_base->load());
        m_client = std::make_unique<MusicBrainz>(ServiceEndpoints::forStandIn(m_web->baseUrl()).musicbrainz());
        model().setYearClient(m_client.get());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        Scenes::shared().setUp(m_engine.get(), m_base->model.get());
        settle(600);
    }

    void init() { failOnAnyWarning(); }

    // A test that stopped half-way leaves no sheet or popover open to take the next
    // test's clicks.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        model().setShowingDeleteOneStar(false);
        model().setShowingUnavailable(false);
        for (const char *name : {"songInfo", "albumInfo", "versionsPopup"}) {
            for (QObject *open : m_window->findChildren<QObject *>(QLatin1String(name))) {
                if (open->property("opened").toBool())
                    QMetaObject::invokeMethod(open, "close");
            }
        }
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle();
    }

    void cleanupTestCase()
    {
        if (QWindow *years = Scenes::shared().window(QStringLiteral("years")))
            years->close();
        Scenes::shared().setUp(nullptr, nullptr);
        model().setYearClient(nullptr);
        m_engine.reset();
        m_client.reset();
        m_base.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // A sure catalogue match found by a search, with no album.
    static SongIDRecord sureMatch()
    {
        SongIDRecord match;
        match.catalogID = QStringLiteral("1440857781");
        match.source = SongIDRecord::Source::search;
        match.confidence = MatchConfidence::sure;
        match.matchedTitle = QStringLiteral("Song A");
        match.matchedArtist = QStringLiteral("Artist B");
        match.checkedAt = QDateTime::currentDateTimeUtc();
        return match;
    }

    // Song Info beside the control that asked: the player's values, a bad year refused
    // in red, a new title saved with Return and undone with Ctrl+Z.
    void songInfoEditAndUndo()
    {
        const QString id = sortedIDs().at(5);
        const MusicTrack before = playerTrack(id);
        // A catalogue match whose album the catalogue left empty.
        const SongIDRecord match = sureMatch();
        model().songIDs()->setRecord(match, id);
        auto forget = qScopeGuard([this, id] { model().songIDs()->setRecord(std::nullopt, id); });
        QQuickItem *anchor = findQuickItem(m_window->contentItem(), QStringLiteral("panelArea"));
        InfoViews::shared().openSongInfo(id, anchor);
        QTRY_VERIFY(isOpen(QStringLiteral("songInfo")));
        auto *view = popup(QStringLiteral("songInfo"))->property("view").value<SongInfoView *>();
        QVERIFY(view);
        QTRY_COMPARE(view->state(), QStringLiteral("editing"));
        QQuickItem *save = inPopup(QStringLiteral("songInfo"), QStringLiteral("saveInfo"));
        QVERIFY(!save->isEnabled());
        QQuickItem *idStatus = inPopup(QStringLiteral("songInfo"), QStringLiteral("idStatus"));
        QVERIFY(idStatus);
        QTRY_COMPARE(idStatus->property("text").toString(), QStringLiteral("Song A \u2013 Artist B \u00b7 found by search (sure)"));
        shoot(QStringLiteral("info-song.png"));

        click(inPopup(QStringLiteral("songInfo"), QStringLiteral("field:year")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("abc"));
        QVERIFY(save->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(view->saveError(), QStringLiteral("Year must be a whole number (or empty)."));
        QVERIFY(isOpen(QStringLiteral("songInfo")));
        shoot(QStringLiteral("info-song-error.png"));

        // A number the player would take but that is no year is refused before it is sent.
        click(inPopup(QStringLiteral("songInfo"), QStringLiteral("field:year")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("99999"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(view->saveError(), QStringLiteral("Year must be between 1000 and 9999 (or empty)."));
        QVERIFY(isOpen(QStringLiteral("songInfo")));
        QCOMPARE(playerTrack(id).year, before.year);
        shoot(QStringLiteral("info-song-year-error.png"));

        click(inPopup(QStringLiteral("songInfo"), QStringLiteral("field:year")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(before.year > 0 ? QString::number(before.year) : QString());
        if (before.year <= 0)
            QTest::keyClick(m_window, Qt::Key_Backspace);
        click(inPopup(QStringLiteral("songInfo"), QStringLiteral("field:title")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("Renamed \"by\" hand"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!isOpen(QStringLiteral("songInfo")));
        QTRY_COMPARE(playerTrack(id).name, QStringLiteral("Renamed \"by\" hand"));
        QCOMPARE(playerTrack(id).year, before.year);
        QCOMPARE(model().tracks()[id].title, QStringLiteral("Renamed \"by\" hand"));

        QTest::keySequence(m_window, QKeySequence::Undo);
        QTRY_COMPARE(playerTrack(id).name, before.name);
        QTRY_COMPARE(model().tracks()[id].title, before.name);
    }

    // Escape closes the popover and writes nothing; a streamed song shows only its line.
    void songInfoEscapeAndStreamed()
    {
        InfoViews::shared().openSongInfo(QStringLiteral("ABCDEF0123456789"));
        QTRY_VERIFY(isOpen(QStringLiteral("songInfo")));
        QVERIFY(inPopup(QStringLiteral("songInfo"), QStringLiteral("notInLibrary"))->isVisible());
        QVERIFY(!inPopup(QStringLiteral("songInfo"), QStringLiteral("songForm"))->isVisible());
        shoot(QStringLiteral("info-song-streamed.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("songInfo")));
    }

    // Get Song Info from an Up Next row's menu: the popover opens beside that row, not
    // where the pointer happens to be, and wholly inside the window.
    void songInfoBesideTheUpNextRow()
    {
        ColumnFixture songs(*m_base);
        songs.play(0);
        songs.queue(1, 4);
        settle(600);
        const QString id = songs.upNextIDs().value(0);
        QVERIFY(!id.isEmpty());
        QQuickItem *row = nullptr;
        QTRY_VERIFY(findQuickItem(m_window->contentItem(), QStringLiteral("upNextRows")));
        QVERIFY((row = rowInView(findQuickItem(m_window->contentItem(), QStringLiteral("upNextRows")), id)));
        wheelTo(row);
        if (QTest::currentTestFailed())
            return;
        const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QPoint at = rowRect.center().toPoint();
        QTest::mouseMove(m_window, at);
        settle(150);
        QTest::mouseClick(m_window, Qt::RightButton, {}, at);
        settle();
        QQuickItem *item = findQuickItem(m_window->contentItem(), QStringLiteral("menu:songInfo"));
        QTRY_VERIFY_WITH_TIMEOUT((item = findQuickItem(m_window->contentItem(), QStringLiteral("menu:songInfo"))) && item->isVisible() && item->isEnabled(), 20000);
        // The pointer goes elsewhere before the choice: only the row may place the view.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QTRY_VERIFY(isOpen(QStringLiteral("songInfo")));
        auto *view = popup(QStringLiteral("songInfo"))->property("view").value<SongInfoView *>();
        QTRY_COMPARE(view->state(), QStringLiteral("editing"));
        settle();
        QObject *p = popup(QStringLiteral("songInfo"));
        const QRectF box(p->property("x").toReal(), p->property("y").toReal(), p->property("width").toReal(),
                         p->property("height").toReal());
        const QString where = QStringLiteral("row %1,%2 %3x%4; view %5,%6 %7x%8")
                                  .arg(rowRect.x()).arg(rowRect.y()).arg(rowRect.width()).arg(rowRect.height())
                                  .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
        QVERIFY2(box.left() >= 0 && box.top() >= 0 && box.right() <= m_window->width() && box.bottom() <= m_window->height(),
                 qPrintable(where));
        // Beside the row: next to its left or right edge, level with it.
        const bool besideRight = std::abs(box.left() - rowRect.right()) <= 16;
        const bool besideLeft = std::abs(rowRect.left() - box.right()) <= 16;
        QVERIFY2(besideLeft || besideRight, qPrintable(where));
        QVERIFY2(box.top() <= rowRect.top() + 1 && box.bottom() >= rowRect.bottom() - 1, qPrintable(where));
        QTest::mouseMove(m_window, box.topLeft().toPoint() + QPoint(40, 12));
        shoot(QStringLiteral("info-song-from-up-next.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("songInfo")));
        songs.stop();
    }

    // Album Info: the shared values, a new year typed and saved to every song with Return.
    void albumInfoChangesTheYear()
    {
        const QString id = songOfAnAlbumOfThree(false);
        QVERIFY(!id.isEmpty());
        const QList<Track> album = model().songsInAlbumOf(id);
        InfoViews::shared().openAlbumInfo(id);
        QTRY_VERIFY(isOpen(QStringLiteral("albumInfo")));
        QQuickItem *save = inPopup(QStringLiteral("albumInfo"), QStringLiteral("saveAlbum"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->property("text").toString(), QStringLiteral("Save to ") + QString::number(album.size()) + QStringLiteral(" songs"));
        shoot(QStringLiteral("info-album.png"));
        click(inPopup(QStringLiteral("albumInfo"), QStringLiteral("album:year")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("19x"));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Backspace);
        type(QStringLiteral("7"));
        QVERIFY(!save->isEnabled()); // 197 is no year
        type(QStringLiteral("7"));
        QVERIFY(save->isEnabled());
        shoot(QStringLiteral("info-album-edited.png"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!isOpen(QStringLiteral("albumInfo")));
        for (const Track &song : album) {
            QTRY_COMPARE(playerTrack(song.id).year, 1977);
            QCOMPARE(model().tracks()[song.id].year, std::optional<int>(1977));
        }
    }

    // Album Info refuses a typed year that is no year with its reason in red beside the
    // dimmed save button, in Song Info's words; a year typed over it takes the reason away.
    void albumInfoSaysWhyAYearIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        const QString range = QStringLiteral("Year must be between 1000 and 9999 (or empty).");
        QTest::newRow("minus one") << "-1" << range;
        QTest::newRow("five digits") << "99999" << range;
        QTest::newRow("exponent") << "1e5" << "Year must be a whole number (or empty).";
    }
    void albumInfoSaysWhyAYearIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        const QString id = songOfAnAlbumOfThree(false);
        QVERIFY(!id.isEmpty());
        InfoViews::shared().openAlbumInfo(id);
        QTRY_VERIFY(isOpen(QStringLiteral("albumInfo")));
        QQuickItem *save = inPopup(QStringLiteral("albumInfo"), QStringLiteral("saveAlbum"));
        QQuickItem *said = inPopup(QStringLiteral("albumInfo"), QStringLiteral("albumError"));
        QVERIFY(save && said);
        QCOMPARE(said->property("text").toString(), QString());
        click(inPopup(QStringLiteral("albumInfo"), QStringLiteral("album:year")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(typed);
        QTRY_COMPARE(said->property("text").toString(), reason);
        QVERIFY(said->isVisible());
        QVERIFY(!save->isEnabled());
        // The reason fits beside the buttons on its lines.
        QVERIFY(said->property("lineCount").toInt() <= 2);
        QVERIFY(said->mapToScene(QPointF(said->width(), 0)).x() <= save->mapToScene(QPointF(0, 0)).x());
        shoot(QStringLiteral("info-album-year-refused-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
              + QStringLiteral(".png"));
        // A year the album does not hold yet, so that it is a change.
        const bool has1977 = model().tracks()[id].year == std::optional<int>(1977);
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(has1977 ? QStringLiteral("1978") : QStringLiteral("1977"));
        QTRY_COMPARE(said->property("text").toString(), QString());
        QVERIFY(save->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("albumInfo")));
    }

    // Album Info stopped by the player at the album's second song: the sheet stays open and
    // says, in red, how many songs took the change before the player's reason.
    void albumInfoStoppedPartWay()
    {
        const QString id = songOfAnAlbumOfThree(true);
        QVERIFY(!id.isEmpty());
        const QList<Track> album = model().songsInAlbumOf(id);
        auto reread = qScopeGuard([this] { QVERIFY(m_base->load()); });
        m_base->standIn->withModel([&album](PlayerModel &p) { p.deleteTrack(album[1].databaseID); });
        InfoViews::shared().openAlbumInfo(id);
        QTRY_VERIFY(isOpen(QStringLiteral("albumInfo")));
        click(inPopup(QStringLiteral("albumInfo"), QStringLiteral("album:genre")));
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("Zydeco"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QQuickItem *error = inPopup(QStringLiteral("albumInfo"), QStringLiteral("albumError"));
        QVERIFY(error);
        const QString said = QStringLiteral("Saved to 1 of ") + QString::number(album.size()) + QStringLiteral(" songs, then stopped: ");
        QTRY_VERIFY2(error->property("text").toString().startsWith(said), qPrintable(error->property("text").toString()));
        QVERIFY(isOpen(QStringLiteral("albumInfo")));
        QCOMPARE(playerTrack(album[0].id).genre, QStringLiteral("Zydeco"));
        // The whole reason shows, down to the player's words, inside the sheet and the
        // window, beside the buttons that stay whole.
        QTRY_VERIFY(!error->property("truncated").toBool());
        QVERIFY2(error->property("lineCount").toInt() > 2, "a reason this long takes more than two lines");
        QObject *sheet = popup(QStringLiteral("albumInfo"));
        auto *frame = sheet->property("background").value<QQuickItem *>();
        QVERIFY(frame);
        const QRectF sheetRect = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        const QRectF errorRect = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
        QVERIFY2(sheetRect.contains(errorRect), qPrintable(error->property("text").toString()));
        QVERIFY(QRectF(0, 0, m_window->width(), m_window->height()).contains(sheetRect));
        for (const char *name : {"cancelAlbum", "saveAlbum"}) {
            QQuickItem *button = inPopup(QStringLiteral("albumInfo"), QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRectF r = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(sheetRect.contains(r) && !r.intersects(errorRect), name);
        }
        shoot(QStringLiteral("info-album-stopped.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("albumInfo")));
    }

    // Delete 1★ Songs: three one-star songs, one unticked and kept, the other two gone
    // after the confirmation; the summary in the sheet.
    void deleteOneStarKeepsOne()
    {
        const QStringList ids = sortedIDs().mid(20, 3);
        for (const QString &id : ids)
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        QVERIFY(m_base->load());
        model().setShowingDeleteOneStar(true);
        QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
        auto *sheet = popup(QStringLiteral("deleteOneStar"))->property("sheet").value<DeleteOneStarSheet *>();
        QVERIFY(sheet);
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("untickAll")));
        QCOMPARE(sheet->tickedCount(), 0);
        QVERIFY(!inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked"))->isEnabled());
        for (const QString &id : ids)
            sheet->setTicked(id, true);
        settle();
        // The first stays: its tick is clicked off.
        QQuickItem *row = rowInView(QStringLiteral("deleteOneStar"), ids[0]);
        QVERIFY(row);
        click(findQuickItem(row, QStringLiteral("tick")));
        QCOMPARE(sheet->tickedCount(), 2);
        shoot(QStringLiteral("care-onestar.png"));
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked")));
        QTRY_VERIFY(sheet->confirming());
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        shoot(QStringLiteral("care-onestar-confirm.png"));
        QQuickItem *confirm = openConfirmation(QStringLiteral("confirmAction"));
        QVERIFY(confirm);
        click(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && !sheet->statusText().isEmpty(), 20000);
        QCOMPARE(sheet->statusText(), QStringLiteral("Deleted 2 songs"));
        QVERIFY(model().tracks().contains(ids[0]));
        QVERIFY(!model().tracks().contains(ids[1]));
        QVERIFY(!model().tracks().contains(ids[2]));
        shoot(QStringLiteral("care-onestar-done.png"));
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("doneOneStar")));
        QTRY_VERIFY(!isOpen(QStringLiteral("deleteOneStar")));
        QVERIFY(!model().showingDeleteOneStar());
    }

    // The Delete 1★ sheet grows and shrinks by its corner within its minimum size and
    // reopens at the size it was left at; an error message at the smallest size leaves
    // every button whole inside the sheet, and Escape still closes it.
    void deleteOneStarSheetResizesAndKeepsItsButtons()
    {
        const QString id = sortedIDs().at(30);
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        QVERIFY(m_base->load());
        QSettings().remove(QStringLiteral("deleteOneStarSheet.width"));
        QSettings().remove(QStringLiteral("deleteOneStarSheet.height"));
        model().setShowingDeleteOneStar(true);
        QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
        QObject *dialog = popup(QStringLiteral("deleteOneStar"));
        auto *sheet = dialog->property("sheet").value<DeleteOneStarSheet *>();
        QVERIFY(sheet);
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->property("width").toReal(), 900.0, 20000);

        // Dragged by its corner, as a person does: the sheet stays centred and grows by
        // twice the pointer's way, down to its minimum size; each size is kept.
        dragCorner(dialog, QPoint(60, 48));
        QCOMPARE(dialog->property("width").toReal(), 1020.0);
        QCOMPARE(dialog->property("height").toReal(), 696.0);
        QCOMPARE(QSettings().value(QStringLiteral("deleteOneStarSheet.width")).toDouble(), 1020.0);
        QCOMPARE(QSettings().value(QStringLiteral("deleteOneStarSheet.height")).toDouble(), 696.0);
        shoot(QStringLiteral("care-onestar-resized.png"));
        dragCorner(dialog, QPoint(-300, -250));
        QCOMPARE(dialog->property("width").toReal(), 700.0);
        QCOMPARE(dialog->property("height").toReal(), 400.0);
        QCOMPARE(QSettings().value(QStringLiteral("deleteOneStarSheet.width")).toDouble(), 700.0);
        QCOMPARE(QSettings().value(QStringLiteral("deleteOneStarSheet.height")).toDouble(), 400.0);

        // An error: the list cannot be saved, since a file stands where its folder goes.
        const QString folder = LibraryBackup::backupsFolder();
        const QString moved = folder + QStringLiteral(".moved");
        const bool hadFolder = QDir(folder).exists();
        if (hadFolder)
            QVERIFY(QDir().rename(folder, moved));
        QDir().mkpath(QFileInfo(folder).absolutePath());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const auto restore = qScopeGuard([&] {
            QFile::remove(folder);
            if (hadFolder)
                QDir().rename(moved, folder);
        });
        sheet->untickAll();
        sheet->setTicked(id, true);
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked")));
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        click(openConfirmation(QStringLiteral("confirmAction")));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && sheet->statusKind() == QLatin1String("error"), 20000);
        QVERIFY2(sheet->statusText().startsWith(QLatin1String("Couldn't save the list first")), qPrintable(sheet->statusText()));
        settle();
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        for (const char *name : {"openOneStar", "tickAll", "untickAll", "deleteTicked", "doneOneStar"}) {
            QQuickItem *button = inPopup(QStringLiteral("deleteOneStar"), QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRectF r = button->mapRectToItem(content, QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(r.left() >= 0 && r.right() <= content->width() + 0.5 && r.bottom() <= content->height() + 0.5, name);
            QVERIFY2(button->width() >= button->implicitWidth() - 0.5, name); // its title whole
        }
        QQuickItem *status = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("oneStarStatus"));
        QVERIFY(status && status->isVisible());
        const QRectF statusRect = status->mapRectToItem(content, QRectF(0, 0, status->width(), status->height()));
        const QQuickItem *done = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("doneOneStar"));
        QVERIFY(!statusRect.intersects(done->mapRectToItem(content, QRectF(0, 0, done->width(), done->height()))));
        shoot(QStringLiteral("care-onestar-error.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("deleteOneStar")));
        QVERIFY(!model().showingDeleteOneStar());
        // It opens again at the size it was left at.
        model().setShowingDeleteOneStar(true);
        QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
        QCOMPARE(dialog->property("width").toReal(), 700.0);
        QCOMPARE(dialog->property("height").toReal(), 400.0);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("deleteOneStar")));
        QSettings().remove(QStringLiteral("deleteOneStarSheet.width"));
        QSettings().remove(QStringLiteral("deleteOneStarSheet.height"));
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 0; });
        QVERIFY(m_base->load());
    }

    // Delete 1★ with the playing song ticked (it started playing after it was ticked): the
    // summary names it as skipped and says why; its tick can be taken off with a click,
    // never put back on while it plays.
    void deleteOneStarSaysThePlayingSongWasSkipped()
    {
        ColumnFixture songs(*m_base);
        const QStringList ids = sortedIDs().mid(34, 2);
        const QString playing = ids[0];
        for (const QString &id : ids)
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        QVERIFY(m_base->load());
        const auto restore = qScopeGuard([&] {
            songs.stop();
            for (const QString &id : ids) {
                if (model().tracks().contains(id))
                    changeInPlayer(id, [](MusicTrack &t) { t.rating = 0; });
            }
            QVERIFY(m_base->load());
        });
        model().setShowingDeleteOneStar(true);
        QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
        auto *sheet = popup(QStringLiteral("deleteOneStar"))->property("sheet").value<DeleteOneStarSheet *>();
        QVERIFY(sheet);
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("untickAll")));
        for (const QString &id : ids)
            sheet->setTicked(id, true);
        const auto playFirst = [&] {
            songs.play(int(sortedIDs().indexOf(playing)));
            QTRY_COMPARE(sheet->playingID(), playing);
        };
        playFirst();
        const QString title = model().tracks()[playing].title;
        QCOMPARE(sheet->tickedCount(), 2);
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked")));
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        click(openConfirmation(QStringLiteral("confirmAction")));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && !sheet->statusText().isEmpty(), 20000);
        const QString said = QStringLiteral("Deleted 1 song. Skipped \u201c") + title + QStringLiteral("\u201d: it is playing.");
        QCOMPARE(sheet->statusText(), said);
        QVERIFY(model().tracks().contains(playing));
        QVERIFY(!model().tracks().contains(ids[1]));
        QQuickItem *status = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("oneStarStatus"));
        QVERIFY(status && status->isVisible());
        QVERIFY(textItem(status, said) || status->property("textsCut").toBool());
        shoot(QStringLiteral("care-onestar-skipped-playing.png"));

        // Ticked while it was stopped, then played again: the tick stays on and can be
        // clicked off, and then not on again while it plays.
        songs.stop();
        const auto tickOf = [this, &playing] {
            QQuickItem *row = rowInView(QStringLiteral("deleteOneStar"), playing);
            return row ? findQuickItem(row, QStringLiteral("tick")) : nullptr;
        };
        QTRY_VERIFY(tickOf() && tickOf()->isEnabled());
        click(tickOf());
        QTRY_VERIFY(!sheet->keep().contains(playing));
        playFirst();
        QTRY_VERIFY(tickOf()->property("checked").toBool());
        QVERIFY(tickOf()->isEnabled());
        shoot(QStringLiteral("care-onestar-playing-ticked.png"));
        click(tickOf());
        QTRY_VERIFY(sheet->keep().contains(playing));
        QTRY_VERIFY(!tickOf()->property("checked").toBool());
        QVERIFY(!tickOf()->isEnabled());
        click(tickOf());
        QVERIFY(sheet->keep().contains(playing));
        shoot(QStringLiteral("care-onestar-playing-unticked.png"));
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("doneOneStar")));
        QTRY_VERIFY(!isOpen(QStringLiteral("deleteOneStar")));
    }

    // Delete 1★ at its smallest size with a result line that fills the sheet's width: the
    // line wraps (cut after two lines, whole in its tooltip), and Show List beside it, the
    // capsule and every button stay whole inside the sheet without covering each other.
    void deleteOneStarLongResultKeepsShowListWhole_data()
    {
        QTest::addColumn<bool>("playingSkipped");
        QTest::addColumn<QString>("failing"); // scripts that fail: the library read again
        QTest::addColumn<QString>("said");    // how the result line starts
        QTest::newRow("a long title skipped") << true << QString() << "Deleted 1 song. Skipped \u201c";
        QTest::newRow("the library not read again")
            << false << "to return {" << "Couldn't check what Music deleted: the library could not be read again";
    }
    void deleteOneStarLongResultKeepsShowListWhole()
    {
        QFETCH(bool, playingSkipped);
        QFETCH(QString, failing);
        QFETCH(QString, said);
        ColumnFixture songs(*m_base);
        const QStringList ids = sortedIDs().mid(40, 2);
        const QString playing = ids[0];
        const QString longTitle = QStringLiteral("Variations on a Theme That Never Quite Ends, Heard Late at Night "
                                                 "Through an Open Window in Late Summer (Extended Live Version)");
        QString titleBefore;
        changeInPlayer(playing, [&](MusicTrack &t) { titleBefore = t.name; t.name = longTitle; });
        for (const QString &id : ids)
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        QVERIFY(m_base->load());
        const std::shared_ptr<ScriptHost> host = AppleScriptRunner::shared().host();
        auto spy = std::make_shared<ScriptSpy>(*m_base->standIn);
        AppleScriptRunner::shared().setHost(spy);
        QSettings().setValue(QStringLiteral("deleteOneStarSheet.width"), 700.0);
        QSettings().setValue(QStringLiteral("deleteOneStarSheet.height"), 400.0);
        const auto restore = qScopeGuard([&] {
            AppleScriptRunner::shared().setHost(host);
            songs.stop();
            QSettings().remove(QStringLiteral("deleteOneStarSheet.width"));
            QSettings().remove(QStringLiteral("deleteOneStarSheet.height"));
            QVERIFY(m_base->load());
            for (const QString &id : ids) {
                if (model().tracks().contains(id))
                    changeInPlayer(id, [&](MusicTrack &t) {
                        t.rating = 0;
                        if (id == playing)
                            t.name = titleBefore;
                    });
            }
            QVERIFY(m_base->load());
        });
        model().setShowingDeleteOneStar(true);
        QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
        QObject *dialog = popup(QStringLiteral("deleteOneStar"));
        auto *sheet = dialog->property("sheet").value<DeleteOneStarSheet *>();
        QVERIFY(sheet);
        QTRY_COMPARE(dialog->property("width").toReal(), 700.0);
        QTRY_COMPARE(dialog->property("height").toReal(), 400.0);
        sheet->untickAll();
        for (const QString &id : ids)
            sheet->setTicked(id, true);
        // Ticked, then it starts playing.
        if (playingSkipped) {
            songs.play(int(sortedIDs().indexOf(playing)));
            QTRY_COMPARE(sheet->playingID(), playing);
        }
        if (!failing.isEmpty())
            spy->failScriptsWith(failing, -10006, QStringLiteral("Music did not answer in time while it was busy."));
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked")));
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        click(openConfirmation(QStringLiteral("confirmAction")));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && !sheet->statusText().isEmpty(), 20000);
        spy->failScriptsWith({});
        QVERIFY2(sheet->statusText().startsWith(said), qPrintable(sheet->statusText()));
        QVERIFY(!sheet->savedList().isEmpty());
        settle();

        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        const auto rectOf = [content](const QQuickItem *item) {
            return item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        };
        const auto inside = [content](const QRectF &r) {
            return r.left() >= -0.5 && r.top() >= -0.5 && r.right() <= content->width() + 0.5
                && r.bottom() <= content->height() + 0.5;
        };
        QQuickItem *status = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("oneStarStatus"));
        QVERIFY(status && status->isVisible());
        const QRectF statusRect = rectOf(status);
        QVERIFY2(inside(statusRect), qPrintable(QStringLiteral("%1 wide at %2").arg(statusRect.width()).arg(statusRect.left())));
        QQuickItem *showList = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("showList"));
        QVERIFY(showList && showList->isVisible());
        const QRectF listRect = rectOf(showList);
        QVERIFY2(inside(listRect), qPrintable(QStringLiteral("Show List from %1 to %2 in %3")
                                                   .arg(listRect.left()).arg(listRect.right()).arg(content->width())));
        QVERIFY(showList->width() >= showList->implicitWidth() - 0.5);
        QVERIFY(!listRect.intersects(statusRect));
        for (const char *name : {"openOneStar", "tickAll", "untickAll", "deleteTicked", "doneOneStar"}) {
            QQuickItem *button = inPopup(QStringLiteral("deleteOneStar"), QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRectF r = rectOf(button);
            QVERIFY2(inside(r), name);
            QVERIFY2(!r.intersects(statusRect) && !r.intersects(listRect), name);
        }
        // The line shows as far as it fits; cut, it is whole in its tooltip.
        QQuickItem *title = findQuickItem(status, QStringLiteral("statusTitle"));
        QVERIFY(title);
        QVERIFY(title->height() > title->property("font").value<QFont>().pixelSize() * 1.5); // two lines
        if (status->property("textsCut").toBool()) {
            QTest::mouseMove(m_window, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
            QTRY_COMPARE(shownTip(), sheet->statusText());
            QTest::mouseMove(m_window, QPoint(4, m_window->height() - 4));
        }
        shoot(QStringLiteral("care-onestar-long-result-%1.png").arg(playingSkipped ? QStringLiteral("skipped") : QStringLiteral("unread")));
        click(inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("doneOneStar")));
        QTRY_VERIFY(!isOpen(QStringLiteral("deleteOneStar")));
    }

    // Return presses Done in the Unavailable Songs sheet, also after a row was clicked.
    void unavailableClosesWithReturn()
    {
        const QString id = sortedIDs().at(44);
        changeInPlayer(id, [](MusicTrack &t) { t.enabled = false; });
        QVERIFY(m_base->load());
        model().setShowingUnavailable(true);
        QTRY_VERIFY(isOpen(QStringLiteral("unavailable")));
        settle();
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!isOpen(QStringLiteral("unavailable")));
        QVERIFY(!model().showingUnavailable());
        model().setShowingUnavailable(true);
        QTRY_VERIFY(isOpen(QStringLiteral("unavailable")));
        click(rowInView(QStringLiteral("unavailable"), id));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!isOpen(QStringLiteral("unavailable")));
        changeInPlayer(id, [](MusicTrack &t) { t.enabled = true; });
        QVERIFY(m_base->load());
    }

    // Unavailable Songs: the list with its reasons, the playlist made after the
    // confirmation, its line in the footer.
    void unavailablePlaylist()
    {
        const QStringList ids = sortedIDs().mid(40, 3);
        changeInPlayer(ids[0], [](MusicTrack &t) { t.enabled = false; });
        changeInPlayer(ids[1], [](MusicTrack &t) { t.cloudStatus = MusicCodes::cloudRemoved; });
        QVERIFY(m_base->load());
        model().setShowingUnavailable(true);
        QTRY_VERIFY(isOpen(QStringLiteral("unavailable")));
        auto *sheet = popup(QStringLiteral("unavailable"))->property("sheet").value<UnavailableSongsSheet *>();
        QVERIFY(sheet);
        QVERIFY(sheet->ids().contains(ids[0]) && sheet->ids().contains(ids[1]) && !sheet->ids().contains(ids[2]));
        // The first row of the table (by artist), selected with the mouse.
        click(rowInView(QStringLiteral("unavailable"), sheet->ids().first()));
        QCOMPARE(sheet->selectedCount(), 1);
        QVERIFY(inPopup(QStringLiteral("unavailable"), QStringLiteral("showUnavailable"))->isEnabled());
        shoot(QStringLiteral("care-unavailable.png"));
        click(inPopup(QStringLiteral("unavailable"), QStringLiteral("makePlaylist")));
        QTRY_VERIFY(sheet->confirming());
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        QQuickItem *confirm = openConfirmation(QStringLiteral("confirmAction"));
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("Make \u201cTavorin \u2013 Unavailable\u201d"));
        click(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && !sheet->statusText().isEmpty(), 20000);
        QCOMPARE(sheet->statusKind(), QStringLiteral("success"));
        const qsizetype held = m_base->standIn->withModel([](PlayerModel &p) {
            const UserPlaylist *list = p.playlistByName(UnavailableSongsSheet::playlistName);
            return list ? list->trackIDs.size() : qsizetype(-1);
        });
        QCOMPARE(held, sheet->count());
        shoot(QStringLiteral("care-unavailable-done.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("unavailable")));
        QVERIFY(!model().showingUnavailable());
    }

    // Unavailable Songs at its smallest size with a long error in its footer: the error is
    // cut to the room left of the buttons (whole in its tooltip), and every button,
    // Done included, stays whole inside the sheet.
    void unavailableErrorLeavesTheButtonsWhole()
    {
        const QString id = sortedIDs().at(46);
        changeInPlayer(id, [](MusicTrack &t) { t.enabled = false; });
        QVERIFY(m_base->load());
        m_base->standIn->withModel([](PlayerModel &p) {
            if (UserPlaylist *list = p.playlistByName(UnavailableSongsSheet::playlistName))
                p.deletePlaylist(list->id);
        });
        const std::shared_ptr<ScriptHost> host = AppleScriptRunner::shared().host();
        auto spy = std::make_shared<ScriptSpy>(*m_base->standIn);
        spy->failScriptsWith(QStringLiteral("make new user playlist"), -1743,
                             QStringLiteral("Tavorin isn't allowed to send events to Music. Allow it in the system's "
                                            "privacy settings, then try again."));
        AppleScriptRunner::shared().setHost(spy);
        QSettings().setValue(QStringLiteral("unavailableSheet.width"), 760.0);
        QSettings().setValue(QStringLiteral("unavailableSheet.height"), 420.0);
        const auto restore = qScopeGuard([&] {
            AppleScriptRunner::shared().setHost(host);
            QSettings().remove(QStringLiteral("unavailableSheet.width"));
            QSettings().remove(QStringLiteral("unavailableSheet.height"));
            changeInPlayer(id, [](MusicTrack &t) { t.enabled = true; });
            QVERIFY(m_base->load());
        });
        model().setShowingUnavailable(true);
        QTRY_VERIFY(isOpen(QStringLiteral("unavailable")));
        QObject *dialog = popup(QStringLiteral("unavailable"));
        auto *sheet = dialog->property("sheet").value<UnavailableSongsSheet *>();
        QVERIFY(sheet);
        QTRY_COMPARE(dialog->property("width").toReal(), 760.0);
        click(inPopup(QStringLiteral("unavailable"), QStringLiteral("makePlaylist")));
        QTRY_VERIFY(openConfirmation(QStringLiteral("confirmAction")));
        click(openConfirmation(QStringLiteral("confirmAction")));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy() && sheet->statusKind() == QLatin1String("error"), 20000);
        QVERIFY(sheet->statusText().startsWith(QStringLiteral("Couldn't make the playlist: ")));
        settle();
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        QQuickItem *status = inPopup(QStringLiteral("unavailable"), QStringLiteral("unavailableStatus"));
        QVERIFY(status && status->isVisible());
        const QRectF statusRect = status->mapRectToItem(content, QRectF(0, 0, status->width(), status->height()));
        QVERIFY(statusRect.left() >= 0);
        for (const char *name : {"showUnavailable", "makePlaylist", "doneUnavailable"}) {
            QQuickItem *button = inPopup(QStringLiteral("unavailable"), QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRectF r = button->mapRectToItem(content, QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(r.left() >= 0 && r.right() <= content->width() + 0.5, name);
            QVERIFY2(button->width() >= button->implicitWidth() - 0.5, name); // its title whole
            QVERIFY2(!r.intersects(statusRect), name);
        }
        // The cut error is whole in the capsule's tooltip.
        QVERIFY(status->property("textsCut").toBool());
        QQuickItem *title = findQuickItem(status, QStringLiteral("statusTitle"));
        QVERIFY(title);
        QTest::mouseMove(m_window, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
        QTRY_COMPARE(shownTip(), sheet->statusText());
        shoot(QStringLiteral("care-unavailable-error.png"));
        QTest::mouseMove(m_window, QPoint(4, m_window->height() - 4));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isOpen(QStringLiteral("unavailable")));
    }

    // The versions pill of the playing song opens the list of its versions: one row
    // each, "This one" on the playing song, Play next off while the queue is idle.
    void versionsOfThePlayingSong()
    {
        ColumnFixture songs(*m_base);
        const QStringList ids = sortedIDs();
        int index = -1;
        for (int i = 0; i < ids.size() && index < 0; ++i) {
            if (model().versions(model().tracks()[ids[i]]).size() >= 2)
                index = i;
        }
        QVERIFY2(index >= 0, "the demo library holds no song with two versions");
        songs.play(index); // the fixture counts songs in the same ID order
        const QList<Track> versions = model().versions(model().tracks()[ids[index]]);
        QQuickItem *pill = findQuickItem(m_window->contentItem(), QStringLiteral("versionsPill"));
        QTRY_VERIFY(pill && pill->isVisible());
        settle(500);
        click(pill);
        // The list is made when the popover opens.
        VersionsListView *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = pill->findChild<VersionsListView *>()), 2000);
        QTRY_COMPARE(list->count(), int(versions.size()));
        int current = 0;
        for (const QVariant &row : list->rows()) {
            const QVariantMap map = row.toMap();
            current += map.value(QStringLiteral("isCurrent")).toBool() ? 1 : 0;
            QVERIFY(!map.value(QStringLiteral("canPlayNext")).toBool());
        }
        QCOMPARE(current, 1);
        // The list at its own width, wholly inside the window.
        auto *popupItem = pill->findChild<QObject *>(QStringLiteral("versionsPopup"));
        QVERIFY(popupItem);
        QTRY_VERIFY(popupItem->property("opened").toBool());
        QVERIFY(popupItem->property("width").toReal() >= 600);
        settle();
        shoot(QStringLiteral("info-versions.png"));
        // The pointer still rests on the pill: its tip gives way to the list.
        QCOMPARE(shownTip(), QString());
        // Each row's buttons tell what they do, Play next also while it is off.
        auto *listItem = popupItem->property("contentItem").value<QQuickItem *>();
        QVERIFY(listItem);
        const QString firstID = list->rows().value(0).toMap().value(QStringLiteral("id")).toString();
        QQuickItem *firstRow = findQuickItem(listItem, QStringLiteral("version:") + firstID);
        QVERIFY(firstRow);
        const QList<std::pair<const char *, QString>> tips{{"versionPlayNextBox", QStringLiteral("Play next")},
                                                            {"versionInMusic", QStringLiteral("Select this version in Music")}};
        for (const auto &[name, text] : tips) {
            QQuickItem *button = findQuickItem(firstRow, QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            QTest::mouseMove(m_window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            QTRY_COMPARE(shownTip(), text);
        }
        shoot(QStringLiteral("info-versions-tip.png"));
        QTest::mouseMove(m_window, QPoint(4, m_window->height() - 4));
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle();
        songs.stop();
    }

    // Find Original Years: an album looked up (automatic saving off), two findings
    // selected with the mouse and saved; the window's states on the way.
    void yearsForAnAlbumSaveTwo()
    {
        // The model reads the app's own settings file.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("yearsAutoSave"), false);
        QQuickWindow *years = openYearsWindow();
        QVERIFY(years);
        auto *view = years->findChild<OriginalYearsView *>();
        QVERIFY(view);
        QCOMPARE(view->scopeText(), QStringLiteral("Likely remasters"));
        shoot(years, QStringLiteral("years-empty.png"));

        QString id;
        for (const QString &candidate : sortedIDs()) {
            const QList<Track> album = model().songsInAlbumOf(candidate);
            bool laterYears = album.size() >= 3;
            for (const Track &t : album)
                laterYears = laterYears && t.year && *t.year > 1980;
            if (laterYears) {
                id = candidate;
                break;
            }
        }
        QVERIFY(!id.isEmpty());
        const QList<Track> album = model().songsInAlbumOf(id);
        for (const Track &t : album)
            m_brainz->setRecordings(t.title, t.artist,
                                    {{t.title, 100, QStringLiteral("1969"), {}, {t.artist}},
                                     {t.title, 96, QStringLiteral("1969"), {}, {t.artist}}});
        model().findOriginalYearsInAlbumOf(id);
        QTRY_COMPARE(view->fetcherState(), QStringLiteral("running"));
        settle();
        shoot(years, QStringLiteral("years-running.png"));
        QTRY_COMPARE_WITH_TIMEOUT(view->fetcherState(), QStringLiteral("finished"), 60000);
        // The list takes the last findings on its next refresh, after the state.
        QTRY_COMPARE_WITH_TIMEOUT(view->count(), int(model().yearFetcher()->items().size()), 20000);
        QVERIFY(view->count() >= 2);
        const int found = view->count();
        QCOMPARE(view->notSureChip(), QString::number(found) + QStringLiteral(" not sure"));

        const QStringList rows = view->ids();
        click(years, rowInView(yearsRows(years), rows[0]));
        click(years, rowInView(yearsRows(years), rows[1]), Qt::ControlModifier);
        QCOMPARE(view->selection().size(), 2);
        QCOMPARE(view->saveTitle(), QStringLiteral("Save Selected (2)"));
        shoot(years, QStringLiteral("years-selected.png"));
        click(years, findQuickItem(years->contentItem(), QStringLiteral("saveSelected")));
        QTRY_COMPARE_WITH_TIMEOUT(view->savedChip(), QStringLiteral("2 saved"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(view->notSureChip(), QString::number(found - 2) + QStringLiteral(" not sure"), 20000);
        int marked = 0;
        for (const Track &t : album)
            marked += playerTrack(t.id).comment.contains(QStringLiteral("[rel: 1969]")) ? 1 : 0;
        QCOMPARE(marked, 2);
        shoot(years, QStringLiteral("years-saved.png"));
        QTest::keyClick(years, Qt::Key_Escape);
        QTRY_VERIFY(!years->isVisible());
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).remove(QStringLiteral("yearsAutoSave"));
    }

    // Find Original Years closed while a run goes on and opened again: the run has gone on
    // and shows, while the window's own choices are back as at its first opening.
    void yearsStartOverWhenReopened()
    {
        QQuickWindow *years = openYearsWindow();
        QVERIFY(years);
        auto *view = years->findChild<OriginalYearsView *>();
        QVERIFY(view);
        QVERIFY2(view->count() > 0, "the album test before leaves findings to select");
        QQuickItem *scopes = findQuickItem(years->contentItem(), QStringLiteral("scopePills"));
        QQuickItem *batches = findQuickItem(years->contentItem(), QStringLiteral("batchPills"));
        QVERIFY(scopes && batches);
        click(years, textItem(scopes, QStringLiteral("Library")));
        click(years, textItem(batches, QStringLiteral("10")));
        click(years, rowInView(yearsRows(years), view->ids().first()));
        QCOMPARE(view->scopeText(), QStringLiteral("Library"));
        QCOMPARE(view->batch(), 10);
        QCOMPARE(view->selection().size(), 1);
        shoot(years, QStringLiteral("years-chosen.png"));

        click(years, findQuickItem(years->contentItem(), QStringLiteral("lookUpYears")));
        QObject *confirm = years->findChild<QObject *>(QStringLiteral("yearsConfirm"));
        QVERIFY(confirm);
        QTRY_VERIFY(confirm->property("opened").toBool());
        click(years, findQuickItem(confirm->property("contentItem").value<QQuickItem *>(), QStringLiteral("confirmLookUp")));
        QTRY_COMPARE(view->fetcherState(), QStringLiteral("running"));
        QCOMPARE(model().yearFetcher()->total(), 10);
        QTest::keyClick(years, Qt::Key_Escape);
        QTRY_VERIFY(!years->isVisible());
        QCOMPARE(view->fetcherState(), QStringLiteral("running")); // closed mid-run

        QVERIFY(Scenes::shared().open(QStringLiteral("years")));
        QVERIFY(QTest::qWaitForWindowExposed(years));
        QCOMPARE(view->scopeText(), QStringLiteral("Likely remasters"));
        QCOMPARE(view->batch(), 100);
        QVERIFY(view->selection().isEmpty());
        QCOMPARE(view->selectedChip(), QString());
        QVERIFY(!view->confirming());
        QCOMPARE(scopes->property("selection").toString(), QStringLiteral("Likely remasters"));
        QCOMPARE(scopes->property("selectedIndex").toInt(), 0);
        QCOMPARE(batches->property("selectedIndex").toInt(), 1);
        QVERIFY(view->isBusy());
        QCOMPARE(model().yearFetcher()->total(), 10);
        shoot(years, QStringLiteral("years-reopened.png"));
        QTRY_COMPARE_WITH_TIMEOUT(view->fetcherState(), QStringLiteral("finished"), 40000);
        QTest::keyClick(years, Qt::Key_Escape);
        QTRY_VERIFY(!years->isVisible());
    }

    // The controls of Find Original Years at the window's smallest size and larger: the
    // widest choices (every song, batch 1,000) leave no control over another, and the
    // actions share the selectors' row only where both fit on it.
    void yearsControlsFit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("oneRow"); // 1 one row, 0 two rows, -1 either
        QTest::newRow("smallest") << QSize(860, 520) << 0;
        QTest::newRow("default") << QSize(1000, 700) << -1;
        QTest::newRow("wide") << QSize(1400, 760) << 1;
    }
    void yearsControlsFit()
    {
        QFETCH(QSize, size);
        QFETCH(int, oneRow);
        QQuickWindow *years = openYearsWindow();
        QVERIFY(years);
        auto closing = qScopeGuard([years] { QTest::keyClick(years, Qt::Key_Escape); });
        years->resize(size);
        QTRY_COMPARE(years->size(), size);
        auto *view = years->findChild<OriginalYearsView *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isBusy(), 40000); // Look Up and the estimate show
        QQuickItem *root = years->contentItem();
        QQuickItem *scopes = findQuickItem(root, QStringLiteral("scopePills"));
        QQuickItem *batches = findQuickItem(root, QStringLiteral("batchPills"));
        QVERIFY(scopes && batches);
        click(years, textItem(scopes, QStringLiteral("Library")));
        click(years, textItem(batches, QLocale().toString(1000)));
        QCOMPARE(view->batch(), 1000);
        settle(600); // the pills' highlight slides

        const auto place = [root](const QString &name) {
            QQuickItem *item = findQuickItem(root, name);
            return item && item->isVisible() ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QRectF scopeRect = place(QStringLiteral("scopePills"));
        const QRectF batchRect = place(QStringLiteral("batchPills"));
        const QRectF estimateRect = place(QStringLiteral("estimate"));
        const QRectF lookUpRect = place(QStringLiteral("lookUpYears"));
        const QRectF statusRect = place(QStringLiteral("statusLine"));
        for (const QRectF &r : {scopeRect, batchRect, estimateRect, lookUpRect, statusRect})
            QVERIFY(!r.isEmpty());
        QVERIFY(view->estimate().startsWith(QStringLiteral("about ")));
        for (const QRectF &pills : {scopeRect, batchRect}) {
            QVERIFY2(!pills.intersects(estimateRect), qPrintable(view->estimate()));
            QVERIFY2(!pills.intersects(lookUpRect), qPrintable(view->lookUpTitle()));
        }
        QVERIFY(!estimateRect.intersects(lookUpRect));
        for (const QRectF &r : {scopeRect, batchRect, estimateRect, lookUpRect}) {
            QVERIFY(r.right() <= size.width() - 24 - 10 + 0.5); // inside the controls box
            QVERIFY(r.bottom() <= statusRect.top() + 0.5);
        }
        QQuickItem *controlRow = findQuickItem(root, QStringLiteral("controlRow"));
        QVERIFY(controlRow);
        if (oneRow >= 0)
            QCOMPARE(controlRow->property("oneRow").toBool(), oneRow == 1);
        shoot(years, QStringLiteral("years-controls-") + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png"));
    }

    // Save Selected on a finding whose song left the library after a rescan: the footer
    // says so, naming the song, beside the buttons; it can be dismissed.
    void yearsSaveOfASongThatLeftTheLibrary()
    {
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("yearsAutoSave"), false);
        QString id;
        for (const QString &candidate : sortedIDs()) {
            const Track &t = model().tracks()[candidate];
            if (t.year && *t.year > 1990 && !t.album.isEmpty() && !t.isCompilation && t.isPlayable
                && !ReleaseMarker::year(t.comment)) {
                id = candidate;
                break;
            }
        }
        QVERIFY(!id.isEmpty());
        const Track song = model().tracks()[id];
        const MusicTrack inPlayer = playerTrack(id);
        const auto restore = qScopeGuard([&] {
            QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).remove(QStringLiteral("yearsAutoSave"));
            if (!model().tracks().contains(id)) {
                m_base->standIn->withModel([&inPlayer](PlayerModel &p) { p.addTrack(inPlayer); });
                QVERIFY(m_base->load());
            }
        });
        m_brainz->setRecordings(song.title, song.artist, {{song.title, 100, QStringLiteral("1966"), {}, {song.artist}}});
        QQuickWindow *years = openYearsWindow();
        QVERIFY(years);
        auto *view = years->findChild<OriginalYearsView *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isBusy(), 40000);
        const qsizetype found = model().yearFetcher()->items().size();
        model().findOriginalYearsInAlbumOf(id);
        QTRY_VERIFY_WITH_TIMEOUT(view->fetcherState() == QLatin1String("finished")
                                     && model().yearFetcher()->items().size() > found, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(view->count(), int(model().yearFetcher()->items().size()), 20000);
        QString row;
        for (const CareRow &r : view->songs()) {
            if (r.track.id == id && row.isEmpty())
                row = r.id;
        }
        QVERIFY(!row.isEmpty());

        m_base->standIn->withModel([&song](PlayerModel &p) { p.deleteTrack(song.databaseID); });
        QVERIFY(m_base->load());
        QVERIFY(!model().tracks().contains(id));
        click(years, rowInView(yearsRows(years), row));
        QCOMPARE(view->saveTitle(), QStringLiteral("Save Selected (1)"));
        click(years, findQuickItem(years->contentItem(), QStringLiteral("saveSelected")));
        const QString said = QStringLiteral("Couldn't save \u201c") + song.title + QStringLiteral("\u201d: it is no longer in your library.");
        QTRY_COMPARE_WITH_TIMEOUT(view->statusText(), said, 20000);
        QQuickItem *root = years->contentItem();
        QQuickItem *capsule = findQuickItem(root, QStringLiteral("yearsSaveStatus"));
        QVERIFY(capsule);
        QTRY_VERIFY(capsule->isVisible());
        const QRectF capsuleRect = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
        for (const char *name : {"closeYears", "saveSelected", "playYears"}) {
            QQuickItem *button = findQuickItem(root, QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRectF r = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(!r.intersects(capsuleRect) && r.right() <= years->width(), name);
        }
        shoot(years, QStringLiteral("years-song-left.png"));
        click(years, findQuickItem(capsule, QStringLiteral("dismiss")));
        QTRY_COMPARE(view->statusText(), QString());
        QTRY_VERIFY(!capsule->isVisible());
        QTest::keyClick(years, Qt::Key_Escape);
        QTRY_VERIFY(!years->isVisible());
    }

    // A control of a bar under a resting pointer stays where it is while the bar's state
    // changes: Tick All as the count in Delete's title grows, Show in Music as Make Playlist
    // says it is making it, Cancel as Save says it is saving (Song Info and Album Info), the
    // look-up button of a song's ID as the song is found (Open in Apple Music waits), Look Up
    // in Find Original Years as a run starts (Pause, then Resume, in its place) and Close as
    // Play counts the selected songs. A second click on the same spot acts on the same
    // control; once the pointer moves on, the bar takes its new layout.
    void restingPointerKeepsTheControl_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::newRow("Delete 1★: Tick All") << QStringLiteral("deleteOneStar");
        QTest::newRow("Delete 1★: Untick All after one jump") << QStringLiteral("deleteOneStarJump");
        QTest::newRow("Unavailable: Show in Music") << QStringLiteral("unavailable");
        QTest::newRow("Song Info: Cancel") << QStringLiteral("songInfo");
        QTest::newRow("Album Info: Cancel") << QStringLiteral("albumInfo");
        QTest::newRow("Song ID: Look Up") << QStringLiteral("songID");
        QTest::newRow("Original Years: Look Up") << QStringLiteral("yearsRun");
        QTest::newRow("Original Years: Close") << QStringLiteral("yearsFooter");
    }
    void restingPointerKeepsTheControl()
    {
        QFETCH(QString, bar);
        const std::shared_ptr<ScriptHost> host = AppleScriptRunner::shared().host();
        auto spy = std::make_shared<ScriptSpy>(*m_base->standIn);
        AppleScriptRunner::shared().setHost(spy);
        QList<std::function<void()>> undo;
        const auto restore = qScopeGuard([&] {
            spy->letGo();
            AppleScriptRunner::shared().setHost(host);
            for (auto i = undo.size() - 1; i >= 0; --i)
                undo[i]();
        });
        const auto scene = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        const auto where = [](const QRectF &r) { return QStringLiteral("%1..%2 at %3").arg(r.left()).arg(r.right()).arg(r.center().y()); };
        const auto same = [](const QRectF &a, const QRectF &b) {
            return std::abs(a.left() - b.left()) < 1 && std::abs(a.right() - b.right()) < 1 && std::abs(a.center().y() - b.center().y()) < 1;
        };
        QQuickWindow *window = m_window;
        // The pointer comes to rest on the control, as a hand brings it there.
        QPoint at;
        const auto restOn = [&](QQuickItem *control) {
            QVERIFY(control && control->isVisible());
            at = scene(control).center().toPoint();
            QTest::mouseMove(window, at - QPoint(12, 0));
            settle(100);
            QTest::mouseMove(window, at);
            settle();
        };
        const auto whole = [](QQuickItem *button) { return std::abs(button->width() - button->implicitWidth()) < 1; };
        const QString held = QStringLiteral("resting-") + bar + QStringLiteral("-held.png");
        const QString released = QStringLiteral("resting-") + bar + QStringLiteral("-released.png");

        if (bar == QStringLiteral("deleteOneStar")) {
            const QStringList ids = sortedIDs().mid(50, 3);
            for (const QString &id : ids)
                changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
            undo << [&, ids] {
                model().setShowingDeleteOneStar(false);
                for (const QString &id : ids)
                    changeInPlayer(id, [](MusicTrack &t) { t.rating = 0; });
                QVERIFY(m_base->load());
            };
            QVERIFY(m_base->load());
            model().setShowingDeleteOneStar(true);
            QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
            auto *sheet = popup(QStringLiteral("deleteOneStar"))->property("sheet").value<DeleteOneStarSheet *>();
            QVERIFY(sheet && sheet->count() >= 3);
            sheet->untickAll();
            sheet->setTicked(ids[0], true);
            QQuickItem *tickAll = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("tickAll"));
            QQuickItem *deleteTicked = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked"));
            QVERIFY(waitAtRest(tickAll));
            restOn(tickAll);
            const QRectF before = scene(tickAll);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_COMPARE(sheet->tickedCount(), sheet->count());
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY2(same(scene(tickAll), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(tickAll))));
            shoot(held);
            // Unticked again meanwhile: the second click ticks them all again.
            sheet->untickAll();
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY(same(scene(tickAll), before));
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_COMPARE(sheet->tickedCount(), sheet->count());
            QTest::mouseMove(window, at + QPoint(0, 10));
            QTRY_VERIFY(whole(deleteTicked));
            shoot(released);
        } else if (bar == QStringLiteral("deleteOneStarJump")) {
            // Enough 1★ songs for Delete's count to lose a digit as they are unticked, so the
            // buttons before it would move by as much.
            const QStringList ids = sortedIDs().mid(50, 12);
            QList<MusicTrack> was;
            for (const QString &id : ids) {
                was << playerTrack(id);
                changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
            }
            undo << [&, ids, was] {
                model().setShowingDeleteOneStar(false);
                for (qsizetype i = 0; i < ids.size(); ++i)
                    changeInPlayer(ids[i], [&](MusicTrack &t) { t.rating = was[i].rating; t.ratingComputed = was[i].ratingComputed; });
                QVERIFY(m_base->load());
            };
            QVERIFY(m_base->load());
            model().setShowingDeleteOneStar(true);
            QTRY_VERIFY(isOpen(QStringLiteral("deleteOneStar")));
            auto *sheet = popup(QStringLiteral("deleteOneStar"))->property("sheet").value<DeleteOneStarSheet *>();
            QVERIFY(sheet && sheet->count() >= 10);
            sheet->tickAll();
            QQuickItem *untickAll = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("untickAll"));
            QQuickItem *deleteTicked = inPopup(QStringLiteral("deleteOneStar"), QStringLiteral("deleteTicked"));
            QTRY_VERIFY(whole(deleteTicked) && deleteTicked->property("text").toString().contains(QString::number(sheet->count())));
            QVERIFY(waitAtRest(untickAll));
            // The pointer off the footer, then in one move a few pixels inside Untick All's
            // leading edge, clicked at once: the hand's flick.
            QTest::mouseMove(window, scene(popup(QStringLiteral("deleteOneStar"))->property("contentItem").value<QQuickItem *>()).center().toPoint());
            settle();
            at = QPoint(int(scene(untickAll).left()) + 3, int(scene(untickAll).center().y()));
            const QRectF before = scene(untickAll);
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_COMPARE(sheet->tickedCount(), 0);
            QTRY_COMPARE(deleteTicked->property("text").toString(), QStringLiteral("Delete 0 Songs…"));
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY2(same(scene(untickAll), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(untickAll))));
            shoot(held);
            // Ticked again meanwhile: the second click, near the edge, unticks them again.
            sheet->tickAll();
            settle();
            QVERIFY(same(scene(untickAll), before));
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_COMPARE(sheet->tickedCount(), 0);
            QTest::mouseMove(window, at + QPoint(0, 10));
            QTRY_VERIFY(whole(deleteTicked));
            shoot(released);
        } else if (bar == QStringLiteral("unavailable")) {
            const QString id = sortedIDs().at(48);
            changeInPlayer(id, [](MusicTrack &t) { t.enabled = false; });
            undo << [&, id] {
                model().setShowingUnavailable(false);
                changeInPlayer(id, [](MusicTrack &t) { t.enabled = true; });
                QVERIFY(m_base->load());
            };
            QVERIFY(m_base->load());
            model().setShowingUnavailable(true);
            QTRY_VERIFY(isOpen(QStringLiteral("unavailable")));
            auto *sheet = popup(QStringLiteral("unavailable"))->property("sheet").value<UnavailableSongsSheet *>();
            QVERIFY(sheet);
            sheet->select(sheet->ids().first(), false, false);
            QQuickItem *show = inPopup(QStringLiteral("unavailable"), QStringLiteral("showUnavailable"));
            QQuickItem *make = inPopup(QStringLiteral("unavailable"), QStringLiteral("makePlaylist"));
            QVERIFY(waitAtRest(show));
            restOn(show);
            const QRectF before = scene(show);
            // The playlist is being made (as after its confirmation) while the player waits.
            spy->holdScriptsWith(QStringLiteral("make new user playlist"));
            sheet->makePlaylist();
            QTRY_VERIFY(sheet->busy());
            QTRY_COMPARE(make->property("text").toString(), QStringLiteral("Making playlist…"));
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY2(same(scene(show), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(show))));
            shoot(held);
            // The second click lands on Show in Music: it shows the selected song.
            // (The player takes scripts one after another: the playlist's first.)
            spy->count(QStringLiteral("reveal "));
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            spy->letGo();
            QTRY_VERIFY(spy->counted() > 0);
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->busy(), 20000);
            QTest::mouseMove(window, at + QPoint(0, 10));
            QTRY_VERIFY(whole(make));
            shoot(released);
        } else if (bar == QStringLiteral("songInfo") || bar == QStringLiteral("albumInfo")) {
            const bool album = bar == QStringLiteral("albumInfo");
            const QString id = album ? songOfAnAlbumOfThree(false) : sortedIDs().at(7);
            QVERIFY(!id.isEmpty());
            const QString name = album ? QStringLiteral("albumInfo") : QStringLiteral("songInfo");
            undo << [&, name] {
                if (isOpen(name)) {
                    QTest::keyClick(m_window, Qt::Key_Escape);
                    QTRY_VERIFY(!isOpen(name));
                }
            };
            if (album)
                InfoViews::shared().openAlbumInfo(id);
            else
                InfoViews::shared().openSongInfo(id);
            QTRY_VERIFY(isOpen(name));
            if (!album) {
                auto *view = popup(name)->property("view").value<SongInfoView *>();
                QTRY_COMPARE(view->state(), QStringLiteral("editing"));
            }
            QVERIFY(waitAtRest(inPopup(name, album ? QStringLiteral("album:genre") : QStringLiteral("field:genre"))));
            click(inPopup(name, album ? QStringLiteral("album:genre") : QStringLiteral("field:genre")));
            QTest::keySequence(m_window, QKeySequence::SelectAll);
            type(QStringLiteral("Zydeco"));
            QQuickItem *cancel = inPopup(name, album ? QStringLiteral("cancelAlbum") : QStringLiteral("cancelInfo"));
            QQuickItem *save = inPopup(name, album ? QStringLiteral("saveAlbum") : QStringLiteral("saveInfo"));
            QVERIFY(save->isEnabled());
            restOn(cancel);
            const QRectF before = scene(cancel);
            // The player takes its time, then refuses: the sheet stays open.
            spy->holdScriptsWith(QStringLiteral("\"Zydeco\""));
            spy->failScriptsWith(QStringLiteral("\"Zydeco\""));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_COMPARE(save->property("text").toString(), QStringLiteral("Saving…"));
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY2(same(scene(cancel), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(cancel))));
            shoot(held);
            spy->letGo();
            QTRY_VERIFY_WITH_TIMEOUT(save->property("text").toString() != QStringLiteral("Saving…"), 20000);
            spy->failScriptsWith(QString());
            QVERIFY(isOpen(name));
            QTest::mouseMove(window, at + QPoint(0, 10));
            QTRY_VERIFY(whole(save));
            shoot(released);
            // The second click lands on Cancel: the sheet closes.
            restOn(cancel);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_VERIFY(!isOpen(name));
        } else if (bar == QStringLiteral("songID")) {
            const QString id = sortedIDs().at(9);
            model().songIDs()->setRecord(std::nullopt, id);
            undo << [&, id] {
                model().songIDs()->setRecord(std::nullopt, id);
                if (isOpen(QStringLiteral("songInfo"))) {
                    QTest::keyClick(m_window, Qt::Key_Escape);
                    QTRY_VERIFY(!isOpen(QStringLiteral("songInfo")));
                }
            };
            InfoViews::shared().openSongInfo(id);
            QTRY_VERIFY(isOpen(QStringLiteral("songInfo")));
            auto *view = popup(QStringLiteral("songInfo"))->property("view").value<SongInfoView *>();
            QTRY_COMPARE(view->state(), QStringLiteral("editing"));
            QQuickItem *rematch = inPopup(QStringLiteral("songInfo"), QStringLiteral("idRematch"));
            QQuickItem *open = inPopup(QStringLiteral("songInfo"), QStringLiteral("idOpen"));
            QVERIFY(rematch && open);
            QTRY_COMPARE(rematch->property("text").toString(), QStringLiteral("Look Up"));
            QVERIFY(waitAtRest(rematch));
            QVERIFY(!open->isVisible());
            restOn(rematch);
            const QRectF before = scene(rematch);
            // The song is found meanwhile (by another look-up).
            model().songIDs()->setRecord(sureMatch(), id);
            QTRY_COMPARE(rematch->property("text").toString(), QStringLiteral("Re-match"));
            // A move of the control under the resting pointer that should not come has its chance to.
            settle();
            QVERIFY2(same(scene(rematch), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(rematch))));
            QVERIFY(!open->isVisible() || open->opacity() == 0);
            shoot(held);
            // The second click lands on the look-up button: it looks the song up again.
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTRY_COMPARE(rematch->property("text").toString(), QStringLiteral("Looking up…"));
            QTRY_VERIFY_WITH_TIMEOUT(rematch->property("text").toString() != QStringLiteral("Looking up…"), 20000);
            QTest::mouseMove(window, at + QPoint(0, 10));
            QTRY_VERIFY(whole(rematch));
            QTRY_VERIFY(open->isVisible() && open->opacity() == 1);
            shoot(released);
        } else {
            QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("yearsAutoSave"), false);
            undo << [] { QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).remove(QStringLiteral("yearsAutoSave")); };
            QQuickWindow *years = openYearsWindow();
            QVERIFY(years);
            window = years;
            undo << [years] {
                QTest::keyClick(years, Qt::Key_Escape);
                QTRY_VERIFY(!years->isVisible());
            };
            auto *view = years->findChild<OriginalYearsView *>();
            QVERIFY(view);
            QTRY_VERIFY_WITH_TIMEOUT(!view->isBusy(), 60000);
            QQuickItem *root = years->contentItem();
            const QString id = songOfAnAlbumOfThree(bar == QStringLiteral("yearsFooter"));
            QVERIFY(!id.isEmpty());
            for (const Track &t : model().songsInAlbumOf(id))
                m_brainz->setRecordings(t.title, t.artist,
                                        {{t.title, 100, QStringLiteral("1969"), {}, {t.artist}},
                                         {t.title, 96, QStringLiteral("1969"), {}, {t.artist}}});
            if (bar == QStringLiteral("yearsRun")) {
                QQuickItem *lookUp = findQuickItem(root, QStringLiteral("lookUpYears"));
                restOn(lookUp);
                const QRectF before = scene(lookUp);
                // A run starts from the album's menu meanwhile: Pause takes Look Up's place.
                model().findOriginalYearsInAlbumOf(id);
                QTRY_COMPARE(view->fetcherState(), QStringLiteral("running"));
                // A move of the control under the resting pointer that should not come has its chance to.
                settle();
                QQuickItem *pause = findQuickItem(root, QStringLiteral("pauseYears"));
                QVERIFY(pause && pause->isVisible());
                QVERIFY2(same(scene(pause), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(pause))));
                QQuickItem *estimate = findQuickItem(root, QStringLiteral("estimate"));
                QVERIFY(!estimate->isVisible() || estimate->opacity() == 0);
                shoot(years, held);
                // The second click pauses, the third resumes, each on the button in that place.
                QTest::mouseClick(years, Qt::LeftButton, {}, at);
                QTRY_COMPARE(view->fetcherState(), QStringLiteral("paused"));
                // A move of the control under the resting pointer that should not come has its chance to.
                settle();
                QQuickItem *resume = findQuickItem(root, QStringLiteral("resumeYears"));
                QVERIFY(resume && resume->isVisible());
                QVERIFY(same(scene(resume), before));
                QTest::mouseClick(years, Qt::LeftButton, {}, at);
                QTRY_COMPARE(view->fetcherState(), QStringLiteral("running"));
                QTest::mouseMove(years, at + QPoint(0, 10));
                QTRY_VERIFY(whole(pause));
                shoot(years, released);
                QTRY_COMPARE_WITH_TIMEOUT(view->fetcherState(), QStringLiteral("finished"), 60000);
            } else {
                model().findOriginalYearsInAlbumOf(id);
                QTRY_COMPARE_WITH_TIMEOUT(view->fetcherState(), QStringLiteral("finished"), 60000);
                QTRY_COMPARE_WITH_TIMEOUT(view->count(), int(model().yearFetcher()->items().size()), 20000);
                QVERIFY(view->count() >= 2);
                QQuickItem *close = findQuickItem(root, QStringLiteral("closeYears"));
                QQuickItem *play = findQuickItem(root, QStringLiteral("playYears"));
                restOn(close);
                const QRectF before = scene(close);
                // Songs are selected meanwhile (with the keys): Play counts them.
                view->select(view->ids().at(0), false, false);
                view->select(view->ids().at(1), true, false);
                QTRY_COMPARE(view->playTitle(), QStringLiteral("Play 2 Selected"));
                // A move of the control under the resting pointer that should not come has its chance to.
                settle();
                QVERIFY2(same(scene(close), before), qPrintable(where(before) + QStringLiteral(" → ") + where(scene(close))));
                shoot(years, held);
                QTest::mouseMove(years, at + QPoint(0, 10));
                QTRY_VERIFY(whole(play));
                shoot(years, released);
                undo.removeLast();
                // The second click lands on Close.
                restOn(close);
                QTest::mouseClick(years, Qt::LeftButton, {}, at);
                QTRY_VERIFY(!years->isVisible());
            }
        }
    }

private:
    QDir m_shots;
    std::unique_ptr<WebStandIn> m_web;
    MusicBrainzModule *m_brainz = nullptr;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<MusicBrainz> m_client;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    quint64 m_wheelTime = 1000;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestInfoWindow>(argc, argv, QStringLiteral("tst_infowindow"));
}

#include "tst_infowindow.moc"
