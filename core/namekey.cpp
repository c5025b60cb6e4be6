#include "namekey.h"

#include "tagname.h"
#include "textrules.h"

NameKey::NameKey(const QString &name)
    : m_rawValue(TextRules::composed(TagName::compact(name).toLower()))
{
}

NameKey NameKey::fromRawValue(const QString &rawValue)
{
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
    // Code-point order: UTF-16 code unit order puts U+E000...U+FFFF after the
    // supplementary planes, so surrogates are lifted above the BMP before comparing.
    const auto rank = [](char16_t u) -> int {
        if (u >= 0xE000)
            return u - 0x0800; // U+E000...U+FFFF move down to make room
        if (u >= 0xD800)
            return u + 0x2000; // surrogates: the supplementary planes, above the BMP
        return u;
    };
    const QString &a = m_rawValue;
    const QString &b = other.m_rawValue;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return rank(x) <=> rank(y);
    }
    return a.size() <=> b.size();
}
