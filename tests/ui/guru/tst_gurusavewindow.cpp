// Saving a Guru Discover list, in the window under Xvfb driven by mouse and keys: the
// Save sheet and the Music setting warning, the save with its busy capsule, the notice of
// songs the player added and their removal, a narrow window's footer, a name free after a
// restart, and Play & Close.
#include "guruwindowtest.h"


using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruSaveWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-gurusavewindow");
        openWindow();
        discoverAndShow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // Save as Playlist: the sheet, the warning, the save, the notice and the removal.
    void saveAsPlaylist()
    {
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(true); });
        const qsizetype before = m_f->librarySongs();
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        const QString name = view()->saveName();
        QVERIFY(name.startsWith(u"Discover – "_s));
        QQuickItem *mosaic = nullptr;
        QVERIFY(settleUntil([&] {
            mosaic = item(u"mosaic"_s);
            QQuickItem *field = item(u"playlistName"_s);
            return mosaic && mosaic->width() == 112 && field && field->hasActiveFocus();
        }));
        shoot(u"guru-save-sheet.png"_s);
        // The mosaic's covers keep its rounded corners: its corner pixel is the sheet beside it.
        {
            const QImage image = m_window->grabWindow();
            const QRect area = mosaic->mapRectToScene(QRectF(0, 0, mosaic->width(), mosaic->height())).toRect();
            const QColor corner = image.pixelColor(area.topLeft() + QPoint(1, 1));
            const QColor beside = image.pixelColor(area.topLeft() + QPoint(-8, 20));
            const int distance = std::abs(corner.red() - beside.red()) + std::abs(corner.green() - beside.green())
                + std::abs(corner.blue() - beside.blue());
            QVERIFY2(distance < 30, qPrintable(corner.name() + u' ' + beside.name()));
        }
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(settleUntil([&] { return !view()->askingName() && view()->pendingAction() == u"save"_s; }));
        shoot(u"guru-warning.png"_s);
        click(u"confirmWarning"_s);
        QVERIFY(view()->isBusy());
        settle(200);
        shoot(u"guru-saving.png"_s);
        QVERIFY(pump([&] { return !view()->isBusy(); }));
        QVERIFY2(view()->message().startsWith(u"Saved \""_s + name), qPrintable(view()->message()));
        QVERIFY(m_f->h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(name) != nullptr; }));
        QVERIFY(settleUntil([&] { return view()->showingNotice(); }));
        shoot(u"guru-notice.png"_s);
        click(u"removeThem"_s);
        QVERIFY(settleUntil([&] { return view()->confirmRemove(); }));
        click(u"removeFromLibrary"_s);
        QVERIFY(pump([&] { return view()->message().startsWith(u"Removed"_s); }));
        QCOMPARE(m_f->librarySongs(), before);
        settle(300);
        shoot(u"guru-removed.png"_s);
        inPlayer([](PlayerModel &player) { player.setAddsPlaylistSongs(false); });
    }

    // Narrow, a message still shows whole with its dismiss button, floating above the bar;
    // at 900 points the counts stand clear of the buttons.
    void narrowWindow()
    {
        resizeWindow(700, 760);
        QCOMPARE(view()->footerMode(), u"message"_s); // the removal's outcome
        QQuickItem *capsule = nullptr;
        QVERIFY(settleUntil([&] { return (capsule = item(u"footerCapsule"_s)) && capsule->isVisible(); }));
        const QRectF area = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height()));
        QVERIFY2(area.left() >= 0 && area.right() <= m_window->width(), qPrintable(QString::number(area.right())));
        QVERIFY(area.width() > 200);
        shoot(u"guru-narrow.png"_s);
        QQuickItem *dismiss = findQuickItem(capsule, u"dismiss"_s);
        QVERIFY(dismiss && dismiss->isVisible());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(dismiss));
        QVERIFY(settleUntil([&] { return view()->footerMode() == u"info"_s; }));

        resizeWindow(900, 760);
        QQuickItem *counts = item(u"counts"_s);
        const qreal countsRight = counts->mapToScene(QPointF(counts->width(), 0)).x();
        QVERIFY2(countsRight <= item(u"close"_s)->mapToScene(QPointF(0, 0)).x(), qPrintable(QString::number(countsRight)));
        shoot(u"guru-900.png"_s);
        resizeWindow(1180, 860);
    }

    // After a restart the names saved in an earlier run are playlists in Music: the sheet
    // offers one Music does not hold yet.
    void saveSheetOffersAFreeName()
    {
        GuruDiscoverView::savedNames().clear(); // as after a restart
        const QString base = u"Discover – "_s + engine().leadSeedTitle();
        QString expected = base;
        for (int n = 2; m_f->h.standIn->withModel([&](PlayerModel &p) { return p.playlistByName(expected) != nullptr; }); ++n)
            expected = base + u" ("_s + QString::number(n) + u')';
        QVERIFY(expected != base);
        click(u"saveAsPlaylist"_s);
        QVERIFY(view()->askingName());
        QVERIFY(settleUntil([&] { return item(u"playlistName"_s)->property("text").toString() == expected; }));
        QCOMPARE(view()->saveName(), expected);
        shoot(u"guru-save-sheet-free-name.png"_s);
        click(u"cancelSave"_s);
        QVERIFY(!view()->askingName());
    }

    // Play & Close: after the warning, the list plays through the queue and the window closes.
    void playAndClose()
    {
        const QStringList ids = listIDs();
        QTest::keyClick(m_window, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return view()->pendingAction() == u"playAndClose"_s; }));
        click(u"confirmWarning"_s);
        QVERIFY(pump([&] { return !m_window->isVisible(); }, 15000));
        QVERIFY(pump([&] {
            const auto &status = m_f->h.model->status();
            return status && status->kind != AppStatus::Kind::guru;
        }));
        QVERIFY2(m_f->h.model->status()->kind == AppStatus::Kind::success, qPrintable(m_f->h.model->status()->title));
        QVERIFY(m_f->h.model->engine()->isReviewList());
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruSaveWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurusavewindow.moc"
