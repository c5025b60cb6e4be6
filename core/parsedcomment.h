#pragma once

#include "namekey.h"
#include "tagentry.h"
#include "tagmark.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What parsing a Comments text found. With a block, the Comments text equals
// textBefore + the block + textAfter; without one, textBefore is the whole text.
struct ParsedComment
{
    QList<TagEntry> entries;   // valid entries, one per key
    bool hasBlock = false;     // a complete block was found
    bool isMalformed = false;  // "[tags:" without a "]" after it
    QStringList ignoredTokens; // pieces that are not valid entries, trimmed
    QString textBefore;
    QString textAfter;

    // The mark of the last entry with this key, if any.
    [[nodiscard]] std::optional<TagMark> mark(const NameKey &key) const;

    [[nodiscard]] bool operator==(const ParsedComment &other) const;
};
