// The Last.fm key sheet and the crowd rating review sheet in the main window, on the app
// model with the demo library and the web stand-in's Last.fm on a loopback socket, under
// Xvfb with OpenGL: their flows driven by mouse and keys as far as a property can tell,
// with screenshots in $SCREENSHOT_DIR. Any warning fails the test.
#include "quickitems.h"
#include "columnfixture.h"
#include "crowdrowsview.h"
#include "lastfmkeysheet.h"
#include "lastfmmodule.h"
#include "ratingreviewsheet.h"
#include "secretstore.h"
#include "servicekeys.h"
#include "serviceendpoints.h"
#include "storedkeys.h"
#include "webstandin.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString goodKey = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr int songs = 600;
} // namespace

class TestCrowdSheetWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    QObject *popup(const QString &name) const { return m_window->findChild<QObject *>(name); }
    // An item of a sheet, searched in that sheet alone (the year questions use some names too).
    QQuickItem *inSheet(const QString &sheet, const QString &name) const
    {
        auto *content = popup(sheet)->property("contentItem").value<QQuickItem *>();
        return content ? findQuickItem(content, name) : nullptr;
    }
    QQuickItem *keyItem(const QString &name) const { return inSheet(QStringLiteral("lastFMKey"), name); }
    QQuickItem *reviewItem(const QString &name) const { return inSheet(QStringLiteral("ratingReview"), name); }
    bool isShown(const QString &name) const { return popup(name) && popup(name)->property("opened").toBool(); }
    LastFmKeySheet *keySheet() const { return popup(QStringLiteral("lastFMKey"))->property("sheet").value<LastFmKeySheet *>(); }
    RatingReviewSheet *reviewSheet() const
    {
        return popup(QStringLiteral("ratingReview"))->property("sheet").value<RatingReviewSheet *>();
    }
    AppModel &model() const { return *m_base->model; }
    void settle(int ms = 300) { QTest::qWait(ms); }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        settle(150);
    }
    void shoot(const QString &file)
    {
        QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
        settle(350);
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    QString storedKey() { return QCoro::waitFor(model().fetcher()->lastfm()->storedKey()).value_or(QString()); }
    CrowdRowsView *crowdRows() const { return m_window->findChild<CrowdRowsView *>(); }
    // Library songs without stars, as proposals with these crowd scores.
    QList<AppModel::RatingProposal> proposals(const QList<double> &scores) const
    {
        QList<AppModel::RatingProposal> list;
        for (const Track &t : model().tracks()) {
            if (list.size() == scores.size())
                break;
            if (t.stars() == Stars::unrated && !t.ratingIsComputed && !t.title.isEmpty()) {
                const double score = scores.at(list.size());
                list.append({t.id, t.title, t.artist, score, std::clamp(int(score), 1, 5)});
            }
        }
        return list;
    }
    // Types the text (plain ASCII) into the focused item.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    // The stars of the shown rating control under a row or the card.
    void clickStar(QQuickItem *stars, int n) { click(findQuickItem(stars, QStringLiteral("star%1").arg(n))); }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        qputenv(SecretStore::suffixVariable, "-crowdsheetwindow");

        m_web = std::make_unique<WebStandIn>();
        m_lastfm = new LastFmModule(WebLibrary::fromJson(DemoLibrary::generate(songs)));
        m_web->addModule(m_lastfm);
        QVERIFY(m_web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());

        m_base = std::make_unique<UiModelFixture>(songs);
        QVERIFY(m_base->load());
        m_base->reset();
        QCoro::waitFor(model().fetcher()->lastfm()->removeKey());
        // As the app shell does: the views' key checks answer from the key stores.
        m_keys = std::make_unique<StoredKeys>(model());
        QTRY_VERIFY(m_keys->isRead());
        m_songs = std::make_unique<ColumnFixture>(*m_base);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        m_songs->play(0); // the this-song panel shows a song, with its crowd rows
        settle(600);
    }

    void init() { failOnAnyWarning(); }

    void cleanupTestCase()
    {
        QCoro::waitFor(model().fetcher()->lastfm()->removeKey());
        m_engine.reset();
        m_keys.reset();
        m_songs.reset();
        m_base.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // Without a key the crowd row offers one; its button raises the sheet, which starts
    // empty with Save disabled.
    void keySheetOpensEmptyFromTheCrowdRow()
    {
        QVERIFY(crowdRows());
        QCOMPARE(crowdRows()->property("button").toString(), QStringLiteral("Add Key…"));
        click(item(QStringLiteral("crowdButton")));
        QVERIFY(model().showingLastFMKey());
        QTRY_VERIFY(isShown(QStringLiteral("lastFMKey")));
        QCOMPARE(keySheet()->statusText(), QStringLiteral("No key saved yet."));
        QQuickItem *save = keyItem(QStringLiteral("saveKey"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->opacity(), 0.5);
        QVERIFY(!keyItem(QStringLiteral("removeKey"))->isVisible());
        QVERIFY(keyItem(QStringLiteral("keyField"))->hasActiveFocus());
        // Return in an empty field starts nothing.
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(!keySheet()->checking());
        shoot(QStringLiteral("crowdsheet-key-empty.png"));
    }

    // A key Last.fm rejects: Checking… while it asks, then the red line; the field keeps
    // the key (masked) for correction and nothing is stored.
    void rejectedKeyIsNotSaved()
    {
        m_lastfm->setReplyDelayMs(1200);
        m_lastfm->setFailure(LastFmModule::Failure::invalidKey);
        type(QStringLiteral("the shared secret"));
        QQuickItem *field = keyItem(QStringLiteral("keyField"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("the shared secret"));
        QVERIFY(!field->property("displayText").toString().contains(QStringLiteral("secret")));
        QVERIFY(keyItem(QStringLiteral("saveKey"))->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(keySheet()->checking());
        QCOMPARE(keyItem(QStringLiteral("saveKey"))->property("text").toString(), QStringLiteral("Checking…"));
        QVERIFY(!keyItem(QStringLiteral("saveKey"))->isEnabled());
        shoot(QStringLiteral("crowdsheet-key-checking.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!keySheet()->checking(), 5000);
        QCOMPARE(keySheet()->status(), LastFmKeySheet::Status::invalid);
        QVERIFY(keySheet()->statusText().startsWith(QStringLiteral("Last.fm doesn't accept this key: ")));
        QCOMPARE(field->property("text").toString(), QStringLiteral("the shared secret"));
        QCOMPARE(storedKey(), QString());
        QVERIFY(!ServiceKeys::shared().lastFMKeyStored());
        shoot(QStringLiteral("crowdsheet-key-invalid.png"));
        m_lastfm->setReplyDelayMs(0);
        m_lastfm->clearFailure();
    }

    // A good key pasted with spaces around it is checked, stored trimmed, and the views
    // see it at once.
    void acceptedKeyIsSaved()
    {
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        type(QStringLiteral("  ") + goodKey + QStringLiteral(" "));
        click(keyItem(QStringLiteral("saveKey")));
        QTRY_COMPARE_WITH_TIMEOUT(keySheet()->status(), LastFmKeySheet::Status::saved, 5000);
        QCOMPARE(keySheet()->statusText(), QStringLiteral("Saved. Crowd data is ready to fetch."));
        QCOMPARE(keyItem(QStringLiteral("keyField"))->property("text").toString(), QString());
        QVERIFY(!keyItem(QStringLiteral("saveKey"))->isEnabled());
        QVERIFY(keyItem(QStringLiteral("removeKey"))->isVisible());
        QCOMPARE(storedKey(), goodKey);
        QVERIFY(ServiceKeys::shared().lastFMKeyStored());
        // The main window's crowd row under the sheet already follows the saved key.
        QTRY_COMPARE(crowdRows()->property("button").toString(), QStringLiteral("Fetch Now"));
        shoot(QStringLiteral("crowdsheet-key-saved.png"));

        // Escape closes the sheet; the crowd row now offers the look-up.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isShown(QStringLiteral("lastFMKey")));
        QVERIFY(!model().showingLastFMKey());
        QTRY_COMPARE(crowdRows()->property("button").toString(), QStringLiteral("Fetch Now"));
    }

    // A new showing reads the stored key and shows only its end; Remove Key forgets it.
    void storedKeyIsForgotten()
    {
        model().setShowingLastFMKey(true);
        QTRY_VERIFY(isShown(QStringLiteral("lastFMKey")));
        QTRY_VERIFY(keySheet()->hasSavedKey());
        QCOMPARE(keySheet()->statusText(), QStringLiteral("A key is saved (ending in …cdef). Paste a new one to replace it."));
        QCOMPARE(keyItem(QStringLiteral("keyField"))->property("text").toString(), QString());
        shoot(QStringLiteral("crowdsheet-key-stored.png"));
        click(keyItem(QStringLiteral("removeKey")));
        QCOMPARE(keySheet()->statusText(), QStringLiteral("No key saved yet."));
        QVERIFY(!keyItem(QStringLiteral("removeKey"))->isVisible());
        QTRY_COMPARE(storedKey(), QString());
        QTRY_VERIFY(!ServiceKeys::shared().lastFMKeyStored());
        click(keyItem(QStringLiteral("closeKey")));
        QTRY_VERIFY(!isShown(QStringLiteral("lastFMKey")));
        QVERIFY(!model().showingLastFMKey());
        QTRY_COMPARE(crowdRows()->property("button").toString(), QStringLiteral("Add Key…"));
    }

    // Closing the sheet while Last.fm is asked does not stop the save of an accepted key.
    void closingDuringTheCheckStillSaves()
    {
        model().setShowingLastFMKey(true);
        QTRY_VERIFY(isShown(QStringLiteral("lastFMKey")));
        m_lastfm->setReplyDelayMs(600);
        type(goodKey);
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(keySheet()->checking());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isShown(QStringLiteral("lastFMKey")));
        QTRY_COMPARE_WITH_TIMEOUT(storedKey(), goodKey, 5000);
        QVERIFY(ServiceKeys::shared().lastFMKeyStored());
        // The sheet closed before the key was saved: the crowd row learns of it all the same.
        QTRY_COMPARE(crowdRows()->property("button").toString(), QStringLiteral("Fetch Now"));
        m_lastfm->setReplyDelayMs(0);
        QCoro::waitFor(model().fetcher()->lastfm()->removeKey());
        QVERIFY(!ServiceKeys::shared().lastFMKeyStored());
        QTRY_COMPARE(crowdRows()->property("button").toString(), QStringLiteral("Add Key…"));
    }

    // The menu's Review Crowd Ratings… is offered; without crowd scores it says what to do.
    void reviewCommandWithoutCrowdScores()
    {
        auto *commands = m_window->property("commands").value<QObject *>();
        QVERIFY(commands);
        QVariantMap entry;
        QMetaObject::invokeMethod(commands, "item", Q_RETURN_ARG(QVariantMap, entry), Q_ARG(QString, QStringLiteral("reviewCrowd")));
        QVERIFY(entry.value(QStringLiteral("enabled")).toBool());
        QMetaObject::invokeMethod(commands, "trigger", Q_ARG(QString, QStringLiteral("reviewCrowd")));
        QVERIFY(model().ratingProposals().isEmpty());
        QVERIFY(model().status());
        QCOMPARE(model().status()->title, QStringLiteral("No unrated songs with a crowd rating. Fetch crowd data first."));
    }

    // Proposals show as a table, highest crowd score first; a header click sorts, a tick or
    // a star click selects, and the footer follows.
    void reviewTableListsProposals()
    {
        const QList<AppModel::RatingProposal> list = proposals({3.96, 2.2, 4.5, 3.1});
        QCOMPARE(list.size(), 4);
        model().setRatingProposals(list);
        QTRY_VERIFY(isShown(QStringLiteral("ratingReview")));
        QTRY_COMPARE(reviewItem(QStringLiteral("reviewTable"))->property("count").toInt(), 4);
        RatingReviewSheet *sheet = reviewSheet();
        QCOMPARE(sheet->title(), QStringLiteral("Rate these 4 songs?"));
        QCOMPARE(sheet->rows().first().toMap().value(QStringLiteral("id")).toString(), list.at(2).id);
        QCOMPARE(popup(QStringLiteral("ratingReview"))->property("height").toReal(), 370.0);
        QCOMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("0 of 4 selected"));
        QVERIFY(!reviewItem(QStringLiteral("acceptSelected"))->isEnabled());
        QCOMPARE(reviewItem(QStringLiteral("acceptSelected"))->opacity(), 0.5);
        QVERIFY(!reviewItem(QStringLiteral("skipSelected"))->isEnabled());
        shoot(QStringLiteral("crowdsheet-review-table.png"));

        click(reviewItem(QStringLiteral("sortArtist")));
        QCOMPARE(sheet->sortColumnName(), QStringLiteral("artist"));
        QVERIFY(sheet->ascending());
        click(reviewItem(QStringLiteral("sortArtist")));
        QVERIFY(!sheet->ascending());

        click(findQuickItem(reviewItem(QStringLiteral("review:") + list.at(0).id), QStringLiteral("tick")));
        QCOMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("1 of 4 selected"));
        QVERIFY(reviewItem(QStringLiteral("acceptSelected"))->isEnabled());
        // A star click in a row sets that song's stars and ticks it.
        clickStar(findQuickItem(reviewItem(QStringLiteral("review:") + list.at(1).id), QStringLiteral("rowStars")), 4);
        QCOMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("2 of 4 selected"));
        QCOMPARE(reviewItem(QStringLiteral("acceptSelected"))->property("text").toString(), QStringLiteral("Accept Selected (2)"));
        shoot(QStringLiteral("crowdsheet-review-ticked.png"));
    }

    // Accept Selected rates the ticked songs with their chosen stars (one undo step each);
    // with one proposal left the table turns into the card.
    void acceptSelectedThenTheCard()
    {
        const QList<AppModel::RatingProposal> before = model().ratingProposals();
        const QString first = before.at(0).id;
        const QString second = before.at(1).id;
        click(reviewItem(QStringLiteral("acceptSelected")));
        QTRY_COMPARE(model().ratingProposals().size(), 2);
        QCOMPARE(model().tracks().value(first).rating, qint64(before.at(0).stars * 20));
        QCOMPARE(model().tracks().value(second).rating, qint64(80));
        QCOMPARE(model().undoManager()->undoText(), QStringLiteral("Rating"));
        QCOMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("0 of 2 selected"));

        click(reviewItem(QStringLiteral("selectAll")));
        QCOMPARE(reviewItem(QStringLiteral("selectAll"))->property("text").toString(), QStringLiteral("Select None"));
        click(reviewItem(QStringLiteral("selectAll")));
        QCOMPARE(reviewItem(QStringLiteral("selectAll"))->property("text").toString(), QStringLiteral("Select All"));
        const QString kept = reviewSheet()->rows().at(0).toMap().value(QStringLiteral("id")).toString();
        const QString taken = reviewSheet()->rows().at(1).toMap().value(QStringLiteral("id")).toString();
        click(findQuickItem(reviewItem(QStringLiteral("review:") + taken), QStringLiteral("tick")));
        click(reviewItem(QStringLiteral("skipSelected")));
        QTRY_VERIFY(reviewSheet()->single());
        QCOMPARE(model().tracks().value(taken).rating, qint64(0)); // skipped, not rated
        QCOMPARE(model().ratingProposals().first().id, kept);
        QCOMPARE(reviewSheet()->title(), QStringLiteral("Rate this song?"));
        QVERIFY(reviewItem(QStringLiteral("cardStars")));
        shoot(QStringLiteral("crowdsheet-review-single.png"));
    }

    // On the card a star click changes the rate button; Return rates the song and closes
    // the sheet, and the rating can be undone.
    void cardRatesWithReturnAndUndoes()
    {
        const QString id = model().ratingProposals().first().id;
        clickStar(reviewItem(QStringLiteral("cardStars")), 2);
        QCOMPARE(reviewItem(QStringLiteral("rateProposal"))->property("text").toString(), QStringLiteral("Rate ★★"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(model().ratingProposals().isEmpty());
        QTRY_VERIFY(!isShown(QStringLiteral("ratingReview")));
        QCOMPARE(model().tracks().value(id).rating, qint64(40));
        QCOMPARE(model().undoManager()->undoText(), QStringLiteral("Rating"));
        model().undoManager()->undo();
        QTRY_COMPARE(model().tracks().value(id).rating, qint64(0));
    }

    // Escape on the card skips: nothing is rated. While the crowd fetch window is open the
    // main window leaves the proposals to it.
    void escapeSkipsAndTheFetchWindowTakesOver()
    {
        const QList<AppModel::RatingProposal> one = proposals({4.2});
        model().setRatingProposals(one);
        QTRY_VERIFY(isShown(QStringLiteral("ratingReview")));
        QCOMPARE(reviewSheet()->rateTitle(), QStringLiteral("Rate ★★★★"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!isShown(QStringLiteral("ratingReview")));
        QVERIFY(model().ratingProposals().isEmpty());
        QCOMPARE(model().tracks().value(one.first().id).rating, qint64(0));

        model().setShowingFetch(true);
        model().setRatingProposals(proposals({3.0, 4.0}));
        settle();
        QVERIFY(!isShown(QStringLiteral("ratingReview")));
        model().setShowingFetch(false);
        QTRY_VERIFY(isShown(QStringLiteral("ratingReview")));
        QTest::keyClick(m_window, Qt::Key_Escape); // Close in the table form drops them all
        QTRY_VERIFY(model().ratingProposals().isEmpty());
        QTRY_VERIFY(!isShown(QStringLiteral("ratingReview")));
    }

    // A control of the review table's footer under a resting pointer stays where it is as
    // the songs are ticked: Select All, after a count that grows by a digit, and Close, before
    // Accept Selected counting them. A second click on the same spot acts on the same control.
    void restingPointerKeepsTheFootersControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Select All, clicked twice") << QStringLiteral("selectAll");
        QTest::newRow("Close, as the songs are ticked") << QStringLiteral("closeReview");
    }
    void restingPointerKeepsTheFootersControl()
    {
        QFETCH(QString, name);
        const auto restore = qScopeGuard([&] {
            model().setRatingProposals({});
            QTRY_VERIFY(!isShown(QStringLiteral("ratingReview")));
        });
        model().setRatingProposals(proposals({4.6, 4.4, 4.2, 4.0, 3.8, 3.6, 3.4, 3.2, 3.0, 2.8, 2.6, 2.4}));
        QTRY_VERIFY(isShown(QStringLiteral("ratingReview")));
        QTRY_COMPARE(reviewItem(QStringLiteral("reviewTable"))->property("count").toInt(), 12);
        QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
        settle(); // the pointer at rest away, as a hand leaves it
        QQuickItem *control = reviewItem(name);
        QVERIFY(control && control->isVisible());
        const auto scene = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        // The pointer comes to rest on the control, as a hand brings it there.
        const QPoint at = scene(control).center().toPoint();
        QTest::mouseMove(m_window, at - QPoint(12, 0));
        settle(100);
        QTest::mouseMove(m_window, at);
        settle();
        const QRectF before = scene(control);
        if (name == QStringLiteral("selectAll"))
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        else
            reviewSheet()->selectAllOrNone();
        QTRY_COMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("12 of 12 selected"));
        QTRY_COMPARE(reviewItem(QStringLiteral("acceptSelected"))->property("text").toString(), QStringLiteral("Accept Selected (12)"));
        // A move of the control that should not come has its chance to.
        settle();
        const QRectF after = scene(control);
        // Select All may grow into the room after it; Close keeps its place exactly.
        QVERIFY2(qAbs(after.left() - before.left()) < 1
                     && (name == QStringLiteral("selectAll") ? after.right() >= before.right() - 1 : qAbs(after.right() - before.right()) < 1),
                 qPrintable(name + QStringLiteral(": %1..%2 → %3..%4").arg(before.left()).arg(before.right()).arg(after.left()).arg(after.right())));
        QVERIFY(saveScreenshot(m_window, m_shots, QStringLiteral("crowdsheet-resting-") + name + QStringLiteral(".png")));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        if (name == QStringLiteral("selectAll")) {
            // Select None: nothing ticked.
            QTRY_COMPARE(reviewItem(QStringLiteral("selectedCount"))->property("text").toString(), QStringLiteral("0 of 12 selected"));
            // The pointer moves on: the count and the buttons take their own widths.
            QTest::mouseMove(m_window, at + QPoint(0, 10));
            QTRY_VERIFY(qAbs(reviewItem(QStringLiteral("acceptSelected"))->width()
                             - reviewItem(QStringLiteral("acceptSelected"))->implicitWidth()) < 1);
        } else {
            QTRY_VERIFY(!isShown(QStringLiteral("ratingReview")));
        }
    }

private:
    std::unique_ptr<WebStandIn> m_web;
    LastFmModule *m_lastfm = nullptr;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<StoredKeys> m_keys;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QDir m_shots;
};

int main(int argc, char *argv[]) { return runWindowTest<TestCrowdSheetWindow>(argc, argv, QStringLiteral("tst_crowdsheetwindow")); }
#include "tst_crowdsheetwindow.moc"
