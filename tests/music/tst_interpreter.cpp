// The script language itself: values, operators, control flow, string literals and the
// errors of compiling and running, through the in-process stand-in.

#include "bridgescripts.h"
#include "clock.h"
#include "musicstandin.h"

#include <QTest>

using D = AppleEventDescriptor;

class TestInterpreter : public QObject
{
    Q_OBJECT

    static D texts(std::initializer_list<const char *> items)
    {
        QList<D> list;
        for (const char *item : items)
            list.append(D::text(QString::fromUtf8(item)));
        return D::list(list);
    }
    static D integers(std::initializer_list<int> items)
    {
        QList<D> list;
        for (const int item : items)
            list.append(D::integer(item));
        return D::list(list);
    }
    static D booleans(std::initializer_list<bool> items)
    {
        QList<D> list;
        for (const bool item : items)
            list.append(D::boolean(item));
        return D::list(list);
    }

    VirtualClock m_clock;
    MusicStandIn m_standIn{&m_clock};

private slots:
    void results_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<D>("expected");
        const auto row = [](const char *name, const char *script, const D &expected) {
            QTest::newRow(name) << QString::fromUtf8(script) << expected;
        };
        row("integer arithmetic", "return 1 + 2 * 3 - 4", D::integer(3));
        row("division gives a real", "return 7 / 2", D::real(3.5));
        row("div and mod", "return {7 div 2, -7 mod 3}", integers({3, -1}));
        row("power", "return 2 ^ 10", D::real(1024));
        row("fade step arithmetic", "set userVolume to 70\nreturn userVolume * (10 - 1) / 10", D::real(63));
        row("unary minus", "set pos1 to -1\nreturn pos1", D::integer(-1));
        row("text concatenation", "return \"a\" & \"b\" & 5", D::text(QStringLiteral("ab5")));
        row("list concatenation", "return {1, 2} & {3}", integers({1, 2, 3}));
        row("precedence of and/or/not", "return 3 > 2 and not (1 = 2) or false", D::boolean(true));
        row("text equality ignores case", "return \"ABC\" is \"abc\"", D::boolean(true));
        row("text equality is canonical", "return \"\u00e9\" = \"e\u0301\"", D::boolean(true));
        row("integer equals real", "return 1 = 1.0", D::boolean(true));
        row("text never equals a number", "return 1 = \"1\"", D::boolean(false));
        row("is not", "return 1 is not 2", D::boolean(true));
        row("comparison words", "return {2 is greater than 1, 1 is less than or equal to 1, 3 ≥ 4, 2 ≠ 2}",
            booleans({true, true, false, false}));
        row("list contains", "return {{1, 2, 3} contains 2, {1, 2, 3} contains {2, 3}, {\"a\"} does not contain \"A\"}",
            booleans({true, true, false}));
        row("text contains", "return \"hello\" contains \"ELL\"", D::boolean(true));
        row("starts and ends with", "return {\"Tavorin Next 3\" starts with \"tavorin next\", \"abc\" ends with \"bc\"}",
            booleans({true, true}));
        row("is in", "return {2 is in {1, 2}, 3 is not in {1, 2}}", booleans({true, true}));
        row("as integer from text", "return \"12\" as integer", D::integer(12));
        row("as integer rounds halves to even", "return {2.5 as integer, 3.5 as integer, 2.4 as integer}",
            integers({2, 4, 2}));
        row("as text of reals", "return {63.0 as text, 0.25 as text, 12345.0 as text}",
            texts({"63.0", "0.25", "1.2345E+4"}));
        row("as text of a list", "return {1, \"b\", 2.5} as text", D::text(QStringLiteral("1b2.5")));
        row("as number", "return \"2.5\" as number", D::real(2.5));
        row("missing value", "return missing value", D::missingValue());
        row("no result", "set x to 1\nif x is 2 then return 3", D::integer(1));
        row("end of a list", "set x to {}\nset end of x to 1\nset end of x to 2\nset beginning of x to 0\nreturn x",
            integers({0, 1, 2}));
        row("set shares a list", "set a to {1}\nset b to a\nset end of b to 2\nreturn a", integers({1, 2}));
        row("copy copies a list", "set a to {1}\ncopy a to b\nset end of b to 2\nreturn a", integers({1}));
        row("items from the end", "return {item -1 of {1, 2, 3}, last item of {4, 5}, first item of {6}}",
            integers({3, 5, 6}));
        row("set item", "set x to {1, 2}\nset item 2 of x to 9\nreturn x", integers({1, 9}));
        row("count", "return {count of {1, 2, 3}, count {}, count \"abcd\", length of {1}}", integers({3, 0, 4, 1}));
        row("records", "set r to {name:\"x\", rating:2}\nreturn {name of r, rating of r}",
            D::list({D::text(QStringLiteral("x")), D::integer(2)}));
        row("repeat from to", "set s to 0\nrepeat with k from 1 to 10\nset s to s + k\nend repeat\nreturn s",
            D::integer(55));
        row("repeat by a negative step", "set s to 0\nrepeat with k from 10 to 1 by -3\nset s to s + k\nend repeat\nreturn s",
            D::integer(22));
        row("repeat from a bound below the start", "set n to 0\nrepeat with i from 2 to 1\nset n to n + 1\nend repeat\nreturn n",
            D::integer(0));
        row("repeat times", "set n to 0\nrepeat 4 times\nset n to n + 1\nend repeat\nreturn n", D::integer(4));
        row("repeat while and exit", "set n to 0\nrepeat while n < 10\nset n to n + 1\nif n = 3 then exit repeat\nend repeat\nreturn n",
            D::integer(3));
        row("repeat until", "set n to 0\nrepeat until n ≥ 5\nset n to n + 2\nend repeat\nreturn n", D::integer(6));
        row("repeat forever with exit", "set n to 0\nrepeat\nset n to n + 1\nif n > 2 then exit repeat\nend repeat\nreturn n",
            D::integer(3));
        row("return from inside a loop", "repeat with k from 1 to 5\nif k = 2 then return k\nend repeat\nreturn 0",
            D::integer(2));
        // A loop variable is a reference: `=` compares the reference, `contents of` the value.
        row("loop variable is a reference",
            "set r to {}\nrepeat with x in {\"a\", \"b\"}\nset end of r to (x = \"a\")\nset end of r to ((contents of x) = \"a\")\n"
            "set end of r to ((x as text) = \"a\")\nend repeat\nreturn r",
            booleans({false, true, true, false, false, false}));
        row("else if chain", "set x to 2\nif x = 1 then\nreturn \"one\"\nelse if x = 2 then\nreturn \"two\"\nelse\nreturn \"many\"\nend if",
            D::text(QStringLiteral("two")));
        row("one-line if with else", "if 1 > 2 then return \"a\" else return \"b\"", D::text(QStringLiteral("b")));
        row("try with on error", "try\nerror \"boom\" number 42\non error m number n\nreturn {m, n}\nend try",
            D::list({D::text(QStringLiteral("boom")), D::integer(42)}));
        row("try swallows an error", "set x to 0\ntry\nset x to item 5 of {1}\nset x to 2\nend try\nreturn x",
            D::integer(0));
        row("comments", "-- a comment\nreturn 1 # another\n(* a (* nested *)\nblock *)", D::integer(1));
        row("line continuation", "return 1 + ¬\n    2", D::integer(3));
        row("the is filler and case is ignored", "SET Total TO 3\nreturn the total", D::integer(3));
        row("escapes in literals", "return \"tab\\there\\nnew\"", D::text(QStringLiteral("tab\there\nnew")));
    }

    void results()
    {
        QFETCH(QString, script);
        QFETCH(D, expected);
        const ScriptResult result = m_standIn.runScript(script);
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        QCOMPARE(*result, expected);
    }

    // The runner's quoting round-trips any text through a script literal.
    void quotedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Blue Monday");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" twice \"\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\path\\ and \\\\ and a trailing \\");
        QTest::newRow("backslash before a quote") << QStringLiteral("\\\"");
        QTest::newRow("escape look-alikes") << QStringLiteral("\\n is not a line break, nor \\t");
        QTest::newRow("line breaks") << QStringLiteral("line 1\nline 2\r\nline 3\rline 4\u2028end");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("emoji and accents") << QStringLiteral("🎵 café ñ 日本 👩‍👩‍👧");
        QTest::newRow("empty") << QString();
    }

    void quotedTextRoundTrips()
    {
        QFETCH(QString, text);
        const ScriptResult result = m_standIn.runScript(QStringLiteral("return ") + BridgeScripts::quoted(text));
        QVERIFY(result.has_value());
        QCOMPARE(result->stringValue().value_or(QStringLiteral("<none>")), text);
    }

    void compileErrors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed list") << QStringLiteral("return {1, 2") << QStringLiteral("Expected “}” but found end of script.");
        QTest::newRow("unclosed tell") << QStringLiteral("tell application \"Music\"\n    return 1")
                                       << QStringLiteral("Expected “end tell” but found end of script.");
        QTest::newRow("wrong end") << QStringLiteral("if true then\nreturn 1\nend tell")
                                   << QStringLiteral("Expected “end if” but found “tell”.");
        QTest::newRow("missing value to set") << QStringLiteral("set x to")
                                              << QStringLiteral("Expected expression but found end of script.");
        QTest::newRow("unterminated string") << QStringLiteral("return \"abc")
                                             << QStringLiteral("Expected “\"” but found end of script.");
        QTest::newRow("bad escape") << QStringLiteral("return \"a\\qb\"") << QStringLiteral("Expected “\"” but found unknown token.");
        QTest::newRow("unknown command") << QStringLiteral("frobnicate track 1")
                                         << QStringLiteral("Expected end of line but found identifier.");
        QTest::newRow("dangling operator") << QStringLiteral("return 1 +") << QStringLiteral("Expected expression but found end of script.");
        QTest::newRow("unknown character") << QStringLiteral("return 1 @ 2")
                                           << QStringLiteral("Expected expression but found unknown token.");
        QTest::newRow("repeat without end") << QStringLiteral("repeat 3 times\nbeep")
                                            << QStringLiteral("Expected “end repeat” but found end of script.");
        QTest::newRow("deep nesting") << QString(QStringLiteral("(")).repeated(5000) + QStringLiteral("1")
                                             + QString(QStringLiteral(")")).repeated(5000)
                                      << QStringLiteral("Expected a shallower expression but found “(”.");
    }

    void compileErrors()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        const ScriptResult result = m_standIn.runScript(script);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().number, -2741);
        QCOMPARE(result.error().message, message);
    }

    void runtimeErrors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("undefined variable") << QStringLiteral("set x to 1\nreturn foundIDs") << -2753
                                            << QStringLiteral("The variable foundIDs is not defined.");
        QTest::newRow("bad coercion") << QStringLiteral("return \"abc\" as integer") << -1700
                                      << QStringLiteral("Can’t make \"abc\" into type integer.");
        QTest::newRow("missing value in arithmetic") << QStringLiteral("return missing value + 1") << -1700
                                                     << QStringLiteral("Can’t make missing value into type number.");
        QTest::newRow("division by zero") << QStringLiteral("return 1 / 0") << -2701 << QStringLiteral("Can’t divide 1 by zero.");
        QTest::newRow("item out of range") << QStringLiteral("return item 4 of {1, 2}") << -1728
                                           << QStringLiteral("Can’t get item 4 of {1, 2}.");
        QTest::newRow("own error") << QStringLiteral("error \"custom\" number 123") << 123 << QStringLiteral("custom");
        QTest::newRow("condition not boolean") << QStringLiteral("if \"maybe\" then return 1") << -1700
                                               << QStringLiteral("Can’t make \"maybe\" into type boolean.");
        QTest::newRow("other application") << QStringLiteral("tell application \"Finder\" to return 1") << -600
                                           << QStringLiteral("Application isn’t running. (Finder)");
        QTest::newRow("player terms outside tell") << QStringLiteral("return sound volume") << -2753
                                                   << QStringLiteral("The variable sound volume is not defined.");
    }

    void runtimeErrors()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        QFETCH(QString, message);
        const ScriptResult result = m_standIn.runScript(script);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().number, number);
        QCOMPARE(result.error().message, message);
    }

    // A failed script leaves the interpreter as it was: the next one runs normally.
    void errorDoesNotLeak()
    {
        QVERIFY(!m_standIn.runScript(QStringLiteral("tell application \"Music\"\n    error \"x\"\nend tell")));
        const ScriptResult result = m_standIn.runScript(QStringLiteral("return x"));
        QVERIFY(!result);
        QCOMPARE(result.error().number, -2753);
    }
};

QTEST_GUILESS_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
