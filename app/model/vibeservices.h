#pragma once

#include "claudeapi.h"
#include "lookupvibesrunner.h"
#include "vibehost.h"
#include "vibelookahead.h"
#include "vibelookupstore.h"
#include "vibepilotrunner.h"
#include "viberecords.h"
#include "vibesettingsstore.h"
#include "vibestore.h"

class AppModel;

// The language-model vibe look-ups live in the services library: the client and its key,
// the store behind vibe-suggestions.json, the settings, the look-ahead and the runners.
// This is the app model as they see it.
class ModelVibeHost final : public VibeHost
{
public:
    explicit ModelVibeHost(AppModel &model) : m_model(model) {}

    VibeStore &vibeStore() override;
    [[nodiscard]] std::optional<Track> libraryTrack(const QString &id) const override;
    [[nodiscard]] std::optional<Track> nowPlaying() const override;
    [[nodiscard]] QList<Track> upcoming() const override;
    [[nodiscard]] QList<TagDefinition> vibeDefinitions() const override;
    [[nodiscard]] QSet<NameKey> vibeKeys(const QString &id) const override;
    [[nodiscard]] VibeCrowdFacts crowdFacts(const Track &track) const override;
    void log(const QString &line) override;
    void flash(const QString &text) override;
    void reportVibeLookup(const Track &track, const VibeStore::Outcome &outcome) override;
    void recordBatchRun() override;

private:
    AppModel &m_model;
};
