#pragma once

// A small app for the look-ahead and the runners: a library of songs, the playing song,
// Up Next, a palette of vibes with each song's entries, and what they logged, flashed and
// reported.

#include "vibefixture.h"
#include "vibehost.h"
#include "vibesettingsstore.h"

#include <QHash>
#include <QSettings>

class VibeTestHost : public VibeHost
{
public:
    explicit VibeTestHost(VibeFixture &fixture)
        : f(fixture)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, f.folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, f.folder.path());
        VibeSettingsStore::shared().reload();
    }

    static QStringList paletteNames()
    {
        return {QStringLiteral("Dreamy"), QStringLiteral("Late Night"), QStringLiteral("Upbeat"), QStringLiteral("Dark"),
                QStringLiteral("Warm"), QStringLiteral("Chill")};
    }

    // Adds a library song; its ID is 16 hex digits made from n.
    Track &add(int n, qint64 rating = 0, const QStringList &entries = {})
    {
        Track track;
        track.id = idOf(n);
        track.title = QStringLiteral("Song %1").arg(n);
        track.artist = QStringLiteral("Band");
        track.rating = rating;
        track.duration = 200;
        library.insert(track.id, track);
        for (const QString &entry : entries)
            entriesOf[track.id].insert(NameKey(entry));
        return library[track.id];
    }
    static QString idOf(int n) { return QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper(); }

    // The first songs from `from` on that the stand-in answers this way without web search.
    QList<int> songsKnowing(VibeKnows knows, int count, int from = 0) const
    {
        QList<int> found;
        for (int n = from; found.size() < count; ++n) {
            const QJsonObject answer = LlmModule::decide(QStringLiteral("Song %1").arg(n), QStringLiteral("Band"),
                                                         paletteNames(), false)
                                           .answer;
            if (answer.value(QStringLiteral("knows")).toString() == toRaw(knows))
                found.append(n);
        }
        return found;
    }

    static void setSettings(const std::function<void(VibeLookupSettings &)> &change)
    {
        VibeLookupSettings settings = VibeSettingsStore::shared().value();
        change(settings);
        VibeSettingsStore::shared().setValue(settings);
    }

    VibeStore &vibeStore() override { return *f.store; }
    std::optional<Track> libraryTrack(const QString &id) const override
    {
        const auto found = library.constFind(id);
        return found == library.constEnd() ? std::nullopt : std::optional<Track>(*found);
    }
    std::optional<Track> nowPlaying() const override { return playing; }
    QList<Track> upcoming() const override { return upNext; }
    QList<TagDefinition> vibeDefinitions() const override
    {
        QList<TagDefinition> list;
        for (const QString &name : paletteNames())
            list.append({name, QStringLiteral("Vibe"), QStringLiteral("means it"), false, std::nullopt});
        return list;
    }
    QSet<NameKey> vibeKeys(const QString &id) const override { return entriesOf.value(id); }
    VibeCrowdFacts crowdFacts(const Track &) const override { return {}; }
    void log(const QString &line) override { logged.append(line); }
    void flash(const QString &text) override { flashed.append(text); }
    void reportVibeLookup(const Track &track, const VibeStore::Outcome &outcome) override
    {
        reported.append({track.id, outcome});
    }
    void recordBatchRun() override { ++batchRuns; }

    VibeFixture &f;
    QHash<QString, Track> library;
    QHash<QString, QSet<NameKey>> entriesOf;
    std::optional<Track> playing;
    QList<Track> upNext;
    QStringList logged;
    QStringList flashed;
    QList<std::pair<QString, VibeStore::Outcome>> reported;
    int batchRuns = 0;
};
