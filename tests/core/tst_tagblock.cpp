/*
 * Checks how a block such as "[tags: +Pop; ~Rock;]" is read from and written into a free-text
 * comment that also holds the user's own words and perhaps a release marker. Text goes through
 * TagBlock::write, which validates names, then replaces, appends or removes the block, and back
 * through TagBlock::parse, which splits the comment into entries, ignored pieces and the text on
 * either side. Fixed tables pin down the format and its refusals; round trips, some with random
 * names, check that writer, reader and TagName::validate agree on each name.
 */
#include "namekey.h"
#include "releasemarker.h"
#include "tagblock.h"
#include "tagname.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Entries written as in a block: "+Pop", "~Rock".
QList<TagEntry> entries(const QStringList &written)
{
    QList<TagEntry> result;
    // An entry must hold at least its mark, since sliced(1) needs one character to cut off. Any
    // first character other than a plus sign becomes isNot, so a mistyped mark in a table is not
    // noticed here.
    for (const QString &entry : written)
        result.append(TagEntry(entry.sliced(1), entry.startsWith(u'+') ? TagMark::has : TagMark::isNot));
    return result;
}

// The inverse of entries(): turning parsed entries back into strings lets a test compare mark,
// name and order in one step, and a failure shows readable text.
QStringList written(const QList<TagEntry> &entries)
{
    QStringList result;
    for (const TagEntry &entry : entries)
        result.append(symbol(entry.mark) + entry.name);
    return result;
}

// Fills a text to an exact UTF-16 length with characters outside the Basic Multilingual
// Plane (two units each) and a combining accent.
QString filler(qsizetype units)
{
    QString text;
    // For 241 units this appends 120 emoji, 240 units, and the accent below fills the last one. An
    // even length gets no accent.
    while (units - text.size() >= 2)
        text += u"\U0001F3B8"_s;
    if (text.size() < units)
        text += u"\u0301"_s;
    return text;
}

