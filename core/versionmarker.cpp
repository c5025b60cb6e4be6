/*
 * Names the markers and expands a set of them into a count or a list. The list of all markers
 * drives both parsing and toList(), so its order is the order of their results.
 */
#include "versionmarker.h"

#include <bit>

const QList<VersionMarker> &allVersionMarkers()
{
    // A marker added to the enum must be added here too, or its name is not recognised and
    // toList() omits it although count() includes it.
    static const QList<VersionMarker> all{VersionMarker::live,     VersionMarker::mix,
                                          VersionMarker::edit,     VersionMarker::acoustic,
                                          VersionMarker::demo,     VersionMarker::instrumental,
                                          VersionMarker::karaoke,  VersionMarker::remaster};
    return all;
}

QString toRaw(VersionMarker marker)
{
    switch (marker) {
    case VersionMarker::live: return QStringLiteral("live");
    case VersionMarker::mix: return QStringLiteral("mix");
    case VersionMarker::edit: return QStringLiteral("edit");
    case VersionMarker::acoustic: return QStringLiteral("acoustic");
    case VersionMarker::demo: return QStringLiteral("demo");
    case VersionMarker::instrumental: return QStringLiteral("instrumental");
    case VersionMarker::karaoke: return QStringLiteral("karaoke");
    case VersionMarker::remaster: return QStringLiteral("remaster");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<VersionMarker> versionMarkerFromRaw(const QString &raw)
{
    // Compares with the names toRaw() gives, so the two directions cannot disagree.
    for (VersionMarker marker : allVersionMarkers()) {
        if (toRaw(marker) == raw)
            return marker;
    }
    return std::nullopt;
}

int VersionMarkers::count() const { return std::popcount(m_bits); }

QList<VersionMarker> VersionMarkers::toList() const
{
    QList<VersionMarker> list;
    for (VersionMarker marker : allVersionMarkers()) {
        if (contains(marker))
            list.append(marker);
    }
    return list;
}
