// How the Guru Discover window draws what it is given, under Xvfb: names from the
// catalogue that hold controls and direction overrides on one line, a very long seed title
// in the headline and in the Save sheet, the controls at the window's first size and at
// its smallest with All new chosen, the jewel's glint, and the main window's Guru button,
// which is its badge's disc.
#include "guruwindowtest.h"

#include "preferences.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruLooksWindow : public GuruWindowTest
{
    Q_OBJECT

private:
    // Every item of that name in the Discover window that is drawn: it and all above it visible.
    QList<QQuickItem *> visibleItems(const QString &name) const { return visibleItems(m_window, name); }
    static QList<QQuickItem *> visibleItems(QQuickWindow *window, const QString &name)
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->objectName() == name)
                found.append(at);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }

private slots:
    void initTestCase()
    {
        setUpWindows("-gurulookswindow");
        openWindow();
    }

    // What a failed check may have left: the Save sheet open, another seed.
    void init()
    {
        if (view()->askingName())
            view()->saveSheetClosed(false);
        QVERIFY(settleUntil([&] { return !view()->askingName() && !shown(u"saveSheetBody"_s); }));
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // An artist name from the catalogue that holds a right-to-left override, a line break
    // and an escape character is drawn on one line, in reading order, cut short inside its card.
    void hostileNameOnOneLine()
    {
        const QString seedArtist = m_f->h.model->tracks().value(ModelHarness::idOf(5)).artist;
        const QString tail = u"\n\u001B[2J and the Long Named Orchestra of Faraway Places"_s;
        WebLibrary library;
        for (const Track &track : m_f->h.model->tracks()) {
            const QString artist = track.artist == seedArtist ? track.artist : u"\u202E"_s + track.artist + tail;
            library.songs.append({track.id, track.title, artist, artist, track.album, track.genre,
                                  track.year.value_or(2001), track.duration});
        }
        WebStandIn web(&m_f->h.clock);
        web.addModule(new CatalogModule(library, &m_f->h.clock));
        QVERIFY(web.listen() != 0);
        useCatalogue(ServiceEndpoints::forStandIn(web.baseUrl()).catalog(), true);
        engine().reset();
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        click(u"discoverButton"_s);
        // The model's clock moves on only while no request of this catalogue is out.
        const auto out = [&] { return m_other->requestsInFlight() > 0; };
        QVERIFY(pump([&] { return !engine().isWorking() && !out(); }, 90000, out));
        const auto hostile = std::ranges::find_if(engine().list(), [](const DiscoverCandidate &c) {
            return c.song.artist.contains(u'\n');
        });
        QVERIFY2(hostile != engine().list().end(), qPrintable(engine().statusText()));
        QQuickItem *card = nullptr;
        QVERIFY(settleUntil([&] { return (card = item(u"card:"_s + hostile->song.id)) != nullptr; }));
        QQuickItem *artist = findQuickItem(card, u"cardArtist"_s);
        QVERIFY(artist);
        const QString shown = artist->property("text").toString();
        QVERIFY2(std::ranges::none_of(shown, [](QChar c) {
                     return c.category() == QChar::Other_Control || (c >= QChar(0x202A) && c <= QChar(0x202E));
                 }),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(u" [2J and the Long Named Orchestra of Faraway Places"_s), qPrintable(shown));
        QCOMPARE(artist->property("lineCount").toInt(), 1);
        QVERIFY(artist->property("truncated").toBool());
        const QRectF cardArea = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QRectF textArea = artist->mapRectToScene(QRectF(0, 0, artist->width(), artist->height()));
        QVERIFY2(cardArea.contains(textArea), qPrintable(QString::number(textArea.right()) + u' ' + QString::number(cardArea.right())));
        shoot(u"guru-hostile-name.png"_s);
        useStandInCatalogue();
        engine().reset();
    }

    // The jewel's glint sweeps across its disc after each pause, in this window's top bar
    // and on the main window's cover alike: the badge drawn mid-sweep and a little later differ.
    void jewelGlintSweeps()
    {
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(badge);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            QVERIFY(band && band->isVisible());
            const qreal s = badge->width();
            // Where the band's centre stands from the disc's centre: -s before a sweep, +s after.
            const auto offset = [&] { return band->mapToItem(badge, band->boundingRect().center()).x() - s / 2; };
            const QRect area = badge->mapRectToScene(QRectF(0, 0, s, s)).toRect();
            QImage mid;
            qreal midOffset = 0;
            // A busy machine draws few frames of a 1.1 s sweep: any frame with the band on the
            // disc will do, and several sweeps may pass before one is caught.
            QVERIFY(settleUntil([&] {
                const qreal now = offset();
                if (std::abs(now) > 0.6 * s)
                    return false;
                midOffset = now;
                mid = window->grabWindow().copy(area);
                return true;
            }, 30000));
            const QString name = window == m_main ? u"main"_s : u"guru"_s;
            mid.scaled(mid.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(m_shots.filePath(u"guru-glint-mid-sweep-"_s + name + u"-zoom.png"_s));
            QImage later;
            QVERIFY(settleUntil([&] {
                if (std::abs(offset() - midOffset) < 0.4 * s)
                    return false;
                later = window->grabWindow().copy(area);
                return true;
            }, 30000));
            QVERIFY(!mid.isNull() && mid.size() == later.size());
            QVERIFY2(mid != later, qPrintable(name));
        }
        // Another look and the jewel again: no new sweep; the band rests past the disc's
        // right edge, unseen, for longer than a pause and a sweep.
        Preferences::setValue(u"guruStarStyle"_s, u"orb"_s);
        settle(300);
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            const qreal s = badge->width();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4000) {
                const qreal offset = band->mapToItem(badge, band->boundingRect().center()).x() - s / 2;
                QVERIFY2(std::abs(offset - s) < 1, qPrintable(QString::number(offset)));
                settle(40);
            }
            const QImage still = window->grabWindow().copy(badge->mapRectToScene(QRectF(0, 0, s, s)).toRect());
            QVERIFY(still.scaled(still.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(m_shots.filePath(u"guru-glint-after-round-trip-"_s
                                               + (window == m_main ? u"main"_s : u"guru"_s) + u"-zoom.png"_s)));
        }
        Preferences::setValue(u"guruStarStyle"_s, u"aurora"_s);
    }

    // The main window's Guru button is its badge's disc: the pointer in a corner of its
    // square neither hovers it nor clicks or right-clicks it; on the disc it does.
    void mainGuruButtonIsItsDisc()
    {
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QQuickItem *star = item(m_main, u"guruStar"_s);
        QVERIFY(star && star->isVisible());
        QObject *menu = m_main->findChild<QObject *>(u"guruMenu"_s);
        QVERIFY(menu);
        QSignalSpy clicks(star, SIGNAL(clicked()));
        const QPoint corner = star->mapToScene(QPointF(2, 2)).toPoint();
        QTest::mouseMove(m_main, corner);
        settle(300);
        QVERIFY(!star->property("hovered").toBool());
        QTest::mouseClick(m_main, Qt::LeftButton, {}, corner);
        QTest::mouseClick(m_main, Qt::RightButton, {}, corner);
        settle(400);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!menu->property("opened").toBool());
        if (QObject *coverMenu = m_main->findChild<QObject *>(u"coverMenu"_s); coverMenu && coverMenu->property("opened").toBool())
            QTest::keyClick(m_main, Qt::Key_Escape);
        settle(300);
        // On the disc, a little inside its edge.
        const QPoint disc = star->mapToScene(QPointF(star->width() / 2 - 15, star->height() / 2)).toPoint();
        QTest::mouseMove(m_main, disc);
        QVERIFY(settleUntil([&] { return star->property("hovered").toBool(); }));
        QTest::mouseClick(m_main, Qt::RightButton, {}, disc);
        QVERIFY(settleUntil([&] { return menu->property("opened").toBool(); }));
        QTest::keyClick(m_main, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !menu->property("opened").toBool(); }));
        QTest::mouseClick(m_main, Qt::LeftButton, {}, disc);
        QVERIFY(settleUntil([&] { return clicks.size() == 1; }));
    }

    // The footer's seed line with a seed title that holds a direction override, a line
    // break and an escape: "Based on" and the title on one line, in reading order.
    void seedLineWithHostileName()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        Track seed = m_f->h.model->tracks().value(ModelHarness::idOf(5));
        const QString clean = seed.title;
        seed.title = u"\u202E"_s + clean + u"\n\u001B[2J Reprise"_s;
        engine().reset();
        engine().setSeeds({seed});
        click(u"discoverButton"_s);
        QVERIFY(pump([&] { return !engine().isWorking() && !engine().list().isEmpty(); }));
        // Wide enough for the whole line beside the counts and the notices.
        resizeWindow(1600, 860);
        QVERIFY(engine().poolSeedsDescription().contains(u'\n'));
        QQuickItem *basedOn = nullptr;
        QVERIFY(settleUntil([&] {
            return (basedOn = item(u"basedOn"_s)) && basedOn->isVisible() && !basedOn->property("truncated").toBool();
        }));
        const QString text = basedOn->property("text").toString();
        QVERIFY2(std::ranges::none_of(text, [](QChar c) {
                     return c.category() == QChar::Other_Control || (c >= QChar(0x202A) && c <= QChar(0x202E));
                 }),
                 qPrintable(text));
        QVERIFY2(text.contains(clean + u" [2J Reprise – "_s + seed.artist), qPrintable(text));
        QCOMPARE(basedOn->property("lineCount").toInt(), 1);
        QVERIFY(!basedOn->property("truncated").toBool());
        shoot(u"guru-seed-line-hostile-name.png"_s);
        const QRect area = basedOn->mapRectToScene(QRectF(-4, -4, basedOn->width() + 8, basedOn->height() + 8)).toRect();
        const QImage line = m_window->grabWindow().copy(area);
        QVERIFY(line.scaled(line.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(m_shots.filePath(u"guru-seed-line-hostile-name-zoom.png"_s)));
        resizeWindow(1180, 860);
        engine().reset();
        engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        settle(600);
    }

    // The headline reads "More like " and the seed's title on one line: a title that fits is
    // drawn at full size, a longer one smaller, down to 60 %, and one longer still is cut with
    // "…", always before the controls beside it.
    void headlineShrinksThenCuts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("how");
        QTest::newRow("fits") << u"Golden Hearts"_s << u"full"_s;
        QTest::newRow("shrinks") << u"Golden Hearts of the Northern Rivers"_s << u"smaller"_s;
        QTest::newRow("cut") << u"The Extraordinarily Long and Winding Title of a Song That Never Seems to End (Deluxe Anniversary Edition, Remastered)"_s
                             << u"cut"_s;
    }
    void headlineShrinksThenCuts()
    {
        QFETCH(QString, title);
        QFETCH(QString, how);
        resizeWindow(1240, 780);
        Track seed = m_f->h.model->tracks().value(ModelHarness::idOf(5));
        seed.title = title;
        engine().setSeeds({seed});
        const auto restore = qScopeGuard([&] { engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))}); });
        QQuickItem *headline = item(u"headline"_s);
        QVERIFY(headline);
        QVERIFY(settleUntil([&] { return view()->headline() == u"More like "_s + title; }));
        settle(300);
        // Where the drawn headline ends, and where the controls column begins.
        const qreal drawnEnd = headline->mapToScene(QPointF(headline->property("contentWidth").toReal(), 0)).x();
        QQuickItem *familiarityPills = visibleItems(u"familiarityPills"_s).value(0);
        QQuickItem *popularityPills = visibleItems(u"popularityPills"_s).value(0);
        QVERIFY(familiarityPills && popularityPills);
        const qreal controlsLeft = std::min(sceneRect(familiarityPills).left(), sceneRect(popularityPills).left());
        shoot(u"guru-headline-"_s + how + u".png"_s);
        QVERIFY2(drawnEnd <= controlsLeft - 18 + 1, qPrintable(QString::number(drawnEnd) + u" > "_s + QString::number(controlsLeft)));
        QVERIFY2(drawnEnd <= sceneRect(headline).right() + 1, qPrintable(QString::number(drawnEnd)));
        QQuickItem *lead = findQuickItem(headline, u"headlineLead"_s);
        QQuickItem *shownTitle = findQuickItem(headline, u"headlineTitle"_s);
        QVERIFY(lead && shownTitle);
        QCOMPARE(lead->property("text").toString(), u"More like "_s);
        QCOMPARE(shownTitle->property("text").toString(), title);
        QCOMPARE(shownTitle->property("lineCount").toInt(), 1);
        const int leadSize = lead->property("font").value<QFont>().pixelSize();
        const int titleSize = shownTitle->property("font").value<QFont>().pixelSize();
        const bool cut = shownTitle->property("truncated").toBool();
        // The two parts keep their proportion as they shrink.
        QVERIFY2(std::abs(leadSize * 34 - titleSize * 26) <= 34, qPrintable(QString::number(leadSize) + u' ' + QString::number(titleSize)));
        if (how == u"full") {
            QCOMPARE(titleSize, 34);
            QVERIFY(!cut);
        } else if (how == u"smaller") {
            QVERIFY2(titleSize < 34 && titleSize > 20, qPrintable(QString::number(titleSize)));
            QVERIFY(!cut);
        } else {
            QCOMPARE(titleSize, 20); // 60 % of 34, no smaller
            QVERIFY(cut);
        }
    }

    // The Save sheet's "Guru picks from" line with a very long seed title is cut with "…"
    // inside the sheet.
    void saveSheetSeedLineStaysInside()
    {
        resizeWindow(1240, 780);
        Track seed = m_f->h.model->tracks().value(ModelHarness::idOf(5));
        seed.title = u"The Extraordinarily Long and Winding Title of a Song That Never Seems to End (Deluxe Anniversary Edition, Remastered)"_s;
        engine().reset();
        engine().setSeeds({seed});
        const auto restore = qScopeGuard([&] {
            engine().reset();
            engine().setSeeds({m_f->h.model->tracks().value(ModelHarness::idOf(5))});
        });
        discoverAndShow();
        click(u"saveAsPlaylist"_s);
        QQuickItem *line = nullptr;
        QQuickItem *sheet = nullptr;
        QVERIFY(settleUntil([&] {
            line = item(u"sheetSeedLine"_s);
            sheet = item(u"saveSheetBody"_s);
            return line && line->isVisible() && sheet && sheet->isVisible() && item(u"playlistName"_s)->hasActiveFocus();
        }));
        QCOMPARE(line->property("text").toString(), u"Guru picks from "_s + seed.title);
        shoot(u"guru-save-sheet-long-seed.png"_s, QPoint(10, 10));
        const QRectF inside = sceneRect(sheet).adjusted(24, 0, -24, 0);
        const qreal drawnEnd = line->mapToScene(QPointF(line->property("contentWidth").toReal(), 0)).x();
        QVERIFY2(drawnEnd <= inside.right() + 1, qPrintable(QString::number(drawnEnd) + u" > "_s + QString::number(inside.right())));
        QVERIFY(line->property("truncated").toBool());
        QCOMPARE(line->property("lineCount").toInt(), 1);
        click(u"cancelSave"_s);
        QVERIFY(settleUntil([&] { return !view()->askingName(); }));
    }

    // With All new chosen the stars pill goes; every control of the band above the results
    // stays inside the window and clear of the others, in a window opened with that choice at
    // its first size and at its smallest, and after a switch to the other choice there.
    void controlsFitTheWindow_data()
    {
        QTest::addColumn<QString>("familiarity");
        QTest::addColumn<QSize>("size");
        QTest::newRow("all new, first size") << u"new"_s << QSize(1240, 780);
        QTest::newRow("all new, smallest") << u"new"_s << QSize(680, 560);
        QTest::newRow("mix, first size") << u"mix"_s << QSize(1240, 780);
        QTest::newRow("mix, smallest") << u"mix"_s << QSize(680, 560);
    }
    void controlsFitTheWindow()
    {
        QFETCH(QString, familiarity);
        QFETCH(QSize, size);
        const QString other = familiarity == u"new"_s ? u"mix"_s : u"new"_s;
        view()->setFamiliarity(familiarity);
        // The frame the next window opens with.
        resizeWindow(size.width(), size.height());
        // A window opened with that choice already made, as at the next start.
        QQmlComponent component(m_engine.get(), QUrl(u"qrc:/Tavorin/Ui/guru/GuruDiscoverWindow.qml"_s));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{u"appModel"_s, QVariant::fromValue<QObject *>(m_f->h.model.get())}}));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        const auto restore = qScopeGuard([&] {
            window->close();
            view()->setFamiliarity(u"mix"_s);
            m_window->resize(1180, 860);
        });
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        settle(600); // the kept frame is put back
        QVERIFY2(settleUntil([&] { return window->size() == size && qRound(window->contentItem()->width()) == size.width(); }),
                 qPrintable(QString::number(window->width()) + u'x' + QString::number(window->height()) + u' '
                            + QString::number(window->contentItem()->width())));
        for (const QString &chosen : {familiarity, other}) {
            GuruDiscoverView *shownView = window->findChild<GuruDiscoverView *>();
            shownView->setFamiliarity(chosen);
            QVERIFY(settleUntil([&] { return (chosen == u"new"_s) == visibleItems(window, u"starsPill"_s).isEmpty(); }));
            settle(600); // the pills' highlight slides to the new choice
            QTest::mouseMove(window, QPoint(window->width() / 2, 70));
            settle(300);
            QVERIFY(saveScreenshot(window, m_shots, u"guru-controls-"_s + familiarity + u"-then-"_s + chosen + u'-'
                                                        + QString::number(size.width()) + u".png"_s));
            const QStringList names{u"familiarityPills"_s, u"popularityPills"_s, u"autoDiscover"_s, u"layoutPills"_s,
                                    u"eraPill"_s, u"lengthPill"_s, u"starsPill"_s, u"discoverButton"_s, u"newPicks"_s};
            const qreal right = window->width() - 28;
            QList<QRectF> areas;
            for (const QString &name : names) {
                const QList<QQuickItem *> controls = visibleItems(window, name);
                // Each control shows exactly once, the stars pill only without All new.
                QCOMPARE(controls.size(), name == u"starsPill"_s && chosen == u"new"_s ? 0 : 1);
                for (QQuickItem *control : controls) {
                    const QRectF area = sceneRect(control);
                    QVERIFY2(area.left() >= 28 - 1 && area.right() <= right + 1,
                             qPrintable(chosen + u' ' + name + u' ' + QString::number(area.left()) + u".."_s
                                        + QString::number(area.right()) + u" in "_s + QString::number(window->width())));
                    // The segments of a pill stay inside it.
                    for (QQuickItem *part : control->findChildren<QQuickItem *>()) {
                        if (!part->isVisible() || part->width() <= 0 || !part->inherits("QQuickAbstractButton"))
                            continue;
                        QVERIFY2(sceneRect(part).right() <= area.right() + 1 && sceneRect(part).right() <= right + 1,
                                 qPrintable(chosen + u' ' + name + u" segment ends at "_s
                                            + QString::number(sceneRect(part).right())));
                    }
                    areas.append(area.adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
            // No two controls of the band overlap.
            for (qsizetype i = 0; i < areas.size(); ++i)
                for (qsizetype j = i + 1; j < areas.size(); ++j)
                    QVERIFY2(!areas[i].intersects(areas[j]), qPrintable(chosen + u' ' + QString::number(i) + u' ' + QString::number(j)));
        }
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruLooksWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurulookswindow.moc"
