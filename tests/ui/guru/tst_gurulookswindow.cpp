// How the Guru Discover window draws the names it is given, under Xvfb: names from the
// catalogue that hold controls and direction overrides on one line, and a very long seed
// title in the headline and in the Save sheet.
#include "guruwindowtest.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruLooksWindow : public GuruWindowTest
{
    Q_OBJECT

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
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruLooksWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurulookswindow.moc"
