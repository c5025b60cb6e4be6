// The app model's language-model hooks on the real model: the look-up-as-songs-play
// switch and its key sheet, the user's look-up of a song's album, and the report of each
// look-up in the status line. The model's client talks to the stand-in only.
#include "../../model/modelharness.h"
#include "llmmodule.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "webstandin.h"

#include "../vibefixture.h"

class HooksCase
{
public:
    HooksCase()
    {
        standIn.addModule(llm);
        standIn.listen();
        qputenv(ServiceEndpoints::standInVariable, standIn.baseUrl().toString().toUtf8());
        qputenv(SecretStore::suffixVariable, QByteArray(".tst-vibehooks-") + QByteArray::number(QCoreApplication::applicationPid()));
        h = std::make_unique<ModelHarness>();
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
        QObject::connect(h->model.get(), &AppModel::statusChanged, h->model.get(), [this] {
            if (h->model->status())
                statuses.append(h->model->status()->title);
        });
    }
    ~HooksCase()
    {
        h->run(h->model->claude()->deleteKey());
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
        h.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    WebStandIn standIn;
    LlmModule *llm = new LlmModule;
    std::unique_ptr<ModelHarness> h;
    QStringList statuses;
};

class TestVibeHooks : public QObject
{
    Q_OBJECT

private slots:
    void init() { requireKeyring(); }

    void switchNeedsAKeyToTurnOn()
    {
        HooksCase c;
        AppModel &model = *c.h->model;
        QVERIFY(model.claude()->base().toString().startsWith(c.standIn.baseUrl().toString()));
        QCOMPARE(c.h->run(model.setLookUpWhilePlaying(true)), false);
        QVERIFY(model.showingClaudeKey());
        QVERIFY(!VibeSettingsStore::shared().value().lookUpWhilePlaying);
        // Turning it off needs no key and withdraws the offer.
        model.setVibesOfferFor(ModelHarness::idOf(1));
        QCOMPARE(c.h->run(model.setLookUpWhilePlaying(false)), true);
        QCOMPARE(model.vibesOfferFor(), std::nullopt);

        c.h->run(model.claude()->saveKey(QStringLiteral("sk-ant-hooks")));
        const int uses = ModelHarness::uses(FeatureID::vibesAsPlay);
        QCOMPARE(c.h->run(model.setLookUpWhilePlaying(true)), true);
        QVERIFY(VibeSettingsStore::shared().value().lookUpWhilePlaying);
        QCOMPARE(ModelHarness::uses(FeatureID::vibesAsPlay), uses + 1);
    }

    void albumLookUpIsAnnouncedAndReported()
    {
        HooksCase c;
        AppModel &model = *c.h->model;
        c.h->load();
        c.h->run(model.lookUpVibes(ModelHarness::idOf(0), true));
        QVERIFY(model.showingClaudeKey()); // no key yet: the sheet, nothing asked
        QVERIFY(c.llm->requests().isEmpty());

        c.h->run(model.claude()->saveKey(QStringLiteral("sk-ant-hooks")));
        c.h->run(model.lookUpVibes(ModelHarness::idOf(0), true));
        QCOMPARE(c.statuses.value(0), QStringLiteral("Claude is looking up 2 songs of Artist 0 Album\u2026"));
        while (model.lookAhead()->isBusy())
            c.h->advance(10);
        QCOMPARE(c.llm->requests().size(), 2);
        QCOMPARE(c.statuses.size(), 3); // one report per song
        QVERIFY(model.vibeStore()->data().hasLookups(ModelHarness::idOf(4)));
        // Asked for by hand with the switch off: the last song's suggestions are offered.
        QCOMPARE(model.vibesOfferFor(), ModelHarness::idOf(4));
        QVERIFY(QFile::exists(c.h->dataFolder() + QStringLiteral("/vibe-suggestions.json")));
    }

    void reportWordsTheOutcome_data()
    {
        QTest::addColumn<VibeStore::Outcome>("outcome");
        QTest::addColumn<QString>("text");
        auto suggestion = [](const char *name) {
            VibeSuggestion s;
            s.name = QLatin1String(name);
            return s;
        };
        QTest::newRow("artist only") << VibeStore::Outcome::unknown(VibeKnows::artistOnly)
                                     << QStringLiteral("Claude knows the artist but not \u201CSong 1\u201D");
        QTest::newRow("unknown") << VibeStore::Outcome::unknown(VibeKnows::no)
                                 << QStringLiteral("Claude doesn't know \u201CSong 1\u201D");
        QTest::newRow("two suggestions")
            << VibeStore::Outcome::suggested({suggestion("Dreamy"), suggestion("Late Night")})
            << QStringLiteral("Claude suggests Dreamy, Late Night for \u201CSong 1\u201D");
        QTest::newRow("nothing new") << VibeStore::Outcome::suggested({})
                                     << QStringLiteral("Claude: nothing new for \u201CSong 1\u201D");
    }
    void reportWordsTheOutcome()
    {
        QFETCH(VibeStore::Outcome, outcome);
        QFETCH(QString, text);
        HooksCase c;
        c.h->load();
        c.h->model->reportVibeLookup(c.h->track(1), outcome);
        QCOMPARE(c.h->model->status()->title, text);
        QCOMPARE(c.h->model->vibesOfferFor(), ModelHarness::idOf(1));
    }
};

QTEST_MAIN(TestVibeHooks)
#include "tst_vibehooks.moc"
