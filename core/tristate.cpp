/*
 * Converts a choice to its stored word and back; other text, even "Include", reads as nothing.
 */
#include "tristate.h"

QString toRaw(TriState value)
{
    return value == TriState::include ? QStringLiteral("include") : QStringLiteral("exclude");
}

std::optional<TriState> triStateFromRaw(QStringView raw)
{
    if (raw == u"include")
        return TriState::include;
    if (raw == u"exclude")
        return TriState::exclude;
    return std::nullopt;
}
