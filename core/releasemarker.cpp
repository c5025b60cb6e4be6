#include "releasemarker.h"

#include "tagblock.h"
#include "textrules.h"

#include <QRegularExpression>

namespace ReleaseMarker {

namespace {

// Unicode properties on: \s is any White_Space character and \d any decimal digit.
// Compiled once during the thread-safe static initialisation, so later matches from any
// thread only read it.
const QRegularExpression &markerPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(QStringLiteral(R"(\[rel:\s*(\d{4})\])"),
                                    QRegularExpression::UseUnicodePropertiesOption);
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

// The matcher refuses a text holding an unpaired surrogate as a whole; the markers are
// looked for in a copy where each stands replaced, at the same offsets.
QString matchable(const QString &text)
{
    return TextRules::withUnpairedSurrogatesReplaced(text);
}

} // namespace

std::optional<int> year(const QString &in)
{
    const QRegularExpressionMatch match = markerPattern().match(matchable(in));
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern also takes digits of other scripts; those are not a year.
    int value = 0;
    for (QChar digit : match.capturedView(1)) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - u'0');
    }
    return value;
}

std::expected<QString, TagWriteError> write(std::optional<int> year, const QString &into)
{
    QString text;
    qsizetype kept = 0;
    for (const QRegularExpressionMatch &marker : markerPattern().globalMatch(matchable(into))) {
        text += QStringView(into).sliced(kept, marker.capturedStart() - kept);
        kept = marker.capturedEnd();
    }
    text += QStringView(into).sliced(kept);
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text = TextRules::trimmedHorizontalSpace(text);

    if (year) {
        const QString marker = QStringLiteral("[rel: ") + QString::number(*year) + u']';
        text = text.isEmpty() ? marker : text + u' ' + marker;
    }

    const qsizetype length = TextRules::utf16Length(text);
    if (length > TagBlock::commentLimit)
        return std::unexpected(TagWriteError::tooLong(length, TagBlock::commentLimit));
    return text;
}

} // namespace ReleaseMarker
