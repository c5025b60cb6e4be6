/*
 * Turns a match confidence into its stored text and back; reading tries toRaw() of each value
 * listed, so a new value must be added in both functions, and unknown text gives nothing.
 */
#include "matchconfidence.h"

QString toRaw(MatchConfidence confidence)
{
    switch (confidence) {
    case MatchConfidence::unverified:
        return QStringLiteral("unverified");
    case MatchConfidence::likely:
        return QStringLiteral("likely");
    case MatchConfidence::sure:
        return QStringLiteral("sure");
    }
    return {};
}

std::optional<MatchConfidence> matchConfidenceFromRaw(const QString &raw)
{
    for (MatchConfidence c : {MatchConfidence::unverified, MatchConfidence::likely, MatchConfidence::sure}) {
        if (toRaw(c) == raw)
            return c;
    }
    return std::nullopt;
}
