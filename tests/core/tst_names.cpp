/*
 * Checks how a tag name is reduced to its compact form, which names are refused and with which
 * error, and how names are matched and ordered by key. Compacting is the base of the rest: a valid
 * name comes back compacted, and a key made from a name also lowercases and composes it, so
 * different spellings meet in one key. Qt Test runs each _data slot first and then the slot of the
 * same name once per row, so the columns must match what that slot fetches.
 */
#include "namekey.h"
#include "tagname.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstNames : public QObject
{
    Q_OBJECT

private slots:
    // Whitespace and the ASCII hyphen go wherever they stand, and letter case stays. A character
    // is judged whole, together with the combining marks it carries, not one code unit at a time.
    void compact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("compact");
        QTest::newRow("hyphen") << u"Synth-Pop"_s << u"SynthPop"_s;
        QTest::newRow("spaces around a hyphen") << u" Synth - pop "_s << u"Synthpop"_s;
        QTest::newRow("two spaces") << u"  "_s << QString();
        QTest::newRow("only hyphens and a space") << u"- -"_s << QString();
        QTest::newRow("tab, no-break and ideographic space")
            << u"Neo\tSoul\u00A0Jazz\u3000Funk"_s << u"NeoSoulJazzFunk"_s;
        QTest::newRow("line breaks") << u"Dream\r\nPop\u2028Wave"_s << u"DreamPopWave"_s;
        // U+2013 and U+2010 look like the ASCII hyphen but stay, so names spelled with them remain
        // different names.
        QTest::newRow("en dash and Unicode hyphen kept")
            << u"Hip\u2013Hop Nu\u2010Jazz"_s << u"Hip\u2013HopNu\u2010Jazz"_s;
        QTest::newRow("combining mark stays with its letter")
            << u"Cafe\u0301 Pop"_s << u"Cafe\u0301Pop"_s;
        QTest::newRow("hyphen carrying a combining mark is kept")
            << u"a-\u0301b"_s << u"a-\u0301b"_s;
        QTest::newRow("emoji") << u"Party \U0001F389 Hits"_s << u"Party\U0001F389Hits"_s;
        // An Arabic number sign joins onto whatever follows it, even a space; what follows
        // is judged as if it stood alone.
        QTest::newRow("space after an Arabic number sign")
            << u"x\u0600 y \u0601\u0602 5"_s << u"x\u0600y\u0601\u06025"_s;
        QTest::newRow("space after an Arabic number sign at the end") << u"Tag\u0603 "_s << u"Tag\u0603"_s;
        QTest::newRow("hyphen after an Arabic number sign") << u"a\u0605-b"_s << u"a\u0605b"_s;
        QTest::newRow("an Arabic number sign before a digit") << u"\u06005"_s << u"\u06005"_s;
    }

    void compact()
    {
        QFETCH(QString, name);
        QFETCH(QString, compact);
        QCOMPARE(TagName::compact(name), compact);
    }

    void validate_data()
    {
        using Error = TagName::ValidationError;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid"); // compact form when valid
        QTest::addColumn<std::optional<Error>>("error");
        // An empty optional marks a row whose name must pass. The refused rows leave the "valid"
        // column null, as validate() does not read it for them.
        const std::optional<Error> none;

        QTest::newRow("trimmed and compacted") << u" Synth-Pop "_s << u"SynthPop"_s << none;
        QTest::newRow("whitespace inside is removed, not refused") << u"Rock \n Pop"_s << u"RockPop"_s << none;
        // Emptiness is judged after compacting: neither this name nor "- -" has anything left.
        QTest::newRow("two spaces") << u"  "_s << QString() << std::optional(Error::empty());
        QTest::newRow("spaces and hyphens") << u"- -"_s << QString() << std::optional(Error::empty());
        QTest::newRow("tilde") << u"Rock ~ Pop"_s << QString() << std::optional(Error::forbiddenCharacter(u"~"_s));
        // Both brackets are forbidden, but the error names the one met first, reading from the
        // start.
        QTest::newRow("first bracket reported") << u"[Pop]"_s << QString() << std::optional(Error::forbiddenCharacter(u"["_s));
        QTest::newRow("separator") << u"Rock;Pop"_s << QString() << std::optional(Error::forbiddenCharacter(u";"_s));
        QTest::newRow("plus") << u"C++Core"_s << QString() << std::optional(Error::forbiddenCharacter(u"+"_s));
        // The error carries the bracket and its mark together, so the reported text is the whole
        // character as the user sees it.
        QTest::newRow("bracket with a combining mark is one character")
            << u"Pop]\u0301"_s << QString() << std::optional(Error::forbiddenCharacter(u"]\u0301"_s));
        QTest::newRow("non-ASCII name") << u"Música Popular"_s << u"MúsicaPopular"_s << none;
        // Each of these would join onto the mark written before the name.
        QTest::newRow("combining mark first") << u"\u0301Pop"_s << QString() << std::optional(Error::joinsTheMark(u"\u0301"_s));
        QTest::newRow("zero-width joiner first") << u"\u200DPop"_s << QString() << std::optional(Error::joinsTheMark(u"\u200D"_s));
        QTest::newRow("variation selector first") << u"\uFE0FPop"_s << QString() << std::optional(Error::joinsTheMark(u"\uFE0F"_s));
        // The same mark that is refused at the start is fine here, since it joins the letter
        // before it.
        QTest::newRow("combining mark after a letter") << u"e\u0301Pop"_s << u"e\u0301Pop"_s << none;
        // Half of a surrogate pair is no character at all.
        const QString high(QChar(0xD800));
        const QString low(QChar(0xDC00));
        QTest::newRow("unpaired high surrogate") << u"Pop"_s + high << QString() << std::optional(Error::unpairedSurrogate(high));
        QTest::newRow("unpaired low surrogate") << low + u"Pop"_s << QString() << std::optional(Error::unpairedSurrogate(low));
        // Low before high does not form a pair, so both halves are unpaired and the first one, the
        // low, is reported.
        QTest::newRow("reversed pair") << u"a"_s + low + high + u"b"_s << QString() << std::optional(Error::unpairedSurrogate(low));
        QTest::newRow("paired surrogates") << u"Rock \U0001F3B8"_s << u"Rock\U0001F3B8"_s << none;
        // The player's script channel ends a text at U+0000: such a name could never be written.
        const QString nul(QChar(0));
        QTest::newRow("null character inside") << u"Dream"_s + nul + u"Pop"_s << QString() << std::optional(Error::nullCharacter());
        QTest::newRow("null character alone") << nul << QString() << std::optional(Error::nullCharacter());
        QTest::newRow("null character after a letter with an accent")
            << u"Cafe\u0301"_s + nul << QString() << std::optional(Error::nullCharacter());
        QTest::newRow("other control characters are written as they are")
            << u"Dream\u0001Pop\u007F"_s << u"Dream\u0001Pop\u007F"_s << none;
    }

    void validate()
    {
        using Error = TagName::ValidationError;
        QFETCH(QString, name);
        QFETCH(QString, valid);
        QFETCH(std::optional<Error>, error);

        const auto result = TagName::validate(name);
        // isValid must give the same verdict as validate for each row, refused ones included.
        QCOMPARE(TagName::isValid(name), result.has_value());
        if (error) {
            // QVERIFY leaves the slot when it fails, so error() is not read from a successful
            // result, nor the value below from a failed one.
            QVERIFY(!result);
            QCOMPARE(result.error(), *error);
        } else {
            QVERIFY(result);
            QCOMPARE(*result, valid);
        }
    }

    void key_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rawValue");
        QTest::newRow("compact then lowercase") << u" Synth-Pop "_s << u"synthpop"_s;
        QTest::newRow("Hip-Hop") << u"Hip-Hop"_s << u"hiphop"_s;
        QTest::newRow("hip hop") << u"hip hop"_s << u"hiphop"_s;
        QTest::newRow("HipHop") << u"HipHop"_s << u"hiphop"_s;
        QTest::newRow("en dash is another name") << u"Hip\u2013Hop"_s << u"hip\u2013hop"_s;
        // U+0130 lowercases to two code points, i and U+0307, so the key is longer than the letter
        // it came from. A one-to-one mapping would lose the dot.
        QTest::newRow("full lowercase of dotted capital I")
            << u"\u0130stanbul Pop"_s << u"i\u0307stanbulpop"_s;
        QTest::newRow("no-break space") << u"New\u00A0Wave"_s << u"newwave"_s;
        QTest::newRow("tab") << u"New\tWave"_s << u"newwave"_s;
        // The letter e followed by U+0301 becomes the single U+00E9, so a name keys the same
        // whichever way its accent was typed.
        QTest::newRow("decomposed accent keys as composed")
            << u"Cafe\u0301 Jazz"_s << u"caf\u00E9jazz"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void key()
    {
        QFETCH(QString, name);
        QFETCH(QString, rawValue);
        const NameKey key(name);
        QCOMPARE(key.rawValue(), rawValue);
        QCOMPARE(key.description(), rawValue);
        // The raw value alone must rebuild an equal key, and equal keys must hash alike, or a
        // QHash keyed by names would miss entries.
        QCOMPARE(key, NameKey::fromRawValue(rawValue));
        QCOMPARE(qHash(key), qHash(NameKey::fromRawValue(rawValue)));
    }

    void keyIsStoredAsRead()
    {
        // Reading a stored key does not normalise it: "Rock" stays "Rock" and so differs from
        // NameKey("Rock"), whose raw value is "rock". A key written by toJson is already
        // normalised and comes back equal.
        const auto decoded = NameKey::fromJson(QJsonValue(u"Rock"_s));
        QVERIFY(decoded);
        QCOMPARE(decoded->rawValue(), u"Rock"_s);
        QVERIFY(*decoded != NameKey(u"Rock"_s));
        QCOMPARE(NameKey::fromJson(NameKey(u"Synth Pop"_s).toJson()), NameKey(u"synthpop"_s));
        QCOMPARE(NameKey::fromJsonKey(u"Rock"_s).rawValue(), u"Rock"_s);
        // A JSON value that is not a string gives no key at all, not an empty one.
        QCOMPARE(NameKey::fromJson(QJsonValue(5)), std::nullopt);
    }

    // For the last row, U+1F600 is stored as D83D DE00. D83D is below FF21, so comparing code
    // units would turn the pair round, while comparing code points keeps 1F600 higher.
    void keyOrder_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("letters") << u"pop"_s << u"rock"_s;
        QTest::newRow("prefix first") << u"pop"_s << u"popular"_s;
        // UTF-16 order would put the emoji (a surrogate pair) before U+FF21.
        QTest::newRow("code points, not code units") << u"\uFF21"_s << u"\U0001F600"_s;
    }

    void keyOrder()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const NameKey a = NameKey::fromRawValue(lower);
        const NameKey b = NameKey::fromRawValue(higher);
        QVERIFY(a < b);
        QVERIFY(b > a);
        // A key is not below itself; sorting and ordered containers rely on that strictness.
        QVERIFY(a <= a && !(a < a));
    }
};

QTEST_GUILESS_MAIN(TstNames)
#include "tst_names.moc"
