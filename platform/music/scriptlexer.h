#pragma once

#include "scripthost.h"

#include <QList>
#include <QSet>
#include <QString>

#include <expected>

// One token of script text. Words are kept in lower case (the language ignores case);
// `the` is dropped, as AppleScript treats it as filler.
struct ScriptToken
{
    enum class Type : quint8 { Word, QuotedWord, String, Integer, Real, Symbol, Newline, End };

    Type type = Type::End;
    QString text; // word (lower case), symbol, or the decoded string
    QString original; // the word as written
    qint64 integer = 0;
    double real = 0.0;
    qsizetype offset = 0;
    qsizetype length = 0;
    int line = 1;

    bool isWord(QLatin1StringView word) const { return type == Type::Word && text == word; }
    bool isSymbol(QLatin1StringView symbol) const { return type == Type::Symbol && text == symbol; }
};

// Splits script text into tokens. Comments (`--`, `#` and `(* … *)`) vanish, `¬` joins
// lines, and string literals are decoded (\" \\ \n \r \t). Fails like a compile error.
namespace ScriptLexer {
std::expected<QList<ScriptToken>, ScriptError> tokenize(const QString &source);
// How an error message names a token: “end”, identifier, end of line …
QString describe(const ScriptToken &token);
// The words of the grammar itself (`tell`, `end`, `whose` …), in lower case: they never
// name a variable.
const QSet<QString> &keywords();
} // namespace ScriptLexer
