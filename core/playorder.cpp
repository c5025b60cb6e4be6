/*
 * Maps PlayOrder to its stored text and back by exact match, so "Random" or empty text gives
 * nothing.
 */
#include "playorder.h"

QString toRaw(PlayOrder order)
{
    return order == PlayOrder::random ? QStringLiteral("random") : QStringLiteral("inOrder");
}

std::optional<PlayOrder> playOrderFromRaw(QStringView raw)
{
    if (raw == u"random")
        return PlayOrder::random;
    if (raw == u"inOrder")
        return PlayOrder::inOrder;
    return std::nullopt;
}
