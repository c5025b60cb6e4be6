/*
 * Forwards what the vibe look-ups ask or report to the app model, which the host holds by
 * reference and which must therefore outlive it. Only two answers are shaped here, the library
 * track and the crowd facts, where a missing entry becomes an empty optional or a null pointer.
 */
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

VibeCrowdFacts ModelVibeHost::crowdFacts(const Track &track) const
{
    const CrowdStore &crowd = *m_model.crowd();
    const auto record = crowd.records().constFind(track.id);
    // Artists are looked up by lower-cased name, so the case used in the song does not matter.
    const auto artist = crowd.artists().constFind(track.artist.toLower());
    return VibeCrowdFacts::from(record != crowd.records().constEnd() ? &*record : nullptr,
                                artist != crowd.artists().constEnd() ? &*artist : nullptr);
}

void ModelVibeHost::log(const QString &line) { m_model.engine()->log(line); }
void ModelVibeHost::flash(const QString &text) { m_model.flash(text); }

void ModelVibeHost::reportVibeLookup(const Track &track, const VibeStore::Outcome &outcome)
{
    m_model.reportVibeLookup(track, outcome);
}

// Goes to the shared usage counter, not the model, and counts nothing while counting is switched
// off.
void ModelVibeHost::recordBatchRun() { FeatureUsage::shared().record(FeatureID::vibesBatch); }
