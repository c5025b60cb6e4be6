/*
 * Makes name keys from names, stored text or JSON; each of these paths ends in composed text,
 * which equality, hash and order then read as it is.
 */
#include "namekey.h"

#include "tagname.h"
#include "textrules.h"

NameKey::NameKey(const QString &name)
    : m_rawValue(TextRules::composed(TagName::compact(name).toLower()))
{
}

NameKey NameKey::fromRawValue(const QString &rawValue)
{
    // Starts from an empty key because the constructor taking text would compact and lowercase it.
    NameKey key;
    key.m_rawValue = TextRules::composed(rawValue);
    return key;
}

std::optional<NameKey> NameKey::fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}

std::strong_ordering NameKey::operator<=>(const NameKey &other) const
{
    return TextRules::codePointOrder(m_rawValue, other.m_rawValue);
}
