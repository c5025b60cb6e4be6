// The whole What-to-play panel in the real main window on the app model with the demo
// library, under Xvfb with OpenGL (the window effects need it), driven by mouse clicks.
// Screenshots of each state are saved to $SCREENSHOT_DIR for people to look at; the
// test asserts what a property can tell.
#include "quickitems.h"
#include "filterpanelmodel.h"
#include "namegroupsmodel.h"
#include "uifonts.h"
#include "uimodelfixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QSGRendererInterface>
#include <QTest>

// Drives the main window with simulated mouse and key events and checks the outcome in the app
// model's filter, in the panel models found under the window and in properties of the QML items.
// Qt Test runs the private slots in the order they are declared, and they share the one fixture,
// engine and window made in initTestCase. What one test leaves set is therefore there for the
// next: pills picked in severalPillsActive still filter while yearsSectionOpen runs. Clicks by
// name go through click(), which finds the item, scrolls it into view, presses it and waits for
// the window to settle.
class TestPanelWindow : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *find(QQuickItem *root, const QString &name) { return findQuickItem(root, name); }
    // Looks the item up on each call and caches nothing, since QML may destroy a delegate and make
    // a new one when its model changes.
    QQuickItem *item(const QString &name) const
    {
        return find(m_window->contentItem(), name);
    }
    // Sends one key click per character to whatever has the keyboard focus, so a field must be
    // focused first. The conversion to Latin-1 limits the text to that character set.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    // An item of a sheet: the sheets lie on the window's overlay, outside the content item.
    QQuickItem *overlayItem(const QString &name) const
    {
        // The search starts one level above the content item where there is one, so that its
        // siblings are covered too. A content item without a parent is the root itself and is
        // searched as it stands.
        QQuickItem *root = m_window->contentItem();
        return find(root->parentItem() ? root->parentItem() : root, name);
    }
    // Scrolls the panel so that the item is in view.
    void reveal(QQuickItem *target)
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        // click() calls this for whatever it is about to press, so an item that does not lie in
        // the scrolled area is left where it is.
        if (!area || !area->isAncestorOf(target))
            return;
        // In the area's own coordinates the visible part runs from 0 to the area's height,
        // whatever the scroll position is.
        const QRectF r = target->mapRectToItem(area, QRectF(0, 0, target->width(), target->height()));
        const qreal contentY = area->property("contentY").toReal();
        // Leaves 8 pixels between the item and the edge it was beyond. With contentY 200, a top at
        // -30 gives 162 and the item lands at 8; a bottom at 650 in an area 600 high gives 258,
        // and the bottom lands at 592. An item beyond both edges is aligned by its top.
        if (r.top() < 0)
            area->setProperty("contentY", contentY + r.top() - 8);
        else if (r.bottom() > area->height())
            area->setProperty("contentY", contentY + r.bottom() - area->height() + 8);
        // Callers measure the item's place right after this, so the scroll must have taken effect.
        settle(100);
    }
    // A failed check in here returns from click() only: the test is marked as failed, but the
    // calling function goes on with its next line.
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(QStringLiteral("no item ") + name));
        QVERIFY2(target->isVisible(), qPrintable(name + QStringLiteral(" is not visible")));
        reveal(target);
        // Worked out after reveal(), because scrolling moves the item; a centre taken earlier
        // would send the click to the old place.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, button, {}, centre.toPoint());
        settle();
    }
    // Keeps the event loop running while it waits, so animations, timers and queued signals go on;
    // a plain sleep would freeze them.
    void settle(int ms = 450)
    {
        QTest::qWait(ms);
    }
    void shoot(const QString &file)
    {
        // No pointer over a control, so no tooltip or hover look in the picture.
        QTest::mouseMove(m_window, QPoint(20, m_window->height() - 20));
        // Gives a tooltip or hover look that is already showing the time to go away.
        settle(350);
        QVERIFY2(saveScreenshot(m_window, m_shots, file), qPrintable(m_shots.filePath(file)));
    }
    // The instance is found by its type in the window's object tree, so the test reads the model
    // the window itself holds and not a second one.
    FilterPanelModel *panel() const
    {
        return m_window->findChild<FilterPanelModel *>();
    }
    NameGroupsModel *groups() const
    {
        return m_window->findChild<NameGroupsModel *>();
    }
    // The demo library decides which names are shown, so tests ask for the first one here and do
    // not spell out a genre or vibe. A section without names gives an empty string.
    QString firstShownKey(const QString &section) const
    {
        const auto keys = m_fixture->model->shownNames(section);
        return keys.isEmpty() ? QString() : keys.first().rawValue();
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps Qt Test from running the test functions, so on another
        // platform plugin nothing below is tried.
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();

        m_fixture = std::make_unique<UiModelFixture>();
        QVERIFY(m_fixture->load());
        QCOMPARE(m_fixture->model->trackCount(), 3000);
        // Comes after loading and before the window is built, so the QML starts from the state
        // this leaves.
        m_fixture->reset();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_fixture->model.get());
        QVERIFY(m_window);
        settle(800);
    }

    void cleanupTestCase()
    {
        // The engine goes before the fixture because its QML objects work on the model the fixture
        // owns. In the other order they would be left with a pointer to a deleted model while they
        // are torn down.
        m_engine.reset();
        m_fixture.reset();
    }

    // Expects a panel no one has touched, so it has to run before the tests that click pills.
    void panelAtRest()
    {
        QVERIFY(panel());
        QVERIFY(!panel()->clearAllEnabled());
        QCOMPARE(panel()->chips()->count(), 0);
        QVERIFY(!item(QStringLiteral("chips"))->isVisible());
        // The three sections stand as rows of pills, each ending in its sort cycler.
        const QStringList blocks = groups()->blocks()->keys();
        // Compares the order as well as the names, so a section that is missing or has moved fails
        // here.
        QCOMPARE(blocks, (QStringList{QStringLiteral("row:Genre"), QStringLiteral("row:Vibe"), QStringLiteral("row:Origin")}));
        QVERIFY(item(QStringLiteral("pill:") + firstShownKey(QStringLiteral("Genre"))));
        QVERIFY(item(QStringLiteral("noVibe")));
        QCOMPARE(item(QStringLiteral("yearSummary"))->property("text").toString(),
                 QStringLiteral("Released any year · added any time"));
        shoot(QStringLiteral("panel-at-rest.png"));
        // The whole panel, also what the window scrolls away.
        QQuickItem *whole = item(QStringLiteral("filterPanel"));
        // The grab is asynchronous: a null result means it could not be started, and otherwise the
        // image stays null until a frame has been rendered. The result object has to be kept until
        // then.
        const auto grab = whole->grabToImage();
        QVERIFY(grab);
        QVERIFY(QTest::qWaitFor([&] { return !grab->image().isNull(); }, 5000));
        QVERIFY(grab->image().save(m_shots.filePath(QStringLiteral("panel-at-rest-whole.png"))));
    }

    // A first click on a pill includes and a second one excludes. The six clicks therefore leave
    // four filters: the genre and five stars included, the vibe and favourites excluded. That is
    // why four chips are expected.
    void severalPillsActive()
    {
        const QString genre = firstShownKey(QStringLiteral("Genre"));
        const QString vibe = firstShownKey(QStringLiteral("Vibe"));
        const int before = m_fixture->model->matchCount();
        click(QStringLiteral("pill:") + genre);                       // green
        click(QStringLiteral("pill:") + vibe);
        click(QStringLiteral("pill:") + vibe);                        // red
        click(QStringLiteral("rating5"));                             // five stars green
        click(QStringLiteral("favorite"));
        click(QStringLiteral("favorite"));                            // not favourites

        // Read from the model and not from the pills, so the whole way from the click to the
        // filter is covered.
        const FilterState &f = m_fixture->model->filter();
        QCOMPARE(f.names.value(NameKey::fromRawValue(genre)), TriState::include);
        QCOMPARE(f.names.value(NameKey::fromRawValue(vibe)), TriState::exclude);
        QCOMPARE(f.ratings.value(Stars::five), TriState::include);
        QCOMPARE(f.favorite, std::optional<TriState>(TriState::exclude));
        QVERIFY(panel()->clearAllEnabled());
        QCOMPARE(panel()->chips()->count(), 4);
        QVERIFY(item(QStringLiteral("chips"))->isVisible());
        QVERIFY(m_fixture->model->matchCount() < before);
        const QString vibeTitle = m_fixture->model->displayName(NameKey::fromRawValue(vibe));
        // The chip is found by its raw key but titled with the display name, so the expected title
        // is built from the model's displayName().
        QCOMPARE(panel()->chips()->get(QStringLiteral("name:") + vibe).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Not ") + vibeTitle);
        shoot(QStringLiteral("panel-pills-active.png"));

        // A chip's click clears exactly its filter.
        click(QStringLiteral("chip:favorite"));
        // The optional must be empty: the chip removes the filter and does not step it on to its
        // next state. Four chips less this one leave three.
        QVERIFY(!m_fixture->model->filter().favorite);
        QCOMPARE(panel()->chips()->count(), 3);
    }

    // Runs with the genre, vibe and five-star filters of the test before it still active.
    void yearsSectionOpen()
    {
        click(QStringLiteral("yearsHeader"));
        QVERIFY(panel()->yearsExpanded());
        settle(500);
        QQuickItem *boxes = item(QStringLiteral("yearBoxes"));
        // The height shows that the section has really unfolded; yearsExpanded() alone would be
        // true as soon as the flag is set.
        QVERIFY(boxes->height() > 150);
        reveal(boxes);
        // Pick the 90s on the released box: the range, its chip and the summary follow.
        const QVariantList picks = panel()->releasedBox().value(QStringLiteral("picks")).toList();
        int nineties = -1;
        for (int i = 0; i < picks.size(); ++i) {
            if (picks[i].toMap().value(QStringLiteral("title")) == QLatin1String("90s"))
                nineties = i;
        }
        // Both -1, for a pick that is not there, and 0, for one in first place, fail here.
        QVERIFY(nineties > 0);
        // Picks through the model rather than with the mouse; the checks below then follow the
        // change to the filter, the box and the summary.
        panel()->pickReleased(nineties);
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->model->filter().released, std::optional<YearRange>(YearRange{1990, 1999}), 20000);
        // The box writes the range with spaces around the dash, while the summary checked next
        // writes it without.
        QCOMPARE(item(QStringLiteral("releasedBox"))->findChild<QQuickItem *>(QStringLiteral("timelineValue"))
                     ->property("text").toString(),
                 QStringLiteral("1990 – 1999"));
        QVERIFY(panel()->yearSummary().startsWith(QStringLiteral("Released 1990–1999 + no year")));
        shoot(QStringLiteral("panel-years-open.png"));
    }

    void editNamesSheet()
    {
        click(QStringLiteral("editNames"));
        settle(500);
        QQuickItem *sheet = item(QStringLiteral("column:Genre"));
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        shoot(QStringLiteral("edit-names-sheet.png"));
        click(QStringLiteral("done"));
        // Closing may destroy the column or only hide it, and either counts as closed. It is
        // looked up anew on each try, so a pointer to a destroyed item is never used.
        QTRY_VERIFY(!item(QStringLiteral("column:Genre")) || !item(QStringLiteral("column:Genre"))->isVisible());
    }

    // The sheet's corner grip, dragged with the mouse, resizes the sheet and the size is
    // kept for the next opening; a reopened sheet shows no note of the last one.
    void editNamesSheetResizesAndReopensClean()
    {
        // Run before the test, so that it starts from the default size, and again by the scope
        // guard, so that a check that fails and returns early leaves no size behind either.
        const auto forgetSize = [] {
            QSettings().remove(QStringLiteral("editNamesSheet.width"));
            QSettings().remove(QStringLiteral("editNamesSheet.height"));
        };
        forgetSize();
        const auto forget = qScopeGuard(forgetSize);
        click(QStringLiteral("editNames"));
        // Fetched as a QObject because its size and its opened and visible states are read as
        // properties. Waiting for opened lets the opening finish before places inside the sheet
        // are measured.
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("editNamesSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // A refused name leaves a red note in its column.
        QQuickItem *genre = overlayItem(QStringLiteral("column:Genre"));
        QVERIFY(genre);
        QQuickItem *field = findQuickItem(genre, QStringLiteral("addField"));
        // The click, 20 pixels in from the field's left edge, gives it the focus that type()
        // depends on.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
        type(QStringLiteral("a;b"));
        QTest::keyClick(m_window, Qt::Key_Return);
        // The note and the field are kept for the end of the test, where the reopened sheet must
        // show this note hidden and this field empty.
        QQuickItem *note = findQuickItem(genre, QStringLiteral("note"));
        QTRY_VERIFY(note->isVisible());

        // The grip, dragged up and to the left in steps as a hand does.
        QQuickItem *grip = overlayItem(QStringLiteral("sizeGrip"));
        QVERIFY(grip);
        QVERIFY(grip->isVisible());
        const QSizeF before(sheet->property("width").toReal(), sheet->property("height").toReal());
        const QPoint from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
        const QPoint by(-40, -30);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // Multiplies before dividing: step 2 gives (-80, -60) / 4 = (-20, -15), and step 4 gives
        // the whole (-40, -30), which is also where the button is released.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(m_window, from + by * step / 4);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + by);
        // The size changes by twice the drag, as it must for the corner of a centred sheet to stay
        // under the pointer. 40 to the left takes 80 off the width and 30 up takes 60 off the
        // height, but the height stops at 700: from 740 the result is 700, not 680.
        const QSizeF after(before.width() + 2 * by.x(), std::max(700.0, before.height() + 2 * by.y()));
        QTRY_COMPARE(sheet->property("width").toReal(), after.width());
        QCOMPARE(sheet->property("height").toReal(), after.height());
        // The size is stored in whole numbers, so the expected value is rounded as well.
        QCOMPARE(QSettings().value(QStringLiteral("editNamesSheet.width")).toDouble(), std::round(after.width()));
        QCOMPARE(QSettings().value(QStringLiteral("editNamesSheet.height")).toDouble(), std::round(after.height()));
        shoot(QStringLiteral("edit-names-resized.png"));

        click(QStringLiteral("done"));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        click(QStringLiteral("editNames"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("width").toReal(), after.width());
        QCOMPARE(sheet->property("height").toReal(), after.height());
        QVERIFY(!note->isVisible());
        QCOMPARE(field->property("text").toString(), QString());
        shoot(QStringLiteral("edit-names-reopened.png"));
        click(QStringLiteral("done"));
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // Restore under a resting pointer stays where it is as its count changes: a click
    // brings the deleted starting names back, and its title, without the count, would
    // move its leading edge from under the pointer. Names deleted again meanwhile are
    // brought back by a second click on the same spot; once the pointer moves on, the
    // button takes its own width.
    void restingPointerKeepsRestoreInPlace()
    {
        // Two starting names no song uses: deleted, they count for Restore.
        QList<NameKey> deleted;
        // Takes the first two names that came with the app and that the model allows to be
        // deleted.
        for (const TagDefinition &definition : m_fixture->model->tagDefinitions()) {
            if (deleted.size() < 2 && !definition.isUserDefined && m_fixture->model->canDelete(definition.id()))
                deleted << definition.id();
        }
        QCOMPARE(deleted.size(), 2);
        const auto deleteThem = [&] {
            for (const NameKey &key : deleted)
                m_fixture->model->deleteName(key);
        };
        // Runs however the test ends. After a failed check it brings the names back and closes a
        // sheet that is still open, which could otherwise cover the controls the next test clicks.
        const auto restore = qScopeGuard([&] {
            (void)m_fixture->model->restoreStartingNames();
            if (QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("editNamesSheet")); sheet && sheet->property("visible").toBool())
                QTest::keyClick(m_window, Qt::Key_Escape);
        });
        deleteThem();
        QCOMPARE(m_fixture->model->deletedSeeds().size(), qsizetype(deleted.size()));
        click(QStringLiteral("editNames"));
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("editNamesSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *button = nullptr;
        // The assignment sits inside the condition so that each retry looks the button up again
        // until it exists and is visible.
        QTRY_VERIFY((button = overlayItem(QStringLiteral("restoreNames"))) && button->isVisible());
        // Places measured below are compared to within one pixel, so the button must have stopped
        // moving first.
        QVERIFY(waitAtRest(button));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Restore Starting Names (2)"));
        const auto scene = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        // The pointer comes to rest near the button's leading edge, as a hand brings it there.
        const QPoint at = scene(button).topLeft().toPoint() + QPoint(14, int(button->height() / 2));
        // The resting point lies 14 pixels inside the left edge and this one 2 pixels inside. The
        // pointer thus moves within the button before it rests.
        QTest::mouseMove(m_window, at - QPoint(12, 0));
        settle(100);
        QTest::mouseMove(m_window, at);
        settle();
        const QRectF before = scene(button);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(m_fixture->model->deletedSeeds().isEmpty());
        QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Restore Starting Names"));
        // A move of the button that should not come has its chance to.
        settle();
        // Both edges are compared, so neither a shift nor a change of width gets through, although
        // the title has just lost its count.
        const QRectF after = scene(button);
        QVERIFY2(std::abs(after.left() - before.left()) < 1 && std::abs(after.right() - before.right()) < 1,
                 qPrintable(QStringLiteral("%1..%2 → %3..%4").arg(before.left()).arg(before.right()).arg(after.left()).arg(after.right())));
        QVERIFY2(saveScreenshot(m_window, m_shots, QStringLiteral("edit-names-resting-held.png")), "screenshot");
        deleteThem();
        QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Restore Starting Names (2)"));
        // Clicks at the same point with no move before it, so the button must still be under a
        // pointer that has not moved.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(m_fixture->model->deletedSeeds().isEmpty());
        // Ten pixels down is enough to count as moving on; the held width is then given up for the
        // implicit one.
        QTest::mouseMove(m_window, at + QPoint(0, 10));
        QTRY_VERIFY(std::abs(button->width() - button->implicitWidth()) < 1);
        QVERIFY2(saveScreenshot(m_window, m_shots, QStringLiteral("edit-names-resting-released.png")), "screenshot");
        click(QStringLiteral("done"));
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    // A very long vibe name, added in the sheet, is cut inside its pill in both panels.
    void longVibeNameStaysInItsPill()
    {
        // The phrase has 26 characters with its trailing space, so twelve of them make 312 and the
        // cut leaves 300. The cut falls right after a letter, so trimming takes nothing off.
        const QString name = QStringLiteral("Slow Burning Evening Haze ").repeated(12).left(300).trimmed();
        QVERIFY(name.size() >= 299);
        click(QStringLiteral("editNames"));
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("editNamesSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *field = findQuickItem(overlayItem(QStringLiteral("column:Vibe")), QStringLiteral("addField"));
        QVERIFY(field);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
        type(name);
        QTest::keyClick(m_window, Qt::Key_Return);
        const NameKey key(name);
        // The typed name has reached the model once its key is listed under Vibe; the pills looked
        // up below are named by that key.
        QTRY_VERIFY(m_fixture->model->shownNames(QStringLiteral("Vibe")).contains(key));
        click(QStringLiteral("done"));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // From here on the name is deleted again however the test ends.
        const auto removeName = qScopeGuard([&] { m_fixture->model->deleteName(key); });

        // Both rectangles are put into scene coordinates, as the two items have different parents.
        // Touching edges count as inside.
        const auto within = [](QQuickItem *inner, QQuickItem *outer) {
            const QRectF a = inner->mapRectToScene(QRectF(0, 0, inner->width(), inner->height()));
            const QRectF b = outer->mapRectToScene(QRectF(0, 0, outer->width(), outer->height()));
            return b.contains(a);
        };
        QQuickItem *songPanel = item(QStringLiteral("thisSongPanel"));
        QQuickItem *songPill = nullptr;
        QTRY_VERIFY((songPill = item(QStringLiteral("songPill:") + key.rawValue())));
        QVERIFY2(within(songPill, songPanel), "the pill runs past the this-song panel");
        // A QML Text reports truncated when it has cut its own text, so this tells a shortened
        // title from one that merely runs out of sight.
        QVERIFY(findQuickItem(songPill, QStringLiteral("pillTitle"))->property("truncated").toBool());
        reveal(songPanel);
        shoot(QStringLiteral("song-panel-long-vibe-name.png"));
        QQuickItem *panelPill = nullptr;
        QTRY_VERIFY((panelPill = item(QStringLiteral("pill:") + key.rawValue())));
        QVERIFY2(within(panelPill, item(QStringLiteral("filterPanel"))), "the pill runs past the What-to-play panel");
        QVERIFY(findQuickItem(panelPill, QStringLiteral("pillTitle"))->property("truncated").toBool());
        reveal(panelPill);
        shoot(QStringLiteral("panel-long-vibe-name.png"));
    }

    void librarySearch()
    {
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        settle(300);
        QQuickItem *field = item(QStringLiteral("librarySearchField"));
        QVERIFY(field);
        // Typed without clicking the field first, so the test also shows that Ctrl+F puts the
        // focus there.
        for (const char c : {'n', 'i', 'g', 'h', 't'})
            QTest::keyClick(m_window, c);
        settle(400);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QStringLiteral("night"), 20000);
        QQuickItem *results = item(QStringLiteral("librarySearchResults"));
        QVERIFY(results->property("count").toInt() > 0);
        QCOMPARE(results->height(), 360.0);
        shoot(QStringLiteral("library-search.png"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(300);
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_fixture;
    // Declared after the fixture, so it is destroyed first even when cleanupTestCase has not run.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // A plain pointer that this class never deletes; it is null until initTestCase has loaded the
    // window.
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestPanelWindow>(argc, argv, QStringLiteral("TavorinPanelTest"));
}

#include "tst_panelwindow.moc"
