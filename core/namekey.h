#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <compare>
#include <functional>
#include <optional>

// The identity of a name (genre, vibe, origin): the lowercased compact form of its text.
// Every map of names is keyed by it. "Hip-Hop", "hip hop" and "HipHop" share one key.
class NameKey
{
public:
    NameKey() = default;

    // The key of a name: compact form (whitespace and "-" removed), then full lowercase.
    explicit NameKey(const QString &name);

    // A key exactly as stored (decoding, map keys read from a file): not compacted or
    // lowercased again. The text is only composed, so that canonically equivalent keys
    // compare and hash alike.
    [[nodiscard]] static NameKey fromRawValue(const QString &rawValue);

    [[nodiscard]] const QString &rawValue() const { return m_rawValue; }
    [[nodiscard]] const QString &description() const { return m_rawValue; }
    [[nodiscard]] bool isEmpty() const { return m_rawValue.isEmpty(); }

    // Coded form: a JSON string holding the raw value, read back as stored.
    [[nodiscard]] QJsonValue toJson() const { return m_rawValue; }
    [[nodiscard]] static std::optional<NameKey> fromJson(const QJsonValue &value);

    // The key of a JSON object that maps names: the raw value is the key text.
    [[nodiscard]] const QString &jsonKey() const { return m_rawValue; }
    [[nodiscard]] static NameKey fromJsonKey(const QString &key) { return fromRawValue(key); }

    [[nodiscard]] bool operator==(const NameKey &other) const = default;
    // Code-point order of the composed text.
    [[nodiscard]] std::strong_ordering operator<=>(const NameKey &other) const;

private:
    QString m_rawValue;
};

[[nodiscard]] inline size_t qHash(const NameKey &key, size_t seed = 0) noexcept
{
    return qHash(key.rawValue(), seed);
}

template<>
struct std::hash<NameKey>
{
    size_t operator()(const NameKey &key) const noexcept { return qHash(key); }
};