// Random names for the round trip: mostly characters that stress the rules (spaces of
// every kind, line breaks, controls, combining marks, joiners, prepended signs, Hangul
// jamo, emoji pieces, the block's own characters, halves of surrogate pairs), the rest
// drawn from all of Unicode.
QString randomName(QRandomGenerator &random)
{
    static const char32_t tricky[] = {
        U' ', U'\t', U'\n', U'\r', 0x0B, 0x0C, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
        0x3000, U'a', U'k', U'Z', U'0', U'$', U'-', U'+', U'~', U';', U'[', U']', U'_', U'.', 0x00, 0x01, 0x14,
        0x1B, 0x7F, 0x9F, 0xAD, 0x0300, 0x0301, 0x0308, 0x0315, 0x033B, 0x0364, 0x0483, 0x0591, 0x064B, 0x0903,
        0x093C, 0x094D, 0x0E31, 0x0E33, 0x1AB0, 0x20D0, 0x20E3, 0x302A, 0x3099, 0xFE20, 0x0600, 0x0605, 0x06DD,
        0x070F, 0x0890, 0x08E2, 0x110BD, 0x200B, 0x200C, 0x200D, 0x200E, 0x202A, 0x202E, 0x2060, 0x2064, 0x2069,
        0xFEFF, 0xFE0E, 0xFE0F, 0xE0100, 0xE0061, 0x1100, 0x1161, 0x11A8, 0xAC00, 0xCAD5, 0xD7B0, 0x1F1E6,
        0x1F600, 0x1F3FB, 0x1F469, 0x2764, 0x34D8, 0x4E00, 0x0627, 0x0915, 0x00E9, 0xFFFD, 0xFFFF, 0xE000,
        0x10FFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
    QString name;
    // bounded(8) gives 0 to 7, so a name has one to eight code points and is never empty before
    // compaction.
    const int length = 1 + random.bounded(8);
    for (int i = 0; i < length; ++i) {
        // Of the ten values, 0 to 6 pick from the table, 7 and 8 pick any code point below
        // 0x30000, and 9 picks from the full range up to 0x10FFFF.
        const int kind = random.bounded(10);
        const char32_t c = kind < 7 ? tricky[random.bounded(int(std::size(tricky)))]
            : kind < 9          ? char32_t(random.bounded(0x30000))
                                : char32_t(random.bounded(0x110000));
        // Code points from 0x10000 up take two units, for example 0x1F600 becomes D83D DE00. Lower
        // ones, halves of surrogate pairs included, go in as a single unit, which is how a name
        // comes to hold an unpaired half.
        if (QChar::requiresSurrogates(c) && !(c >= 0xD800 && c <= 0xDFFF)) {
            name.append(QChar(QChar::highSurrogate(c)));
            name.append(QChar(QChar::lowSurrogate(c)));
        } else {
            name.append(QChar(char16_t(c)));
        }
    }
    return name;
}

// A name given to the writer, read back from what it wrote: empty when it reads back
// as validated, else what went wrong.
QString roundTripFault(const QString &name, TagMark mark, const QString &into)
{
    TagEntry entry;
    entry.name = name; // as given, not compacted: the writer must not rely on it
    entry.mark = mark;
    const auto written = TagBlock::write({entry}, into);
    // Validation is asked separately from the writer so that the two can be compared: a name both
    // refuse is no fault, a name only one refuses is.
    const auto valid = TagName::validate(name);
    if (!written)
        return valid ? u"refused a valid name"_s : QString();
    if (!valid)
        return u"wrote a name validation refuses"_s;
    // A name that breaks the format could split into several pieces or end up among the ignored
    // ones, so exactly one entry and nothing ignored is required before the name itself is
    // compared.
    const ParsedComment parsed = TagBlock::parse(*written);
    if (!parsed.ignoredTokens.isEmpty() || parsed.entries.size() != 1)
        return u"read back as something other than one entry: "_s + *written;
    if (parsed.entries.first().name != *valid || parsed.entries.first().mark != mark)
        return u"read back as another name: "_s + *written;
    // The key is compared with that of the name as given, not of the compacted one: taking
    // characters out must not change which tag a name stands for.
    if (parsed.entries.first().key() != NameKey(name))
        return u"read back with another key"_s;
    return {};
}

} // namespace

