#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Strict reading of the vibe store file and of the model's answers: a required key that
// is missing, null or of the wrong type, a raw value outside its list or a date in
// another form makes the whole value unreadable. The readers throw Bad; the decoders of
// whole values catch it and answer nothing.
namespace VibeJson {

struct Bad
{
};

[[nodiscard]] const QJsonValue &require(const QJsonValue &value);
[[nodiscard]] QJsonObject object(const QJsonValue &value);
[[nodiscard]] QJsonArray array(const QJsonValue &value);
[[nodiscard]] QString string(const QJsonValue &value);
[[nodiscard]] bool boolean(const QJsonValue &value);
[[nodiscard]] double number(const QJsonValue &value);
// A JSON number without a fraction that fits 64 bits.
[[nodiscard]] qint64 integer(const QJsonValue &value);
[[nodiscard]] QDateTime date(const QJsonValue &value);
// Missing and null are nothing; any other value must be a string.
[[nodiscard]] std::optional<QString> optionalString(const QJsonValue &value);
[[nodiscard]] std::optional<double> optionalNumber(const QJsonValue &value);
[[nodiscard]] std::optional<QDateTime> optionalDate(const QJsonValue &value);

// Reads a raw value with the enumeration's own reader; nothing from it is Bad.
template<class Enum, class Reader>
[[nodiscard]] Enum raw(const QJsonValue &value, Reader read)
{
    const std::optional<Enum> result = read(string(value));
    if (!result)
        throw Bad{};
    return *result;
}

} // namespace VibeJson
