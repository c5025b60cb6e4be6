#include "fieldtext.h"

#include "indexedtrack.h"
#include "songmetadata.h"

namespace FieldText {

QString singleLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue; // CR LF is one break: the LF adds the space
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085))
            out.append(u' ');
        else
            out.append(c);
    }
    return out;
}

bool isYear(qint64 number)
{
    return number >= 0 && number <= lastYear && IndexedTrack::yearForFilter(int(number)).has_value();
}

QString notAYear() { return QStringLiteral("Year must be between 1000 and 9999 (or empty)."); }

std::expected<qint64, QString> typedYear(const QString &trimmed)
{
    if (trimmed.isEmpty())
        return 0;
    const auto number = SongMetadata::wholeNumber(trimmed);
    if (!number) // the save's own words for a number field that holds no number
        return std::unexpected(SongMetadata::SaveError::notANumber(QStringLiteral("Year")).description());
    if (*number != 0 && !isYear(*number))
        return std::unexpected(notAYear());
    return *number;
}

} // namespace FieldText
