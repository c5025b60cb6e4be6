/*
 * Answers which mark a key carries and whether two parses are equal, where the texts go through
 * canonicallyEqual instead of QString's exact comparison.
 */
#include "parsedcomment.h"

#include "textrules.h"

#include <algorithm>

std::optional<TagMark> ParsedComment::mark(const NameKey &key) const
{
    // The search runs backwards, so of two entries with one key the later decides.
    const auto found = std::find_if(entries.crbegin(), entries.crend(),
                                    [&](const TagEntry &entry) { return entry.key() == key; });
    if (found == entries.crend())
        return std::nullopt;
    return found->mark;
}

bool ParsedComment::operator==(const ParsedComment &other) const
{
    using TextRules::canonicallyEqual;
    return entries == other.entries && hasBlock == other.hasBlock
        && isMalformed == other.isMalformed
        && std::ranges::equal(ignoredTokens, other.ignoredTokens, canonicallyEqual)
        && canonicallyEqual(textBefore, other.textBefore)
        && canonicallyEqual(textAfter, other.textAfter);
}
