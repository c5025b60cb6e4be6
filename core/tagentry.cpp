/*
 * Compacts names on construction; equality, unlike key(), tells "Pop" from "pop".
 */
#include "tagentry.h"

#include "tagname.h"
#include "textrules.h"

TagEntry::TagEntry(const QString &name, TagMark mark) : name(TagName::compact(name)), mark(mark)
{
}

bool TagEntry::operator==(const TagEntry &other) const
{
    return mark == other.mark && TextRules::canonicallyEqual(name, other.name);
}
