/*
 * Turns a mark into the sign written before a name.
 */
#include "tagmark.h"

QString symbol(TagMark mark)
{
    return mark == TagMark::has ? QStringLiteral("+") : QStringLiteral("~");
}
