/*
 * Turns decimal text into a fixed-width hexadecimal ID, refusing anything that does not fit 64
 * bits.
 */
#include "persistentidformat.h"

#include <limits>

namespace PersistentIDFormat {

std::optional<QString> hex(const QString &decimal)
{
    QStringView digits(decimal);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - u'0');
        // Tested before multiplying, so value cannot wrap: at 1844674407370955161 a further 5
        // passes, but for a 6 the limit drops to 1844674407370955160.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Waits for the digits, so "-0" passes and "-1" does not.
    if (negative && value != 0)
        return std::nullopt;
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

} // namespace PersistentIDFormat
