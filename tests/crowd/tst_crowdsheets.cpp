#include "../model/modelharness.h"
#include "claudeapi.h"
#include "crowd/lastfmkeysheet.h"
#include "crowd/ratingreviewsheet.h"
#include "lastfmmodule.h"
#include "secretstore.h"
#include "servicekeys.h"
#include "serviceendpoints.h"
#include "storedkeys.h"
#include "webstandin.h"

#include <QElapsedTimer>

// The rules of the key sheet and the rating review sheet that their properties tell;
// needs the session wrapper's keyring.
class TestCrowdSheets : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<WebStandIn> web;
    LastFmModule *lastfm = nullptr;
    std::unique_ptr<ModelHarness> h;

    void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            h->settle();
            QThread::msleep(2);
        }
        QVERIFY(done());
    }
    std::unique_ptr<LastFmKeySheet> keySheet()
    {
        auto sheet = std::make_unique<LastFmKeySheet>();
        sheet->setModel(h->model.get());
        h->settle();
        return sheet;
    }
    static AppModel::RatingProposal proposal(int index, double score)
    {
        return {ModelHarness::idOf(index), QStringLiteral("Song %1").arg(index), QStringLiteral("Artist %1").arg(index),
                score, std::clamp(int(score), 1, 5)};
    }

