// The script language itself: values, operators, control flow, string literals and the
// errors of compiling and running, through the in-process stand-in.

#include "bridgescripts.h"
#include "clock.h"
#include "musicstandin.h"

#include <QElapsedTimer>
#include <QTest>

using D = AppleEventDescriptor;

class TestInterpreter : public QObject
{
    Q_OBJECT

    static D texts(std::initializer_list<const char *> items)
    {
        // The items are decoded as UTF-8, so an expectation may hold any character.
        QList<D> list;
        for (const char *item : items)
            list.append(D::text(QString::fromUtf8(item)));
        return D::list(list);
    }
    // Builds the expected reply for scripts that return a list of whole numbers, which lets one
    // row check several related expressions at once.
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
    // Each row is a whole script and the value it must return. Where a script returns a list, its
    // items are separate cases in the order they are written.
    void results_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<D>("expected");
        // The scripts contain characters such as ≥ and ¬, so they are decoded as UTF-8 and not as
        // Latin-1.
        const auto row = [](const char *name, const char *script, const D &expected) {
            QTest::newRow(name) << QString::fromUtf8(script) << expected;
        };
        // Multiplication binds tighter: 1 + 6 - 4 is 3. The result stays an integer because no
        // division is involved.
        row("integer arithmetic", "return 1 + 2 * 3 - 4", D::integer(3));
        // A slash gives a real, here 3.5; the whole quotient needs div, as in the next row.
        row("division gives a real", "return 7 / 2", D::real(3.5));
        // The remainder takes the sign of the dividend: -7 is -2 times 3 with -1 left over, so the
        // answer is -1 and not 2.
        row("div and mod", "return {7 div 2, -7 mod 3}", integers({3, -1}));
        row("power", "return 2 ^ 10", D::real(1024));
        // 70 * 9 is 630, and dividing by 10 makes it the real 63.0, although it comes out even.
        row("fade step arithmetic", "set userVolume to 70\nreturn userVolume * (10 - 1) / 10", D::real(63));
        row("unary minus", "set pos1 to -1\nreturn pos1", D::integer(-1));
        // With text on the left, the number 5 is turned into text and appended.
        row("text concatenation", "return \"a\" & \"b\" & 5", D::text(QStringLiteral("ab5")));
        row("list concatenation", "return {1, 2} & {3}", integers({1, 2, 3}));
        // Reads as ((3 > 2) and (not (1 = 2))) or false, which is true.
        row("precedence of and/or/not", "return 3 > 2 and not (1 = 2) or false", D::boolean(true));
        row("text equality ignores case", "return \"ABC\" is \"abc\"", D::boolean(true));
        // The left text is one precomposed character, the right one an e followed by a combining
        // accent. They are canonically equivalent and must be equal although their code units
        // differ.
        row("text equality is canonical", "return \"\u00e9\" = \"e\u0301\"", D::boolean(true));
        row("integer equals real", "return 1 = 1.0", D::boolean(true));
        // Comparing never coerces between number and text; the row above shows that integer and
        // real do compare by value.
        row("text never equals a number", "return 1 = \"1\"", D::boolean(false));
        row("is not", "return 1 is not 2", D::boolean(true));
        row("comparison words", "return {2 is greater than 1, 1 is less than or equal to 1, 3 ≥ 4, 2 ≠ 2}",
            booleans({true, true, false, false}));
        // The right side may be a single item or a list of items. Items that are texts are
        // compared without regard to case, so {"a"} does contain "A" and the third answer is
        // false.
        row("list contains", "return {{1, 2, 3} contains 2, {1, 2, 3} contains {2, 3}, {\"a\"} does not contain \"A\"}",
            booleans({true, true, false}));
        row("text contains", "return \"hello\" contains \"ELL\"", D::boolean(true));
        row("starts and ends with", "return {\"Tavorin Next 3\" starts with \"tavorin next\", \"abc\" ends with \"bc\"}",
            booleans({true, true}));
        row("is in", "return {2 is in {1, 2}, 3 is not in {1, 2}}", booleans({true, true}));
        row("as integer from text", "return \"12\" as integer", D::integer(12));
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up
        // would give 3 for the first.
        row("as integer rounds halves to even", "return {2.5 as integer, 3.5 as integer, 2.4 as integer}",
            integers({2, 4, 2}));
        // A whole real keeps its ".0", and 12345.0 is written with an exponent.
        row("as text of reals", "return {63.0 as text, 0.25 as text, 12345.0 as text}",
            texts({"63.0", "0.25", "1.2345E+4"}));
        // The items are joined with nothing between them: "1", "b" and "2.5" give "1b2.5".
        row("as text of a list", "return {1, \"b\", 2.5} as text", D::text(QStringLiteral("1b2.5")));
        row("as number", "return \"2.5\" as number", D::real(2.5));
        row("missing value", "return missing value", D::missingValue());
        // Without a return, the reply is the last result the script produced. The condition is
        // false, so that is the 1 from the set statement.
        row("no result", "set x to 1\nif x is 2 then return 3", D::integer(1));
        row("end of a list", "set x to {}\nset end of x to 1\nset end of x to 2\nset beginning of x to 0\nreturn x",
            integers({0, 1, 2}));
        // After set, a and b name the same list, so an item appended through b shows up in a. The
        // next row is the counterpart: copy gives b a list of its own and a keeps its single item.
        row("set shares a list", "set a to {1}\nset b to a\nset end of b to 2\nreturn a", integers({1, 2}));
        row("copy copies a list", "set a to {1}\ncopy a to b\nset end of b to 2\nreturn a", integers({1}));
        // Negative indexes count from the end, so item -1 is the last one.
        row("items from the end", "return {item -1 of {1, 2, 3}, last item of {4, 5}, first item of {6}}",
            integers({3, 5, 6}));
        row("set item", "set x to {1, 2}\nset item 2 of x to 9\nreturn x", integers({1, 9}));
        // count works with and without "of", on lists and on text, where it counts characters;
        // length gives the same number.
        row("count", "return {count of {1, 2, 3}, count {}, count \"abcd\", length of {1}}", integers({3, 0, 4, 1}));
        row("records", "set r to {name:\"x\", rating:2}\nreturn {name of r, rating of r}",
            D::list({D::text(QStringLiteral("x")), D::integer(2)}));
        row("repeat from to", "set s to 0\nrepeat with k from 1 to 10\nset s to s + k\nend repeat\nreturn s",
            D::integer(55));
        // Visits 10, 7, 4 and 1, which add up to 22; the end bound itself is included.
        row("repeat by a negative step", "set s to 0\nrepeat with k from 10 to 1 by -3\nset s to s + k\nend repeat\nreturn s",
            D::integer(22));
        // The step stays +1 when the end lies below the start, so the body never runs. Counting
        // down needs an explicit negative step.
        row("repeat from a bound below the start", "set n to 0\nrepeat with i from 2 to 1\nset n to n + 1\nend repeat\nreturn n",
            D::integer(0));
        row("repeat times", "set n to 0\nrepeat 4 times\nset n to n + 1\nend repeat\nreturn n", D::integer(4));
        row("repeat while and exit", "set n to 0\nrepeat while n < 10\nset n to n + 1\nif n = 3 then exit repeat\nend repeat\nreturn n",
            D::integer(3));
        // The condition is tested before each pass: n goes 0, 2, 4, 6 and the loop stops there,
        // past the bound of 5.
        row("repeat until", "set n to 0\nrepeat until n ≥ 5\nset n to n + 2\nend repeat\nreturn n", D::integer(6));
        row("repeat forever with exit", "set n to 0\nrepeat\nset n to n + 1\nif n > 2 then exit repeat\nend repeat\nreturn n",
            D::integer(3));
        // The return leaves the loop and the script together, so the final "return 0" is not
        // reached.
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
        // The handler binds the message to m and the number to n, and its own return becomes the
        // reply.
        row("try with on error", "try\nerror \"boom\" number 42\non error m number n\nreturn {m, n}\nend try",
            D::list({D::text(QStringLiteral("boom")), D::integer(42)}));
        // The failing line leaves the try block at once, so "set x to 2" is skipped and x keeps
        // its 0. Without an "on error" part the error simply disappears.
        row("try swallows an error", "set x to 0\ntry\nset x to item 5 of {1}\nset x to 2\nend try\nreturn x",
            D::integer(0));
        // Block comments nest: the inner "*)" closes only the inner comment, and the outer one
        // runs on to the next line.
        row("comments", "-- a comment\nreturn 1 # another\n(* a (* nested *)\nblock *)", D::integer(1));
        // The ¬ at the end of the line joins the next line to it, so the expression is 1 + 2.
        row("line continuation", "return 1 + ¬\n    2", D::integer(3));
        row("the is filler and case is ignored", "SET Total TO 3\nreturn the total", D::integer(3));
        // The doubled backslashes reach the script as \t and \n, which it must turn into a real
        // tab and line feed itself.
        row("escapes in literals", "return \"tab\\there\\nnew\"", D::text(QStringLiteral("tab\there\nnew")));
    }

    // Runs one row's script and compares the whole reply. error() is read only when the script
    // failed; on success the message is an empty text.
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
        // The rows hold the text as a user would have it, before quoting. The backslashes seen
        // here belong to C++, so the row "backslash before a quote" is just two characters.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Blue Monday");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" twice \"\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\path\\ and \\\\ and a trailing \\");
        // Both characters need an escape of their own. Were only the quote escaped, the text's
        // backslash would pair up with the added one and the quote would end the literal early.
        QTest::newRow("backslash before a quote") << QStringLiteral("\\\"");
        // The text holds a backslash followed by a letter, and must come back as those two
        // characters, not as a line break or a tab.
        QTest::newRow("escape look-alikes") << QStringLiteral("\\n is not a line break, nor \\t");
        // Line feed, carriage return, the pair of both and U+2028 must each survive unchanged;
        // turning them all into one kind of line break would fail.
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

    // The expected messages are compared letter for letter, including the curly quotes and what
    // the parser found in place of what it wanted.
    void compileErrors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed list") << QStringLiteral("return {1, 2") << QStringLiteral("Expected “}” but found end of script.");
        QTest::newRow("unclosed tell") << QStringLiteral("tell application \"Music\"\n    return 1")
                                       << QStringLiteral("Expected “end tell” but found end of script.");
        // The block that was opened decides which end is expected, so "end tell" inside an if is
        // reported by its second word.
        QTest::newRow("wrong end") << QStringLiteral("if true then\nreturn 1\nend tell")
                                   << QStringLiteral("Expected “end if” but found “tell”.");
        QTest::newRow("missing value to set") << QStringLiteral("set x to")
                                              << QStringLiteral("Expected expression but found end of script.");
        QTest::newRow("unterminated string") << QStringLiteral("return \"abc")
                                             << QStringLiteral("Expected “\"” but found end of script.");
        QTest::newRow("bad escape") << QStringLiteral("return \"a\\qb\"") << QStringLiteral("Expected “\"” but found unknown token.");
        // An unknown word gets no message of its own; the complaint is about the place where the
        // line should have ended.
        QTest::newRow("unknown command") << QStringLiteral("frobnicate track 1")
                                         << QStringLiteral("Expected end of line but found identifier.");
        QTest::newRow("dangling operator") << QStringLiteral("return 1 +") << QStringLiteral("Expected expression but found end of script.");
        QTest::newRow("unknown character") << QStringLiteral("return 1 @ 2")
                                           << QStringLiteral("Expected expression but found unknown token.");
        QTest::newRow("repeat without end") << QStringLiteral("repeat 3 times\nbeep")
                                            << QStringLiteral("Expected “end repeat” but found end of script.");
        // The player's commands need the player as their target.
        QTest::newRow("bare playpause") << QStringLiteral("playpause")
                                        << QStringLiteral("Expected “tell” but found the player command “playpause”.");
        QTest::newRow("bare play of a playlist") << QStringLiteral("play user playlist \"Road Trip\" of source 1")
                                                 << QStringLiteral("Expected “tell” but found the player command “play”.");
        // The target is gone once its block is closed, so a command after "end tell" is refused
        // just like one in a script without any tell.
        QTest::newRow("next track after the tell block ended")
            << QStringLiteral("tell application \"Music\"\n    set v to sound volume\nend tell\nnext track")
            << QStringLiteral("Expected “tell” but found the player command “next track”.");
        // The message repeats the command as the script spells it, here with a capital P.
        QTest::newRow("pause in a loop") << QStringLiteral("repeat 2 times\n    Pause\nend repeat")
                                         << QStringLiteral("Expected “tell” but found the player command “Pause”.");
        // 5000 open parentheses must be refused by a limit on depth, with an ordinary error,
        // before the nesting can use up the stack.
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
        // AppleScript's number for a syntax error is the same for every row; only the message
        // tells them apart.
        QCOMPARE(result.error().number, -2741);
        QCOMPARE(result.error().message, message);
    }

    // These scripts compile and fail only when they run, so the number varies with the kind of
    // failure and each row gives it beside the message.
    void runtimeErrors_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("undefined variable") << QStringLiteral("set x to 1\nreturn foundIDs") << -2753
                                            << QStringLiteral("The variable foundIDs is not defined.");
        // The message shows the value as it would be written in a script, so the text keeps its
        // quotes. The out-of-range row below shows its list in the same way.
        QTest::newRow("bad coercion") << QStringLiteral("return \"abc\" as integer") << -1700
                                      << QStringLiteral("Can’t make \"abc\" into type integer.");
        QTest::newRow("missing value in arithmetic") << QStringLiteral("return missing value + 1") << -1700
                                                     << QStringLiteral("Can’t make missing value into type number.");
        QTest::newRow("division by zero") << QStringLiteral("return 1 / 0") << -2701 << QStringLiteral("Can’t divide 1 by zero.");
        QTest::newRow("item out of range") << QStringLiteral("return item 4 of {1, 2}") << -1728
                                           << QStringLiteral("Can’t get item 4 of {1, 2}.");
        // A script that raises its own error has its number and text passed on unchanged.
        QTest::newRow("own error") << QStringLiteral("error \"custom\" number 123") << 123 << QStringLiteral("custom");
        QTest::newRow("condition not boolean") << QStringLiteral("if \"maybe\" then return 1") << -1700
                                               << QStringLiteral("Can’t make \"maybe\" into type boolean.");
        QTest::newRow("other application") << QStringLiteral("tell application \"Finder\" to return 1") << -600
                                           << QStringLiteral("Application isn’t running. (Finder)");
        // Outside a tell the two words "sound volume" are taken for a variable, which fails at run
        // time. The player's commands differ: without a target they are already refused when
        // compiling.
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

    // A script that never ends is stopped, even one that tries to catch the stop; its
    // delays do not count against it.
    void endlessScriptsAreStopped_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::newRow("empty loop") << QStringLiteral("repeat\nend repeat") << -1712;
        // The handler would catch an ordinary error and loop on forever, so the time-out has to
        // pass through try blocks.
        QTest::newRow("loop that catches errors")
            << QStringLiteral("set n to 0\nrepeat\ntry\nset n to n + 1\non error\nset n to 0\nend try\nend repeat") << -1712;
        QTest::newRow("busy loop inside a tell")
            << QStringLiteral("tell application \"Music\"\nrepeat while true\nset v to sound volume\nend repeat\nend tell") << -1712;
        // The three delays add up to three hours on a limit of 300 ms and still must succeed. The
        // number 0 marks a row that has to run to its end.
        QTest::newRow("long delays are not work") << QStringLiteral("repeat 3 times\ndelay 3600\nend repeat\nreturn 1") << 0;
        // Each pass copies 32 MB: a limit looked at only now and then is overrun many times.
        QTest::newRow("loop of slow passes")
            << QStringLiteral("set s to \"abcdefgh\"\nrepeat 21 times\nset s to s & s\nend repeat\n"
                              "repeat\nset t to s & \"x\"\nend repeat") << -1712;
    }
    void endlessScriptsAreStopped()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        m_standIn.setScriptTimeLimit(300);
        // A failing QVERIFY or QCOMPARE returns from the method at once. The guard restores the
        // limit on that path too; otherwise the tests after this one would run under 300 ms.
        auto restore = qScopeGuard([this] { m_standIn.setScriptTimeLimit(ScriptInterpreter::defaultTimeLimitMs); });
        QElapsedTimer timer;
        timer.start();
        const ScriptResult result = m_standIn.runScript(script);
        if (number == 0) {
            QVERIFY(result.has_value());
        } else {
            QVERIFY(!result.has_value());
            QCOMPARE(result.error().number, number);
            QCOMPARE(result.error().message, QStringLiteral("AppleEvent timed out."));
            // Stopped soon after the limit, not whenever the clock happens to be read.
            QVERIFY2(timer.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        }
        // Reaching the limit must not stick: the next script starts with its own time and answers
        // as usual.
        QCOMPARE(m_standIn.runScript(QStringLiteral("return 2")).value_or(D()), D::integer(2));
    }

    // A script that needs more memory than one script may hold fails with AppleScript's
    // out-of-memory error before it takes it, and the next script runs normally.
    void memoryIsCapped_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number"); // 0: runs to its end
        // Eight characters doubled 17 times are 8 * 131072 = 1048576, about a million characters.
        const QString megabyteText = QStringLiteral("set s to \"abcdefgh\"\nrepeat 17 times\nset s to s & s\nend repeat\n");
        // Here 22 doublings give about 33.5 million characters, 64 MB at two bytes each. The list
        // then holds that text 100 times, which is cheap as long as the entries share it and would
        // take 6.4 GB if each were written out.
        const QString manyTimes = QStringLiteral("set s to \"abcdefgh\"\nrepeat 22 times\nset s to s & s\nend repeat\n"
                                                 "set L to {}\nrepeat 100 times\nset end of L to s\nend repeat\n");
        QTest::newRow("text doubled in a loop")
            << QStringLiteral("set x to \"ab\"\nrepeat 40 times\nset x to x & x\nend repeat\nreturn count of x") << -108;
        QTest::newRow("list doubled in a loop")
            << QStringLiteral("set x to {1}\nrepeat 40 times\nset x to x & x\nend repeat\nreturn count of x") << -108;
        QTest::newRow("list grown item by item")
            << QStringLiteral("set x to {}\nrepeat 100000000 times\nset end of x to 1\nend repeat") << -108;
        // Appending "x" makes a new text in each pass, so nothing can be shared and 2000 texts of
        // about 2 MB each would add up to some 4 GB.
        QTest::newRow("many different long texts kept")
            << megabyteText + QStringLiteral("set L to {}\nrepeat 2000 times\nset end of L to (s & \"x\")\nend repeat") << -108;
        // This row and the two after it force the shared text to be written out 100 times: by a
        // coercion, by the reply, and by the error message that quotes the value which cannot
        // become an integer. The last one must therefore end with -108 and not with the usual
        // coercion error -1700.
        QTest::newRow("one long text many times, as text") << manyTimes + QStringLiteral("return L as text") << -108;
        QTest::newRow("one long text many times, as the reply") << manyTimes + QStringLiteral("return L") << -108;
        QTest::newRow("one long text many times, in a message") << manyTimes + QStringLiteral("return L as integer") << -108;
        // Each copy has a million items of its own, so a thousand copies would hold a billion. The
        // cap has to count list items as well as text.
        QTest::newRow("copies of a long list")
            << QStringLiteral("set x to {}\nrepeat 1000000 times\nset end of x to 1\nend repeat\n"
                              "set L to {}\nrepeat 1000 times\ncopy x to end of L\nend repeat") << -108;
        // Counting needs only the 100 entries, not their contents, so the script that fails in the
        // three ways above succeeds here.
        QTest::newRow("the same long text many times is no copy") << manyTimes + QStringLiteral("return count of L") << 0;
        // Unlike the time-out, running out of memory can be caught. A failed doubling leaves x as
        // it was, the remaining passes fail in the same way, and the script still reaches its
        // return.
        QTest::newRow("caught, the script goes on")
            << QStringLiteral("set x to \"ab\"\nrepeat 40 times\ntry\nset x to x & x\nend try\nend repeat\nreturn 1") << 0;
    }

    void memoryIsCapped()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        // The cap is what is checked: a busy machine may take longer than a script's usual
        // time to fill it.
        m_standIn.setScriptTimeLimit(10 * 60'000);
        // Puts back the default even when a check below fails and leaves the method early; ten
        // minutes would otherwise stay in force for the later tests.
        auto restore = qScopeGuard([this] { m_standIn.setScriptTimeLimit(ScriptInterpreter::defaultTimeLimitMs); });
        const ScriptResult result = m_standIn.runScript(script);
        if (number == 0) {
            QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        } else {
            QVERIFY(!result.has_value());
            QCOMPARE(result.error().number, number);
            QCOMPARE(result.error().message, QStringLiteral("Out of memory."));
        }
        // What the failed script held must not count against the next one.
        QCOMPARE(m_standIn.runScript(QStringLiteral("return 2")).value_or(D()), D::integer(2));
    }

    // A failed script leaves the interpreter as it was: the next one runs normally.
    void errorDoesNotLeak()
    {
        // The error is raised inside a tell block, so the interpreter is left in the middle of a
        // nested target.
        QVERIFY(!m_standIn.runScript(QStringLiteral("tell application \"Music\"\n    error \"x\"\nend tell")));
        const ScriptResult result = m_standIn.runScript(QStringLiteral("return x"));
        QVERIFY(!result);
        QCOMPARE(result.error().number, -2753);
    }

    // Hostile or broken input never brings the stand-in down: each of these either runs
    // or fails with an error, and the next script runs normally.
    void hostileInput_data()
    {
        // The rows carry no expected result, only a script. Most repeat a piece 100000 times, deep
        // enough that a parser or evaluator recursing once per level without a limit would exhaust
        // the stack.
        QTest::addColumn<QString>("script");
        const auto repeated = [](const char *piece, int times) { return QString::fromUtf8(piece).repeated(times); };
        // A chain has no brackets, yet it can grow into a tree as deep as it is long, so it needs
        // the same care as visible nesting.
        QTest::newRow("long chain of additions") << QStringLiteral("return 1") + repeated(" + 1", 100000);
        QTest::newRow("long chain of concatenations") << QStringLiteral("return \"a\"") + repeated(" & \"a\"", 100000);
        QTest::newRow("long chain of and") << QStringLiteral("return true") + repeated(" and true", 100000);
        QTest::newRow("many nots") << repeated("not ", 100000) + QStringLiteral("true");
        QTest::newRow("many minus signs") << QStringLiteral("return ") + repeated("- ", 100000) + QStringLiteral("1");
        QTest::newRow("deep lists") << QStringLiteral("return ") + repeated("{", 100000) + repeated("}", 100000);
        QTest::newRow("deep blocks") << repeated("if true then\n", 100000) + repeated("end if\n", 100000);
        QTest::newRow("deep tells") << repeated("tell application \"Music\"\n", 100000) + repeated("end tell\n", 100000);
        QTest::newRow("deep one-line tells") << repeated("tell application \"Music\" to ", 100000) + QStringLiteral("return 1");
        QTest::newRow("deep of chain") << QStringLiteral("tell application \"Music\" to return name") + repeated(" of item 1", 100000)
            + QStringLiteral(" of {}");
        // The reply cannot be written out in full, since the list contains itself; turning it into
        // a descriptor has to stop somewhere.
        QTest::newRow("list holding itself") << QStringLiteral("set x to {1}\nset end of x to x\nreturn x");
        // Here the cycle runs through two lists, and "x = y" adds a comparison that would follow
        // it round for ever.
        QTest::newRow("lists holding each other")
            << QStringLiteral("set x to {1}\nset y to {x}\nset item 1 of x to y\nset beginning of y to x\nreturn {x, y, x = y}");
        QTest::newRow("loop variable stored in its own list")
            << QStringLiteral("set x to {1, 2}\nrepeat with v in x\nset end of x to v\nif (count of x) > 5 then exit repeat\nend repeat\nreturn x");
        // The source is short and flat, so no limit in the parser applies: the depth arises only
        // while the script runs. The rows below take such a value through coercions, comparison, a
        // condition and its mere release.
        QTest::newRow("lists nested by a loop")
            << QStringLiteral("set x to {}\nrepeat 100000 times\nset x to {x}\nend repeat\nreturn x");
        QTest::newRow("lists nested by a loop, then coerced")
            << QStringLiteral("set x to 1\nrepeat 100000 times\nset x to {x}\nend repeat\n"
                              "return {x as integer, x as number, x as text, x = x, x contains 1}");
        QTest::newRow("lists nested by a loop, in a condition")
            << QStringLiteral("set x to true\nrepeat 100000 times\nset x to {x}\nend repeat\nif x then return 1");
        QTest::newRow("lists nested by a loop, never returned")
            << QStringLiteral("set x to {}\nrepeat 100000 times\nset x to {x}\nend repeat\nreturn 1");
        // 1e308 * 10 is beyond the range of a double and becomes infinity.
        QTest::newRow("huge number") << QStringLiteral("return 9999999999999999999999999999 + 1e308 * 10");
        QTest::newRow("huge integer coercion") << QStringLiteral("return 1.0E+300 as integer");
        // The bounds lie close to the largest 64-bit integer, about 9.22E+18, where neighbouring
        // doubles are 1024 apart and adding 1 to one changes nothing.
        QTest::newRow("huge repeat bounds") << QStringLiteral("repeat with k from 9.0E+18 to 9.1E+18\nexit repeat\nend repeat");
        // The index is the largest signed 64-bit integer, so adding anything to it while checking
        // the range would overflow.
        QTest::newRow("huge item index") << QStringLiteral("return item 9223372036854775807 of {1}");
        QTest::newRow("negative delay") << QStringLiteral("delay -5");
        QTest::newRow("huge delay") << QStringLiteral("tell application \"Music\" to delay 1.0E+300");
        // QStringLiteral takes its length from the literal, so the NULs do not cut the script
        // short and reach the interpreter with the rest.
        QTest::newRow("NUL and control characters") << QStringLiteral("return \"a\u0000b\"\u0001\u0000");
        // One half of a surrogate pair sits inside the literal and the other half outside it, so
        // neither forms a valid character.
        QTest::newRow("lone surrogates") << QStringLiteral("return \"") + QChar(0xD800) + QStringLiteral("\"") + QChar(0xDC00);
        QTest::newRow("huge volume and position")
            << QStringLiteral("tell application \"Music\"\nset sound volume to 1.0E+300\nset player position to -1.0E+300\nend tell");
        QTest::newRow("huge track id") << QStringLiteral("tell application \"Music\" to return name of track id 1.0E+300 of library playlist 1 of source 1");
    }
    void hostileInput()
    {
        QFETCH(QString, script);
        const ScriptResult result = m_standIn.runScript(script);
        if (!result)
            QVERIFY(!result.error().message.isEmpty());
        const ScriptResult next = m_standIn.runScript(QStringLiteral("return 1 + 1"));
        QVERIFY(next.has_value());
        QCOMPARE(*next, D::integer(2));
    }
};

// Runs the tests with a core application only, so they need no display.
QTEST_GUILESS_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