class TstTagBlock : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("hasBlock");
        QTest::addColumn<bool>("isMalformed");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("empty") << QString() << QStringList() << false << false << QStringList()
                               << QString() << QString();
        QTest::newRow("user text only")
            << u"Bought on vinyl in 1998\nside B"_s << QStringList() << false << false
            << QStringList() << u"Bought on vinyl in 1998\nside B"_s << QString();
        // The opening is matched without regard to case, and the closing bracket ends the last
        // entry even without a semicolon. Names keep the case they were written in.
        QTest::newRow("opening in capitals, no spaces, no final separator")
            << u"[TAGS:+pop;~Rock]"_s << QStringList{u"+pop"_s, u"~Rock"_s} << true << false
            << QStringList() << QString() << QString();
        // The three pieces with the same key collapse into the last, ~pop, with its mark and
        // spelling. Ignored pieces are listed in the order they stand in the block; a plus sign
        // inside a name makes the piece invalid.
        QTest::newRow("broken pieces ignored, later mark wins")
            << u"[tags: +Pop; Rock; +; ~Bad+Name; +Pop ; ~pop;]"_s << QStringList{u"~pop"_s}
            << true << false << QStringList{u"Rock"_s, u"+"_s, u"~Bad+Name"_s} << QString()
            << QString();
        QTest::newRow("name compacted") << u"[tags: + Synth-Pop ;]"_s
                                        << QStringList{u"+SynthPop"_s} << true << false
                                        << QStringList() << QString() << QString();
        QTest::newRow("user text before and after, line breaks")
            << u"Live at Caf\u00E9 Ni\u00F1o\n[tags: +Pop;\n ~Rock;]\n\u2014 mum's favourite"_s
            << QStringList{u"+Pop"_s, u"~Rock"_s} << true << false << QStringList()
            << u"Live at Caf\u00E9 Ni\u00F1o\n"_s << u"\n\u2014 mum's favourite"_s;
        // Without a closing bracket there is no block to read: the entry is not taken, and the
        // whole comment is handed back as the text before.
        QTest::newRow("missing bracket") << u"Text [tags: +Pop"_s << QStringList() << false
                                         << true << QStringList() << u"Text [tags: +Pop"_s
                                         << QString();
        // The block ends at the first closing bracket, here the one of the release marker, so the
        // marker's start is swallowed as an ignored piece. Reading accepts this, but write refuses
        // such a comment; see writeRefused_data.
        QTest::newRow("block runs on to a later release marker")
            << u"[tags: +Pop; [rel: 1983]"_s << QStringList{u"+Pop"_s} << true << false
            << QStringList{u"[rel: 1983"_s} << QString() << QString();
        QTest::newRow("second block is text")
            << u"[tags: +Pop;] [tags: ~Rock;]"_s << QStringList{u"+Pop"_s} << true << false
            << QStringList() << QString() << u" [tags: ~Rock;]"_s;
        // A plus sign followed by a combining accent is one character to the reader, not a mark
        // with a name after it. The emoji, two units long, is an ordinary name.
        QTest::newRow("mark carrying a combining mark is no mark")
            << u"[tags: +\u0301Pop; ~\U0001F3B8;]"_s << QStringList{u"~\U0001F3B8"_s} << true
            << false << QStringList{u"+\u0301Pop"_s} << QString() << QString();
        // A block without entries still counts as a block, and the spaces around it stay with the
        // text on each side.
        QTest::newRow("empty block") << u"x [tags:] y"_s << QStringList() << true << false
                                     << QStringList() << u"x "_s << u" y"_s;
    }

    void parse()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, entries);
        QFETCH(bool, hasBlock);
        QFETCH(bool, isMalformed);
        QFETCH(QStringList, ignored);
        QFETCH(QString, before);
        QFETCH(QString, after);

        const ParsedComment parsed = TagBlock::parse(comment);
        QCOMPARE(written(parsed.entries), entries);
        QCOMPARE(parsed.hasBlock, hasBlock);
        QCOMPARE(parsed.isMalformed, isMalformed);
        QCOMPARE(parsed.ignoredTokens, ignored);
        QCOMPARE(parsed.textBefore, before);
        QCOMPARE(parsed.textAfter, after);
        // The text on both sides must be an untouched part of the comment, and the block must
        // begin where the first part ends: for "x [tags:] y" the text before has two characters,
        // and slicing them off leaves "[tags:] y".
        if (hasBlock) {
            QVERIFY(comment.startsWith(before) && comment.endsWith(after));
            QVERIFY(comment.sliced(before.size()).startsWith(u"[tags:"_s, Qt::CaseInsensitive));
        }
    }

    void markSearchesFromTheEnd()
    {
        ParsedComment parsed;
        // The list is put together by hand because parse already keeps one entry per key. With
        // +Pop first and ~pop last, a search from the front would give the wrong mark.
        parsed.entries = entries({u"+Pop"_s, u"+Rock"_s, u"~pop"_s});
        QCOMPARE(parsed.mark(NameKey(u"POP"_s)), TagMark::isNot);
        QCOMPARE(parsed.mark(NameKey(u"rock"_s)), TagMark::has);
        QCOMPARE(parsed.mark(NameKey(u"jazz"_s)), std::nullopt);
    }

    void render()
    {
        // No entries render as no block at all, not as an empty "[tags: ]".
        QCOMPARE(TagBlock::render({}), std::nullopt);
        QCOMPARE(TagBlock::render(entries({u"+Pop"_s, u"~Synthpop"_s})),
                 u"[tags: +Pop; ~Synthpop;]"_s);
    }

    void write_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("result");

        QTest::newRow("into empty") << QString() << QStringList{u"+Pop"_s} << u"[tags: +Pop;]"_s;
        QTest::newRow("appended after one space")
            << u"Nice song"_s << QStringList{u"+Pop"_s} << u"Nice song [tags: +Pop;]"_s;
        // Whitespace at the end of the user's text is replaced by the single separating space, but
        // a final line break, as in the next rows, is kept and gets no space after it.
        QTest::newRow("trailing spaces and tab become one space")
            << u"Nice song  \t "_s << QStringList{u"+Pop"_s} << u"Nice song [tags: +Pop;]"_s;
        QTest::newRow("directly after a final line break")
            << u"Nice song\n"_s << QStringList{u"+Pop"_s} << u"Nice song\n[tags: +Pop;]"_s;
        QTest::newRow("directly after CR LF") << u"Nice song\r\n"_s << QStringList{u"+Pop"_s}
                                              << u"Nice song\r\n[tags: +Pop;]"_s;
        QTest::newRow("directly after a line separator")
            << u"Nice song\u2028"_s << QStringList{u"+Pop"_s} << u"Nice song\u2028[tags: +Pop;]"_s;
        QTest::newRow("after a release marker")
            << u"Great song [rel: 1983]"_s << QStringList{u"+Pop"_s}
            << u"Great song [rel: 1983] [tags: +Pop;]"_s;
        QTest::newRow("replaced in place")
            << u"Intro [tags: +Pop;] outro"_s << QStringList{u"+Rock"_s}
            << u"Intro [tags: +Rock;] outro"_s;
        // The space and marker after the old block are left as they are; only the block between
        // them changes. The new entries keep the order given, with their names compacted.
        QTest::newRow("replaced before a release marker")
            << u"Nice [tags: +Pop;] [rel: 1983]"_s << QStringList{u"~Pop"_s, u"+Synth Pop"_s}
            << u"Nice [tags: ~Pop; +SynthPop;] [rel: 1983]"_s;
        // Removing the block leaves "Intro " and " outro", whose two spaces are joined into one.
        QTest::newRow("taken out, seam joined") << u"Intro [tags: +Pop;] outro"_s
                                                << QStringList() << u"Intro outro"_s;
        QTest::newRow("taken out, only block") << u"[tags: +Pop;]"_s << QStringList()
                                               << QString();
        QTest::newRow("taken out after a line break")
            << u"Bought in Tokyo \U0001F38C\nLive take\n[tags: +Pop;]"_s << QStringList()
            << u"Bought in Tokyo \U0001F38C\nLive take\n"_s;
        // Trailing spaces are tidied only when a block is added; with nothing to write or remove
        // the comment comes back unchanged.
        QTest::newRow("no block, no entries: unchanged") << u"Nice song   "_s << QStringList()
                                                         << u"Nice song   "_s;
        // The surviving entry stands where the later one was, so ~pop follows +Rock and does not
        // move up to the place of the dropped +Pop.
        QTest::newRow("collapsed by key, later wins")
            << QString() << QStringList{u"+Pop"_s, u"+Rock"_s, u"~pop"_s}
            << u"[tags: +Rock; ~pop;]"_s;
        // A rewrite is built from the given entries alone, so pieces the reader ignored do not
        // survive it.
        QTest::newRow("ignored pieces dropped")
            << u"Caf\u00E9 [tags: +Pop; junk;] \u266A"_s << QStringList{u"+Pop"_s}
            << u"Caf\u00E9 [tags: +Pop;] \u266A"_s;
        QTest::newRow("only the first block rewritten")
            << u"[tags: +Pop;] [tags: ~Rock;]"_s << QStringList{u"+Jazz"_s}
            << u"[tags: +Jazz;] [tags: ~Rock;]"_s;
        // A space and "[tags: +Pop;]" take 14 units, so 241 units of text bring the result to
        // exactly 255, the longest allowed. Units are UTF-16 code units, not visible characters.
        QTest::newRow("exactly 255 units with emoji and a combining mark")
            << filler(255 - 14) << QStringList{u"+Pop"_s} << filler(255 - 14) + u" [tags: +Pop;]"_s;
    }

    void write()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, entries);
        QFETCH(QString, result);

        // The leading colons reach the helper function, since QFETCH has declared a local variable
        // named entries that hides it.
        const auto written = TagBlock::write(::entries(entries), comment);
        QVERIFY(written);
        QCOMPARE(*written, result);
        QVERIFY(written->size() <= TagBlock::commentLimit);
    }

    void writeRefused_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<TagWriteError>("error");

        // One unit more than the longest accepted row: 242 + 14 = 256. The error carries the
        // length the result would have had, then the limit.
        QTest::newRow("256 units") << filler(256 - 14) << QStringList{u"+Pop"_s}
                                   << TagWriteError::tooLong(256, 255);
        // The old comment fits with 240 + 14 = 254 units. The second entry adds " +Rock;", seven
        // more, which makes 261; the length that counts is that of the result.
        QTest::newRow("replacement grows past the limit")
            << filler(240) + u" [tags: +Pop;]"_s << QStringList{u"+Pop"_s, u"+Rock"_s}
            << TagWriteError::tooLong(261, 255);
        // The limit also holds when there is no block and no entry, so a comment that is too long
        // is refused and not returned as it was.
        QTest::newRow("already too long, nothing to change")
            << filler(300) << QStringList() << TagWriteError::tooLong(300, 255);
        QTest::newRow("missing bracket") << u"Text [tags: +Pop"_s << QStringList{u"+Rock"_s}
                                         << TagWriteError::malformedExistingBlock();
        // Removing is refused as well, because without the bracket nothing tells where the block
        // ends and the user's text goes on.
        QTest::newRow("missing bracket, removing all")
            << u"Text [tags: +Pop"_s << QStringList() << TagWriteError::malformedExistingBlock();
        // The parser reads this as a block with "[rel: 1983" among its ignored pieces. Since a
        // rewrite drops those, the year would be lost, so write reports the same error as for a
        // missing bracket.
        QTest::newRow("block running on to a release marker keeps the year")
            << u"[tags: +Pop; [rel: 1983]"_s << QStringList{u"+Pop"_s, u"~Rock"_s}
            << TagWriteError::malformedExistingBlock();
        QTest::newRow("block running on to a release marker, removing all")
            << u"Old note [tags: +Pop; [rel: 1983] more"_s << QStringList()
            << TagWriteError::malformedExistingBlock();
        // Names are checked before the comment: this text is malformed too, yet the name error is
        // the one returned. It carries the first bad name, here one that contains the separator.
        QTest::newRow("invalid name before the text is looked at")
            << u"Text [tags: +Pop"_s << QStringList{u"+Jazz"_s, u"+Rock;Pop"_s}
            << TagWriteError::invalidName(u"Rock;Pop"_s);
        // Compacting takes out the spaces and the hyphen, and nothing is left to write.
        QTest::newRow("empty name") << u"Nice"_s << QStringList{u"~ - "_s}
                                    << TagWriteError::invalidName(QString());
        // Written, these would read back as pieces that are no entry, and the next write
        // would drop them without a word.
        QTest::newRow("name starting with a combining mark")
            << u"Nice"_s << QStringList{u"+\u0301Pop"_s} << TagWriteError::invalidName(u"\u0301Pop"_s);
        QTest::newRow("name starting with a zero-width joiner")
            << u"Nice"_s << QStringList{u"~\u200DPop"_s} << TagWriteError::invalidName(u"\u200DPop"_s);
        QTest::newRow("name starting with a variation selector")
            << u"Nice"_s << QStringList{u"+\uFE0FPop"_s} << TagWriteError::invalidName(u"\uFE0FPop"_s);
        // A single surrogate cannot be written as an escape in a string literal, so the half is
        // built from its number and appended.
        const QString loneHalf(QChar(0xD800));
        QTest::newRow("name holding an unpaired surrogate")
            << u"Nice [rel: 1983]"_s << QStringList{u"+Pop"_s + loneHalf} << TagWriteError::invalidName(u"Pop"_s + loneHalf);
    }

    void writeRefused()
    {
        QFETCH(QString, comment);
        QFETCH(QStringList, entries);
        QFETCH(TagWriteError, error);

        const auto written = TagBlock::write(::entries(entries), comment);
        QVERIFY(!written);
        QCOMPARE(written.error(), error);
    }

    // Every name a write takes reads back as the same name with the same key.
    void namesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Synth Pop"_s;
        QTest::newRow("decomposed accent") << u"Cafe\u0301 Jazz"_s;
        QTest::newRow("emoji sequence") << u"Party \U0001F469\u200D\U0001F467 Hits"_s;
        // U+0600 is a prepended sign: text segmentation joins it with what follows, so the space
        // after it is not a character of its own. Code that looks for whitespace character by
        // character can miss it.
        QTest::newRow("space after an Arabic number sign, at the end") << u"Tag\u0600 "_s;
        QTest::newRow("space after an Arabic number sign, inside") << u"x\u0603 y"_s;
        QTest::newRow("space after two number signs") << u"\u0600\u0601 5"_s;
    }

    void namesReadBackAsWritten()
    {
        QFETCH(QString, name);
        const auto compact = TagName::validate(name);
        // Each row here has to be a valid name; names that may be refused belong in
        // namesAsGivenReadBack_data, whose check accepts a refusal by both sides.
        QVERIFY(compact);
        const auto written = TagBlock::write({TagEntry(name, TagMark::has)}, u"Note"_s);
        QVERIFY(written);
        const ParsedComment parsed = TagBlock::parse(*written);
        QCOMPARE(parsed.ignoredTokens, QStringList());
        QCOMPARE(parsed.entries.size(), 1);
        QCOMPARE(parsed.entries.first().name, *compact);
        QCOMPARE(parsed.entries.first().key(), NameKey(name));
        // Compacting must be stable: a second pass over a compact name may not change it, or the
        // name would drift with each read and write.
        QCOMPARE(TagName::compact(*compact), *compact);
    }

    // Names given as typed (not in compact form) are written as the reader takes them:
    // whitespace the reader trims would otherwise leave a name that reads back as
    // something else or as nothing, and the next write would drop it.
    void namesAsGivenReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces around a mark that then leads") << u" \u0315\u34D8\u0364 "_s;
        QTest::newRow("a control character after a spaced accent") << u" \u0308k\u0014$\uCAD5"_s;
        QTest::newRow("an ideographic space with an accent") << u"\u3000\u033B\u202E"_s;
        QTest::newRow("a space before a joiner") << u"Pop \u200DRock"_s;
        // Taking the space out makes what follows fall into characters differently.
        QTest::newRow("a space between a virama and a hyphen") << u"\u20D0\u094D\u1680-\u0300\u0300\u6818"_s;
        QTest::newRow("a space between a mark and a hyphen") << u"\u0903\u00AD\U0001F1E6\u064B\u1680-\u0301\u2069"_s;
        // This row is about agreement in refusing: an unpaired half is invalid, and the space
        // before it must not hide that from the writer or from validation.
        QTest::newRow("half a surrogate pair behind a space") << u"Pop "_s + QChar(0xDC00);
    }
    void namesAsGivenReadBack()
    {
        QFETCH(QString, name);
        // Each name is written with both marks, once after existing text and once into an empty
        // comment, where the block comes first.
        QCOMPARE(roundTripFault(name, TagMark::has, u"Note"_s), QString());
        QCOMPARE(roundTripFault(name, TagMark::isNot, QString()), QString());
    }

    // Random names through the writer and back through the reader: every name is either
    // refused by both sides or read back exactly as validated. (A million rounds found no
    // difference; the suite runs a tenth of that, seeded, in a few seconds.)
    void randomNamesReadBack()
    {
        // The fixed seed yields the same names on each run, so a failure can be repeated. The
        // draws share one generator: adding, removing or reordering one, also inside randomName,
        // changes the names that come after it.
        QRandomGenerator random(20261214);
        for (int i = 0; i < 100'000; ++i) {
            const QString name = randomName(random);
            const TagMark mark = random.bounded(2) ? TagMark::has : TagMark::isNot;
            const QString fault = roundTripFault(name, mark, random.bounded(2) ? u"Note"_s : QString());
            if (!fault.isEmpty()) {
                // The failing name is printed as four-digit hexadecimal units, since controls,
                // joiners and lone halves would not show in the output. QFAIL then leaves the test
                // at the first fault.
                QString units;
                for (QChar c : name)
                    units += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
                QFAIL(qPrintable(units + u": "_s + fault));
            }
        }
    }

    // A long block, each name twice: every name is kept once, with its later mark and in
    // its later place. (That reading it stays linear in its length is measured by
    // bench_tagblock's parseLongBlock, not judged here by the clock.)
    void longBlockKeepsTheLaterOfEachName()
    {
        constexpr int names = 100000;
        QString comment = u"[tags:"_s;
        // The first half of the loop writes +Tag0 to +Tag99999, the second ~tag0 to ~tag99999.
        // Because of the modulo, step 100000 starts again at number 0, and the pairs differ in
        // case and mark but share a key.
        for (int i = 0; i < 2 * names; ++i)
            comment += (i < names ? u" +Tag"_s : u" ~tag"_s) + QString::number(i % names) + u';';
        comment += u']';

        const ParsedComment parsed = TagBlock::parse(comment);
        QVERIFY(parsed.hasBlock);
        QVERIFY(parsed.ignoredTokens.isEmpty());
        QCOMPARE(parsed.entries.size(), names);
        // The later entries were written in rising order, so entry i has to be ~tag followed by i.
        // An upper-case T or a plus sign here would mean that the earlier one was kept.
        for (int i = 0; i < names; ++i) {
            const TagEntry &entry = parsed.entries.at(i);
            if (entry.mark != TagMark::isNot || entry.name != u"tag"_s + QString::number(i))
                QFAIL(qPrintable(u"entry %1 is %2%3"_s.arg(i).arg(symbol(entry.mark), entry.name)));
        }
    }

    // Reading back what was written gives the entries and the user's text unchanged.
    void writeThenParse()
    {
        // The text ends in a line break, so the block goes right after it without a space, and
        // textBefore can later be compared with the text as it was.
        const QString user = u"Heard first on the radio \u2013 summer '99\n"_s;
        const auto first = TagBlock::write(entries({u"+Synth Pop"_s, u"~Rock"_s}), user);
        QVERIFY(first);
        const auto withYear = ReleaseMarker::write(1983, *first);
        QVERIFY(withYear);
        // The second write has to replace the block between the user's text and the release
        // marker, which by now stands behind it. Its entries replace the first ones and are not
        // merged with them, so Synth Pop is gone.
        const auto second = TagBlock::write(entries({u"~Rock"_s, u"+Dance"_s}), *withYear);
        QVERIFY(second);

        const ParsedComment parsed = TagBlock::parse(*second);
        QCOMPARE(written(parsed.entries), (QStringList{u"~Rock"_s, u"+Dance"_s}));
        QCOMPARE(parsed.textBefore, user);
        // The separating space put in front of the marker belongs to the text after the block, and
        // the year can still be read from the rewritten comment.
        QCOMPARE(parsed.textAfter, u" [rel: 1983]"_s);
        QCOMPARE(ReleaseMarker::year(*second), 1983);
    }
};

// The tests run without a graphical application. The generated moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTagBlock)
#include "tst_tagblock.moc"
