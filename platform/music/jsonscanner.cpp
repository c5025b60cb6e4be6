/*
 * Moves one cursor over a borrowed text without copying, so the views it hands out last only as
 * long as the caller's bytes. Callers follow the grammar with take(), plainString() and
 * skipValue(), then read position() for where a value ended. A failed take() or plainString()
 * consumes only white space, but a failed skipValue() can leave the cursor inside a value.
 */
#include "jsonscanner.h"

#include <cstring>

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

void JsonScanner::skipSpace()
{
    while (m_at < m_text.size() && isSpace(m_text[m_at]))
        ++m_at;
}

bool JsonScanner::atEnd()
{
    skipSpace();
    return m_at == m_text.size();
}

bool JsonScanner::take(char c)
{
    skipSpace();
    if (m_at == m_text.size() || m_text[m_at] != c)
        return false;
    ++m_at;
    return true;
}

std::optional<QByteArrayView> JsonScanner::plainString()
{
    skipSpace();
    if (m_at == m_text.size() || m_text[m_at] != '"')
        return std::nullopt;
    const qsizetype start = m_at + 1;
    for (qsizetype i = start; i < m_text.size(); ++i) {
        const char c = m_text[i];
        // The cast keeps UTF-8 bytes of 0x80 and up from counting as negative, and so as control
        // characters, where char is signed.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
        if (c == '"') {
            m_at = i + 1;
            return m_text.sliced(start, i - start);
        }
    }
    return std::nullopt;
}

// Steps over the string that starts here, up to and including its closing quote.
bool JsonScanner::skipString()
{
    const char *const begin = m_text.data();
    const char *const end = begin + m_text.size();
    const char *p = begin + m_at + 1;
    while (p < end) {
        // The closing quote or an escape, whichever comes first.
        const auto *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            return false;
        // In "a\"b" the first quote found is the escaped one; the backslash before it sends the
        // search on from b.
        const auto *escape = static_cast<const char *>(std::memchr(p, '\\', size_t(quote - p)));
        if (!escape) {
            m_at = quote + 1 - begin;
            return true;
        }
        p = escape + 2;
    }
    return false;
}

std::optional<qsizetype> JsonScanner::skipValue(int maxDepth)
{
    skipSpace();
    const qsizetype start = m_at;
    int depth = 0;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        switch (c) {
        case '"':
            if (!skipString())
                return std::nullopt;
            if (depth == 0)
                return start;
            // skipString() has already passed the closing quote, so the step at the loop's end
            // must not run.
            continue;
        case '{':
        case '[':
            if (++depth > maxDepth)
                return std::nullopt;
            break;
        case '}':
        case ']':
            // This closer belongs to the container around the value: in 12] it ends the 12 and is
            // left for the caller.
            if (depth == 0)
                return m_at > start ? std::optional(start) : std::nullopt;
            if (--depth == 0) {
                ++m_at;
                return start;
            }
            break;
        case ',':
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            if (depth == 0)
                return m_at > start ? std::optional(start) : std::nullopt;
            break;
        default:
            break;
        }
        ++m_at;
    }
    // A bare token may end with the text; a container or string may not.
    return depth == 0 && m_at > start ? std::optional(start) : std::nullopt;
}
