#pragma once

// The app model of the window tests: the in-process Music stand-in holding the demo
// library (3,000 songs unless told otherwise) as the script runner's host, the real
// clock, no player notifications, and the user defaults and data files in a fresh
// temporary folder of its own, with the welcome sheet already seen. `reset()` brings
// the panel's state back to its start between tests.

#include "../queue/testfolders.h"
#include "patientwaits.h"

#include "applescriptrunner.h"
#include "appmodel.h"
#include "clock.h"
#include "demolibrary.h"
#include "musicstandin.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSettings>

#include <memory>

class UiModelFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *model READ modelObject CONSTANT)

public:
    explicit UiModelFixture(int songs = DemoLibrary::defaultSongCount, QObject *parent = nullptr)
        : QObject(parent), standIn(std::make_unique<MusicStandIn>(&clock))
    {
        AppModel::setDataFolder(folders.dataFolder());
        // The welcome sheet shows only where a test asks for it.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("welcomeShown"), true);
        QString error;
        standIn->loadJson(DemoLibrary::generate(songs), &error);
        // Not owned by the runner: the stand-in dies here, on its own thread.
        AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(standIn.get(), [](ScriptHost *) {}));
        model = std::make_unique<AppModel>(&clock);
        model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
    }
    ~UiModelFixture() override
    {
        model.reset();
        AppleScriptRunner::shared().setHost(nullptr);
        AppModel::setDataFolder({});
    }

    // Reads the library into the model; true when songs arrived.
    bool load()
    {
        QCoro::waitFor(model->loadLibrary());
        return !model->isLoading() && model->trackCount() > 0;
    }

    [[nodiscard]] QObject *modelObject() const { return model.get(); }

    // A user default as stored (for the tests' checks of fold and mode keys).
    Q_INVOKABLE QVariant setting(const QString &key) const { return QSettings().value(key); }
    // The raw keys of a section's shown names, in order.
    Q_INVOKABLE QStringList shownKeys(const QString &section) const
    {
        QStringList keys;
        for (const NameKey &key : model->shownNames(section))
            keys << key.rawValue();
        return keys;
    }

    // The panel's state back to its start: no filter, no search, nothing folded, the year
    // section closed, every section in custom order.
    Q_INVOKABLE void reset()
    {
        model->setFilter(FilterState());
        model->setSearch(QString());
        QSettings settings;
        for (const char *key : {"collapsedSections", "allGenresShown", "releasedAddedExpanded"})
            settings.remove(QLatin1String(key));
        for (const QString &section : {QStringLiteral("Genre"), QStringLiteral("Vibe"), QStringLiteral("Origin")}) {
            if (model->sortModes().contains(section))
                model->setSortMode(AppModel::SortOrder::custom, section);
        }
    }

    TestFolders folders; // first: in place before the model reads anything
    SystemClock clock;
    std::unique_ptr<MusicStandIn> standIn;
    std::unique_ptr<AppModel> model;
};
