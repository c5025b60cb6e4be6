#pragma once

#include <QSet>
#include <QStringView>

// A set of texts kept as 64-bit hashes of them: what a discovery asks of the whole library
// (does it own this song key, catalogue ID, ISRC?) without a copy of every text. Two
// different texts share a hash with a chance of about one in 2^64 per pair, far below
// anything a library of millions of songs could meet.
class DiscoverKeySet
{
public:
    void insert(QStringView text) { m_hashes.insert(hashOf(text)); }
    [[nodiscard]] bool contains(QStringView text) const { return m_hashes.contains(hashOf(text)); }
    [[nodiscard]] qsizetype size() const { return m_hashes.size(); }
    [[nodiscard]] bool isEmpty() const { return m_hashes.isEmpty(); }
    void reserve(qsizetype size) { m_hashes.reserve(size); }

    // The same text gives the same hash throughout the process.
    [[nodiscard]] static quint64 hashOf(QStringView text);

    friend bool operator==(const DiscoverKeySet &, const DiscoverKeySet &) = default;

private:
    QSet<quint64> m_hashes;
};
