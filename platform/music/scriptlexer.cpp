/*
 * Turns script text into a flat token list in one left-to-right pass. A cursor and a line counter
 * are shared by a few helper lambdas; a turn of the main loop consumes one construct and pushes at
 * most one token, stamped with its offset, length and line. The first malformed construct ends the
 * pass with a syntax error instead of a partial list. On success the list closes with an End
 * token, which the parser relies on when it looks ahead. The keyword set and the token names serve
 * the parser too, for its stop words and its messages.
 */
#include "scriptlexer.h"

#include "scriptfailure.h"

#include <QSet>

#include <cmath>

namespace ScriptLexer {
namespace {
// CR and LF are judged one character at a time, so a CR LF pair is two breaks here; skipLineBreak
// joins them into one line.
bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

// QChar::isSpace also accepts line breaks. tokenize tests for blanks first, so without the
// exclusion a break would be swallowed and the end of the statement lost.
bool isBlank(QChar c) { return !isLineBreak(c) && c.isSpace(); }

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

// Digits may follow the first character: `track1` is one word, while `1track` gives the number 1
// and then the word `track`.
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// QChar::isDigit would accept the digits of other writing systems as well; numbers here are made
// of 0 to 9 alone.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

ScriptError syntaxError(const QString &message) { return ScriptError{ScriptFailure::syntaxError, message}; }
} // namespace

// A word added here can no longer be a plain variable name, because the parser builds its stop
// words from this set. Entries must be in lower case, as token texts are compared with them after
// lower-casing.
const QSet<QString> &keywords()
{
    static const QSet<QString> words{
        QStringLiteral("tell"), QStringLiteral("to"), QStringLiteral("end"), QStringLiteral("set"),
        QStringLiteral("if"), QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("repeat"),
        QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("by"), QStringLiteral("in"),
        QStringLiteral("times"), QStringLiteral("while"), QStringLiteral("until"), QStringLiteral("return"),
        QStringLiteral("try"), QStringLiteral("on"), QStringLiteral("error"), QStringLiteral("of"),
        QStringLiteral("whose"), QStringLiteral("where"), QStringLiteral("every"), QStringLiteral("first"),
        QStringLiteral("last"), QStringLiteral("some"), QStringLiteral("middle"), QStringLiteral("is"),
        QStringLiteral("not"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("contains"),
        QStringLiteral("as"), QStringLiteral("div"), QStringLiteral("mod"), QStringLiteral("it"),
        QStringLiteral("me"), QStringLiteral("my"), QStringLiteral("true"), QStringLiteral("false"),
        QStringLiteral("exit"), QStringLiteral("copy"), QStringLiteral("new"), QStringLiteral("at"),
        QStringLiteral("does"), QStringLiteral("starts"), QStringLiteral("begins"), QStringLiteral("ends"),
    };
    return words;
}

// Gives the part of a message that follows “found”. A name of the script's own is reported as
// “identifier”, not by its text.
QString describe(const ScriptToken &token)
{
    switch (token.type) {
    case ScriptToken::Type::End:
        return QStringLiteral("end of script");
    case ScriptToken::Type::Newline:
        return QStringLiteral("end of line");
    case ScriptToken::Type::Word:
        // The grammar's own words and the type name are named as written.
        if (keywords().contains(token.text) || token.text == QLatin1String("number"))
            return QStringLiteral("“%1”").arg(token.original);
        return QStringLiteral("identifier");
    case ScriptToken::Type::QuotedWord:
        return QStringLiteral("identifier");
    case ScriptToken::Type::String:
        return QStringLiteral("“\"”");
    case ScriptToken::Type::Integer:
    case ScriptToken::Type::Real:
        return QStringLiteral("number");
    case ScriptToken::Type::Symbol:
        // Shows the normalised symbol, so `<=` in the script is reported as ≤ and `÷` as /.
        return QStringLiteral("“%1”").arg(token.text);
    }
    return QStringLiteral("unknown token");
}

std::expected<QList<ScriptToken>, ScriptError> tokenize(const QString &source)
{
    QList<ScriptToken> tokens;
    const qsizetype n = source.size();
    qsizetype i = 0;
    int line = 1;
    // Gives a null character past the end, which matches none of the characters tested below. That
    // lets the branches look one or two places ahead without a bounds check.
    auto at = [&](qsizetype k) { return k < n ? source.at(k) : QChar(); };
    // The cursor must already stand behind the token, since the length is cursor minus start. The
    // line is the counter's present value, so a Newline token carries the number of the line that
    // follows the break.
    auto push = [&](ScriptToken token, qsizetype start) {
        token.offset = start;
        token.length = i - start;
        token.line = line;
        tokens.append(std::move(token));
    };
    // Steps over CR LF as one break, so a text with such line ends is not counted at twice its
    // lines.
    auto skipLineBreak = [&] {
        if (at(i) == QLatin1Char('\r') && at(i + 1) == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
    };

    while (i < n) {
        const QChar c = source.at(i);
        const qsizetype start = i;
        if (isBlank(c)) {
            ++i;
        } else if (isLineBreak(c)) {
            skipLineBreak();
            if (tokens.isEmpty() || tokens.last().type != ScriptToken::Type::Newline) {
                ScriptToken t;
                t.type = ScriptToken::Type::Newline;
                push(t, start);
            }
        } else if (c == QChar(0x00AC)) { // ¬ continues the statement on the next line
            ++i;
            // Blanks and one break are swallowed, and no Newline token is pushed. A second break
            // directly after it ends the statement as usual, and so does the break in `¬ -- note`,
            // because a comment stands between.
            while (i < n && isBlank(at(i)))
                ++i;
            if (i < n && isLineBreak(at(i)))
                skipLineBreak();
        } else if ((c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) || c == QLatin1Char('#')) {
            // Stops in front of the break, so the main loop still pushes the Newline that ends the
            // statement. This branch comes before the symbols: `5--3` is the number 5 and a
            // comment.
            while (i < n && !isLineBreak(at(i)))
                ++i;
        } else if (c == QLatin1Char('(') && at(i + 1) == QLatin1Char('*')) {
            // Comments nest: in `(* a (* b *) c *)` the depth goes 1, 2, 1, 0. The first turn of
            // the loop always meets the opening mark, so the depth is 1 before it is first tested.
            // Breaks inside are counted but push no Newline, so a comment can join two lines.
            int depth = 0;
            do {
                if (i >= n)
                    return std::unexpected(syntaxError(QStringLiteral("Expected “*)” but found end of script.")));
                if (at(i) == QLatin1Char('(') && at(i + 1) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char(')')) {
                    --depth;
                    i += 2;
                } else if (isLineBreak(at(i))) {
                    skipLineBreak();
                } else {
                    ++i;
                }
            } while (depth > 0);
        } else if (c == QLatin1Char('"')) {
            ++i;
            QString text;
            for (;;) {
                if (i >= n)
                    return std::unexpected(syntaxError(QStringLiteral("Expected “\"” but found end of script.")));
                const QChar d = source.at(i);
                if (d == QLatin1Char('"')) {
                    ++i;
                    break;
                }
                if (d == QLatin1Char('\\')) {
                    // A backslash at the very end of the text reads a null character here and
                    // fails with the unknown escapes.
                    const QChar e = at(i + 1);
                    if (e == QLatin1Char('"') || e == QLatin1Char('\\'))
                        text += e;
                    else if (e == QLatin1Char('n'))
                        text += QLatin1Char('\n');
                    else if (e == QLatin1Char('r'))
                        text += QLatin1Char('\r');
                    else if (e == QLatin1Char('t'))
                        text += QLatin1Char('\t');
                    else
                        return std::unexpected(syntaxError(QStringLiteral("Expected “\"” but found unknown token.")));
                    // Both characters are skipped together, so an escaped quote is not seen as the
                    // closing one.
                    i += 2;
                    continue;
                }
                if (isLineBreak(d))
                    ++line;
                text += d;
                ++i;
            }
            ScriptToken t;
            t.type = ScriptToken::Type::String;
            t.text = std::move(text);
            push(std::move(t), start);
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(at(i + 1)))) {
            bool real = false;
            while (isAsciiDigit(at(i)))
                ++i;
            // The dot belongs to the number only with a digit behind it. `.5` is a real; in `1.`
            // the dot is left over and is then refused as an unknown symbol.
            if (at(i) == QLatin1Char('.') && isAsciiDigit(at(i + 1))) {
                real = true;
                ++i;
                while (isAsciiDigit(at(i)))
                    ++i;
            }
            // The exponent needs a digit, with or without a sign before it; `2e` is therefore the
            // number 2 and the word `e`. The step of two passes the letter and the sign or first
            // digit.
            if ((at(i) == QLatin1Char('e') || at(i) == QLatin1Char('E'))
                && (isAsciiDigit(at(i + 1))
                    || ((at(i + 1) == QLatin1Char('+') || at(i + 1) == QLatin1Char('-')) && isAsciiDigit(at(i + 2))))) {
                real = true;
                i += 2;
                while (isAsciiDigit(at(i)))
                    ++i;
            }
            const QString digits = source.mid(start, i - start);
            ScriptToken t;
            bool ok = false;
            // A whole number that does not fit 64 bits leaves `ok` false and is read again below
            // as a real: 9223372036854775807 stays an integer, 9223372036854775808 does not.
            if (!real) {
                t.integer = digits.toLongLong(&ok);
                t.type = ScriptToken::Type::Integer;
            }
            if (!ok) {
                t.type = ScriptToken::Type::Real;
                t.real = digits.toDouble(&ok);
                // A literal beyond the range of a double, such as `1e999`, is refused, so no
                // infinity enters the tree.
                if (!ok || !std::isfinite(t.real))
                    return std::unexpected(syntaxError(QStringLiteral("Expected expression but found number.")));
            }
            t.text = digits;
            push(std::move(t), start);
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(at(i)))
                ++i;
            ScriptToken t;
            t.type = ScriptToken::Type::Word;
            t.original = source.mid(start, i - start);
            t.text = t.original.toLower();
            // The comparison is with the lower-case text, so `The` goes as well. `|the|` takes the
            // next branch and stays a name.
            if (t.text != QLatin1String("the"))
                push(std::move(t), start);
        } else if (c == QLatin1Char('|')) {
            ++i;
            while (i < n && at(i) != QLatin1Char('|') && !isLineBreak(at(i)))
                ++i;
            // Both the end of the text and a line break stop the loop above without a bar, so a
            // quoted name cannot span lines.
            if (at(i) != QLatin1Char('|'))
                return std::unexpected(syntaxError(QStringLiteral("Expected “|” but found end of line.")));
            ++i;
            ScriptToken t;
            t.type = ScriptToken::Type::QuotedWord;
            // Cuts off the two bars: `|ab|` is four characters long and leaves two. The separate
            // type keeps isWord from matching, so `|end|` can name a variable.
            t.original = source.mid(start + 1, i - start - 2);
            t.text = t.original.toLower();
            push(std::move(t), start);
        } else {
            static const QStringList twoChar{QStringLiteral("<="), QStringLiteral(">=")};
            static const QString oneChar = QStringLiteral("()={},:&+-*/^<>≤≥≠÷");
            ScriptToken t;
            t.type = ScriptToken::Type::Symbol;
            const QString pair = source.mid(i, 2);
            // The pairs are tried first; otherwise `<=` would come out as `<` and `=`. They are
            // turned into the single signs, which are the only spelling the parser looks up.
            if (twoChar.contains(pair)) {
                t.text = pair == QLatin1String("<=") ? QStringLiteral("≤") : QStringLiteral("≥");
                i += 2;
            } else if (oneChar.contains(c)) {
                t.text = c == QChar(0x00F7) ? QStringLiteral("/") : QString(c);
                ++i;
            } else {
                return std::unexpected(syntaxError(QStringLiteral("Expected expression but found unknown token.")));
            }
            push(std::move(t), start);
        }
    }
    // Has no length and stands at the end of the text. The parser's cursor stops on it.
    ScriptToken end;
    end.type = ScriptToken::Type::End;
    end.offset = n;
    end.line = line;
    tokens.append(end);
    return tokens;
}

} // namespace ScriptLexer
