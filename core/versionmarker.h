#pragma once

#include <QList>
#include <QString>

#include <optional>

// The kind of version a title or album announces. Declaration order is the order of
// allVersionMarkers(); the raw value is the case name.
enum class VersionMarker { live, mix, edit, acoustic, demo, instrumental, karaoke, remaster };

[[nodiscard]] const QList<VersionMarker> &allVersionMarkers();
[[nodiscard]] QString toRaw(VersionMarker marker);
[[nodiscard]] std::optional<VersionMarker> versionMarkerFromRaw(const QString &raw);

// A set of markers as bits (1 << the marker's position): sets are compared and
// differenced often while scoring, and never stored.
class VersionMarkers
{
public:
    constexpr VersionMarkers() = default;
    [[nodiscard]] static constexpr VersionMarkers of(std::initializer_list<VersionMarker> markers)
    {
        VersionMarkers set;
        for (VersionMarker m : markers)
            set.insert(m);
        return set;
    }
    constexpr void insert(VersionMarker marker) { m_bits |= bit(marker); }
    constexpr void remove(VersionMarker marker) { m_bits &= ~bit(marker); }
    [[nodiscard]] constexpr bool contains(VersionMarker marker) const { return m_bits & bit(marker); }
    [[nodiscard]] constexpr bool isEmpty() const { return m_bits == 0; }
    [[nodiscard]] int count() const;
    // Markers present in exactly one of the two sets.
    [[nodiscard]] constexpr VersionMarkers symmetricDifference(VersionMarkers other) const
    {
        VersionMarkers set;
        set.m_bits = m_bits ^ other.m_bits;
        return set;
    }
    // In declaration order.
    [[nodiscard]] QList<VersionMarker> toList() const;
    friend constexpr bool operator==(VersionMarkers, VersionMarkers) = default;

private:
    static constexpr unsigned bit(VersionMarker marker) { return 1u << unsigned(marker); }
    unsigned m_bits = 0;
};