private slots:
    void initTestCase() { qputenv(SecretStore::suffixVariable, "-crowdsheets"); }
    void init()
    {
        web = std::make_unique<WebStandIn>();
        lastfm = new LastFmModule(WebLibrary{});
        web->addModule(lastfm);
        QVERIFY(web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, web->baseUrl().toString().toUtf8());
        h = std::make_unique<ModelHarness>();
        h->load();
        h->run(h->model->fetcher()->lastfm()->removeKey());
    }
    void cleanup()
    {
        h.reset();
        web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    void aKeyIsCheckedTrimmedAndSaved()
    {
        auto sheet = keySheet();
        QCOMPARE(sheet->statusText(), QStringLiteral("No key saved yet."));
        QVERIFY(!sheet->canSave());
        sheet->setKey(QStringLiteral("  \n"));
        QVERIFY(!sheet->canSave());
        sheet->setKey(QStringLiteral(" 0123456789abcdef0123456789abcdef\n"));
        QVERIFY(sheet->canSave());
        sheet->save();
        QVERIFY(sheet->checking());
        QCOMPARE(sheet->saveTitle(), QStringLiteral("Checking…"));
        sheet->save(); // a second Save while checking starts nothing
        waitFor([&] { return sheet->status() == LastFmKeySheet::Status::saved; });
        QCOMPARE(lastfm->requests().size(), 1);
        QCOMPARE(lastfm->requests().first().queryValue(QStringLiteral("api_key")), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(sheet->statusText(), QStringLiteral("Saved. Crowd data is ready to fetch."));
        QCOMPARE(sheet->key(), QString());
        QVERIFY(!sheet->canSave());
        QVERIFY(sheet->hasSavedKey());
        QCOMPARE(h->run(h->model->fetcher()->lastfm()->storedKey()), std::optional<QString>(QStringLiteral("0123456789abcdef0123456789abcdef")));

        // A new sheet shows the saved key's end.
        auto again = keySheet();
        waitFor([&] { return again->hasSavedKey(); });
        QCOMPARE(again->statusText(), QStringLiteral("A key is saved (ending in …cdef). Paste a new one to replace it."));
    }

    void aRejectedKeyLeavesTheSavedOne()
    {
        h->run(h->model->fetcher()->lastfm()->saveKey(QStringLiteral("abc")));
        auto sheet = keySheet();
        waitFor([&] { return sheet->hasSavedKey(); });
        QCOMPARE(sheet->statusText(), QStringLiteral("A key is saved (ending in …abc). Paste a new one to replace it."));
        sheet->setKey(QStringLiteral("the shared secret"));
        sheet->save();
        waitFor([&] { return !sheet->checking(); });
        QCOMPARE(sheet->status(), LastFmKeySheet::Status::invalid);
        QVERIFY(sheet->statusText().startsWith(QStringLiteral("Last.fm doesn't accept this key: Invalid API key")));
        QCOMPARE(sheet->key(), QStringLiteral("the shared secret"));
        QVERIFY(sheet->hasSavedKey());
        QCOMPARE(h->run(h->model->fetcher()->lastfm()->storedKey()), std::optional<QString>(QStringLiteral("abc")));
        sheet->removeKey();
        waitFor([&] { return !h->run(h->model->fetcher()->lastfm()->storedKey()).has_value(); });
        QCOMPARE(sheet->statusText(), QStringLiteral("No key saved yet."));
    }

    void anUnreachableServiceStillSavesTheKey()
    {
        auto sheet = keySheet();
        web.reset(); // nobody answers
        sheet->setKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
        sheet->save();
        waitFor([&] { return sheet->status() == LastFmKeySheet::Status::savedUnchecked; });
        QVERIFY(sheet->statusText().startsWith(QStringLiteral("Saved, but Last.fm couldn't be reached to check it (")));
        QVERIFY(!sheet->statusText().contains(QStringLiteral("127.0.0.1")));
        QCOMPARE(sheet->statusTone(), QStringLiteral("amber"));
    }

    void theReviewSheetFormsAndActions()
    {
        RatingReviewSheet sheet;
        sheet.setModel(h->model.get());
        h->model->setRatingProposals({proposal(0, 3.96), proposal(1, 2.2), proposal(2, 4.5), proposal(3, 3.1)});
        QVERIFY(!sheet.single());
        QCOMPARE(sheet.title(), QStringLiteral("Rate these 4 songs?"));
        QCOMPARE(sheet.tableHeight(), 370);
        const QVariantList rows = sheet.rows();
        QCOMPARE(rows.first().toMap().value(QStringLiteral("id")).toString(), ModelHarness::idOf(2)); // score, highest first
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("score")).toString(), QStringLiteral("4.0"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("proposed")).toInt(), 3);
        QCOMPARE(sheet.selectedText(), QStringLiteral("0 of 4 selected"));
        QVERIFY(!sheet.anyTicked());
        QCOMPARE(sheet.acceptSelectedTitle(), QStringLiteral("Accept Selected (0)"));

        sheet.setStars(ModelHarness::idOf(1), 4); // a star click ticks the row
        QCOMPARE(sheet.selectedText(), QStringLiteral("1 of 4 selected"));
        sheet.selectAllOrNone();
        QCOMPARE(sheet.selectAllTitle(), QStringLiteral("Select None"));
        sheet.selectAllOrNone();
        QCOMPARE(sheet.selectAllTitle(), QStringLiteral("Select All"));
        sheet.sortBy(RatingReviewSheet::SortColumn::artist, true);
        QCOMPARE(sheet.rows().first().toMap().value(QStringLiteral("id")).toString(), ModelHarness::idOf(0));

        sheet.setTicked(ModelHarness::idOf(3), true);
        sheet.skipSelected();
        QCOMPARE(h->model->ratingProposals().size(), 3);
        sheet.setTicked(ModelHarness::idOf(0), true);
        sheet.setTicked(ModelHarness::idOf(2), true);
        sheet.acceptSelected();
        h->settle();
        QVERIFY(sheet.single()); // one left: the card
        QCOMPARE(sheet.title(), QStringLiteral("Rate this song?"));
        QCOMPARE(sheet.subtitle(), QStringLiteral("\u201CSong 1\u201D \u00B7 Artist 1"));
        QCOMPARE(sheet.rateTitle(), QStringLiteral("Rate ★★★★")); // the stars chosen earlier
        QCOMPARE(h->model->tracks().value(ModelHarness::idOf(0)).rating, 60);
        sheet.rate();
        h->settle();
        QVERIFY(h->model->ratingProposals().isEmpty());
        QCOMPARE(h->model->tracks().value(ModelHarness::idOf(1)).rating, 80);

        h->model->setRatingProposals({proposal(4, 2.0), proposal(5, 3.0)});
        sheet.close();
        QVERIFY(h->model->ratingProposals().isEmpty());
        h->model->setRatingProposals(QList<AppModel::RatingProposal>(13, proposal(6, 3.0)));
        QCOMPARE(sheet.tableHeight(), 640);
    }

    // The views' key checks answer from the key stores: what the keyring held at start,
    // then at once after each save or removal, without waiting for another read.
    void storedKeysFollowTheKeyStores_data()
    {
        QTest::addColumn<bool>("lastFM");
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("Last.fm, none at start") << true << false;
        QTest::newRow("Last.fm, stored at start") << true << true;
        QTest::newRow("Claude, none at start") << false << false;
        QTest::newRow("Claude, stored at start") << false << true;
    }
    void storedKeysFollowTheKeyStores()
    {
        QFETCH(bool, lastFM);
        QFETCH(bool, storedBefore);
        LastFm *lastfmStore = h->model->fetcher()->lastfm();
        ClaudeAPI *claude = h->model->claude();
        const auto save = [&] {
            if (lastFM)
                h->run(lastfmStore->saveKey(QStringLiteral("0123456789abcdef0123456789abcdef")));
            else
                h->run(claude->saveKey(QStringLiteral("sk-ant-sheets")));
        };
        const auto remove = [&] { lastFM ? h->run(lastfmStore->removeKey()) : h->run(claude->deleteKey()); };
        const auto check = [&] { return lastFM ? ServiceKeys::shared().lastFMKeyStored() : ServiceKeys::shared().claudeKeyStored(); };
        h->run(claude->deleteKey());
        if (storedBefore)
            save();

        {
            StoredKeys keys(*h->model);
            waitFor([&] { return keys.isRead(); });
            QCOMPARE(check(), storedBefore);
            remove();
            QVERIFY(!check());
            save();
            QVERIFY(check());
            // The other service's answer is untouched.
            QVERIFY(!(lastFM ? ServiceKeys::shared().claudeKeyStored() : ServiceKeys::shared().lastFMKeyStored()));
        }
        QVERIFY(!check()); // gone with the app shell's keys
        h->run(claude->deleteKey());
    }
};

QTEST_MAIN(TestCrowdSheets)
#include "tst_crowdsheets.moc"
