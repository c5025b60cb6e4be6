#include "discoverkeyset.h"

#include <QHashFunctions>

quint64 DiscoverKeySet::hashOf(QStringView text)
{
    // Seeded apart from the process's hash tables; stable for the life of the process.
    const quint64 low = qHash(text, size_t(0x9E3779B97F4A7C15ULL));
    if constexpr (sizeof(size_t) >= sizeof(quint64))
        return low;
    else
        return low | (quint64(qHash(text, size_t(0x85EBCA6B))) << 32);
}
