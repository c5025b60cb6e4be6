#pragma once

#include <QByteArrayView>

#include <optional>

// Walks a JSON text by its structure only, to find where each value lies without building
// any of them: strings (their escapes included) are stepped over, containers are matched by
// depth. It checks no more than it needs to find the ends; a parser checks each value found.
class JsonScanner
{
public:
    explicit JsonScanner(QByteArrayView text)
        : m_text(text)
    {
    }

    qsizetype position() const { return m_at; }
    // After white space: true at the end of the text.
    bool atEnd();
    // After white space: consumes `c` when it is next.
    bool take(char c);
    // After white space: a string without escapes, as its raw bytes between the quotes.
    std::optional<QByteArrayView> plainString();
    // After white space: steps over one value (object, array, string or other token),
    // returning where it starts; none when the text ends first or containers nest deeper
    // than `maxDepth`.
    std::optional<qsizetype> skipValue(int maxDepth);

private:
    void skipSpace();
    bool skipString();

    QByteArrayView m_text;
    qsizetype m_at = 0;
};
