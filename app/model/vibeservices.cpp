#include "vibeservices.h"

#include "appmodel.h"
#include "crowdrecord.h"
#include "featureusage.h"

VibeStore &ModelVibeHost::vibeStore() { return *m_model.vibeStore(); }

std::optional<Track> ModelVibeHost::libraryTrack(const QString &id) const
{
    const auto song = m_model.tracks().constFind(id);
    return song == m_model.tracks().constEnd() ? std::nullopt : std::optional<Track>(*song);
}

std::optional<Track> ModelVibeHost::nowPlaying() const { return m_model.nowPlaying(); }
QList<Track> ModelVibeHost::upcoming() const { return m_model.engine()->upcoming(); }
QList<TagDefinition> ModelVibeHost::vibeDefinitions() const { return m_model.vibeDefinitions(); }
QSet<NameKey> ModelVibeHost::vibeKeys(const QString &id) const { return m_model.vibeKeys(id); }

namespace {

// A crowd store with typed records and artist facts gives both; one that keeps its records
// in their stored form gives what they hold.
template<class Store>
VibeCrowdFacts factsFrom(const Store &crowd, const Track &track)
{
    const auto record = crowd.records().constFind(track.id);
    const bool hasRecord = record != crowd.records().constEnd();
    if constexpr (requires { crowd.artists(); }) {
        const auto artist = crowd.artists().constFind(track.artist.toLower());
        return VibeCrowdFacts::from(hasRecord ? &*record : nullptr,
                                    artist != crowd.artists().constEnd() ? &*artist : nullptr);
    } else {
        const std::optional<CrowdRecord> read = hasRecord ? CrowdRecord::fromJson(*record) : std::nullopt;
        return VibeCrowdFacts::from(read ? &*read : nullptr, nullptr);
    }
}

} // namespace

VibeCrowdFacts ModelVibeHost::crowdFacts(const Track &track) const { return factsFrom(*m_model.crowd(), track); }

void ModelVibeHost::log(const QString &line) { m_model.engine()->log(line); }
void ModelVibeHost::flash(const QString &text) { m_model.flash(text); }

void ModelVibeHost::reportVibeLookup(const Track &track, const VibeStore::Outcome &outcome)
{
    m_model.reportVibeLookup(track, outcome);
}

void ModelVibeHost::recordBatchRun() { FeatureUsage::shared().record(FeatureID::vibesBatch); }
