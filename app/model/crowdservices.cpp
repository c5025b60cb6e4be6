#include "crowdservices.h"

#include <algorithm>
#include <cmath>

QList<SourcedVibe> CrowdStore::sourcedVibes(const Track &track, const QStringList &vibeNames) const
{
    // Without crowd records (and the artist information that comes with them) no song
    // has crowd tags to suggest from.
    Q_UNUSED(track)
    Q_UNUSED(vibeNames)
    return {};
}

Stars CrowdModel::stars(double score)
{
    const double rounded = std::round(score); // halves away from zero
    return Stars(int(std::clamp(rounded, 2.0, 5.0)));
}
