/*
 * Checks how a palette of names is gathered from the songs' genres, the tag blocks in their
 * Comments and the definitions, and how each name is given a section. Test rows describe songs as
 * pairs of texts, which library() turns into entries for Palette::names. That full pass is also
 * the yardstick for Palette::afterSongChange, which must return the same list or nothing. The
 * section tests take a palette written by hand, so they do not depend on the counting.
 */
#include "indexedtrack.h"
#include "palette.h"
#include "palettename.h"
#include "palettesections.h"
#include "tagdefinition.h"

#include <QTest>

using Kind = PaletteName::Kind;
using Names = QList<PaletteName>;
using Definitions = QList<TagDefinition>;
// A song as its Genre and Comments.
using Songs = QList<std::pair<QString, QString>>;
using Sections = QMap<QString, QString>; // raw name key to section

// Table columns store their values by meta type, so the list types used as columns are registered
// here.
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(Definitions)

char *toString(const PaletteName &name)
{
    // Qt Test releases this text with delete[], which matches the new[] inside qstrdup.
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)")
                       .arg(name.name, name.kind == Kind::genre ? "genre" : "tag")
                       .arg(name.count)
                       .arg(name.isTaggable ? "taggable" : "not taggable")
                       .toUtf8()
                       .constData());
}

char *toString(const QHash<NameKey, QString> &sections)
{
    QStringList entries;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        entries.append(it.key().rawValue() + u": " + it.value());
    // A QHash has no fixed order; sorting lets the two texts of a failed comparison be read side
    // by side.
    entries.sort();
    return qstrdup(entries.join(u", ").toUtf8().constData());
}

namespace {

// IDs follow the place in the list: the first song gets 1 padded to 16 hex digits, the next 2. Two
// libraries built from lists of equal length therefore give the same song the same ID, which the
// before and after lists below rely on.
QList<IndexedTrack> library(const Songs &songs)
{
    QList<IndexedTrack> result;
    int id = 0;
    for (const auto &[genre, comment] : songs) {
        Track track;
        track.id = QStringLiteral("%1").arg(++id, 16, 16, QChar(u'0')).toUpper();
        track.genre = genre;
        track.comment = comment;
        result.append(IndexedTrack(track));
    }
    return result;
}

// Pass false for a name that cannot be written in a tag block, such as "Rock;Pop", where the
// semicolon would end the tag.
PaletteName genre(const QString &name, int count, bool taggable = true)
{
    return {name, Kind::genre, count, taggable};
}

PaletteName tag(const QString &name, int count, bool taggable = true)
{
    return {name, Kind::tag, count, taggable};
}

// The false marks a definition that is not the user's own; mine() sets it to true. The flag
// matters for sections: a user's definition can move a library genre, a seed cannot.
TagDefinition seed(const QString &name, const QString &section)
{
    return {name, section, "d", false, std::nullopt};
}

TagDefinition mine(const QString &name, const QString &section)
{
    return {name, section, "", true, std::nullopt};
}

// Keys are taken as written, so rows must give them in normalised form: "latenight" matches the
// name "Late Night", but "Late Night" as a key would match nothing.
QHash<NameKey, QString> byKey(const Sections &sections)
{
    QHash<NameKey, QString> result;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        result.insert(NameKey::fromRawValue(it.key()), it.value());
    return result;
}

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT
private slots:
    // The expected lists run in three groups: library genres by falling count, then definitions in
    // their own order, then names found only in tag blocks. A count is the number of songs that
    // carry the name, not the number of times it is written.
    void names_data()
    {
        QTest::addColumn<Songs>("songs");
        QTest::addColumn<Definitions>("definitions");
        QTest::addColumn<Names>("expected");

        QTest::newRow("a song that denies its own genre does not count for it")
            << Songs{{"Pop", "[tags: ~Pop;]"}} << Definitions{} << Names{genre("Pop", 0)};
        // The first song is Pop both by genre and by tag but adds one; the second adds one by
        // genre, giving 2.
        QTest::newRow("a song tagged with its own genre counts once")
            << Songs{{"Pop", "[tags: +Pop;]"}, {"Pop", ""}} << Definitions{} << Names{genre("Pop", 2)};
        // Both spellings have the key "hiphop" and the first one met is shown. A genre keeps its
        // hyphen, unlike a name found in a tag block, which is shown compacted.
        QTest::newRow("genres spelled with and without a hyphen are one genre")
            << Songs{{"Hip-Hop", ""}, {"Hip Hop", ""}} << Definitions{} << Names{genre("Hip-Hop", 2)};
        // Rock leads with 2. The others have 1 each and sort by character code, so A to Z come
        // before a to z, and É after both.
        QTest::newRow("most songs first, equal counts by name, upper case first")
            << Songs{{"alpha", ""}, {"Zulu", ""}, {"Émile", ""}, {"Beta", ""}, {"Rock", ""},
                     {"zeta", ""}, {"Alpha Two", ""}, {"Rock", ""}}
            << Definitions{}
            << Names{genre("Rock", 2), genre("Alpha Two", 1), genre("Beta", 1), genre("Zulu", 1),
                     genre("alpha", 1), genre("zeta", 1), genre("Émile", 1)};
        QTest::newRow("a genre that cannot be written as a tag")
            << Songs{{"Rock;Pop", ""}} << Definitions{} << Names{genre("Rock;Pop", 1, false)};
        // Rock counts its own song and the Jazz song tagged "rock", giving 2. The definition
        // "ROCK" has the same key and adds no second entry.
        QTest::newRow("a library genre wins over a definition of the same name")
            << Songs{{"Rock", ""}, {"Jazz", "[tags: +rock;]"}} << Definitions{seed("ROCK", "Genre")}
            << Names{genre("Rock", 2), genre("Jazz", 1)};
        // Chill and CHILL share a key, so each shows the full count of 2: one use in the Pop song
        // and one in the song without a genre. Party is only denied and stays at 0.
        QTest::newRow("defined names keep their order, duplicates and counts")
            << Songs{{"Pop", "[tags: +Chill;]"}, {"", "[tags: +chill; ~Party;]"}}
            << Definitions{seed("Party", "Vibe"), seed("Chill", "Vibe"), mine("CHILL", "Vibe"),
                           mine("Rock;Pop", "Genre")}
            << Names{genre("Pop", 1), tag("Party", 0), tag("Chill", 2), tag("CHILL", 2),
                     tag("Rock;Pop", 0, false)};
        QTest::newRow("an empty library gives every definition and no genres")
            << Songs{} << Definitions{seed("Chill", "Vibe"), seed("British", "Origin")}
            << Names{tag("Chill", 0), tag("British", 0)};
        // "Late-Night" is met first and shown as "LateNight"; "LATENIGHT" adds to the same count,
        // giving 2.
        QTest::newRow("names found only in tag blocks, spelled as first met, by name")
            << Songs{{"Pop", "Nice [tags: +zed; +Late-Night;]"}, {"Rock", "[tags: +LATENIGHT;]"}}
            << Definitions{}
            << Names{genre("Pop", 1), genre("Rock", 1), tag("LateNight", 2), tag("zed", 1)};
        // A denial does not count as a use, but it does make the name known, so Sad is listed with
        // 0.
        QTest::newRow("a name only ever denied is found with no songs")
            << Songs{{"Pop", "[tags: ~Sad; +Chill;]"}} << Definitions{seed("Chill", "Vibe")}
            << Names{genre("Pop", 1), tag("Chill", 1), tag("Sad", 0)};
        // A genre of nothing but a space is treated as no genre.
        QTest::newRow("a song without a genre counts only its tags")
            << Songs{{"", "[tags: +Chill;]"}, {" ", ""}} << Definitions{seed("Chill", "Vibe")}
            << Names{tag("Chill", 1)};
        // Without the closing bracket the block is not read, so Chill does not appear; the genre
        // is counted all the same.
        QTest::newRow("a broken block adds nothing")
            << Songs{{"Pop", "[tags: +Chill;"}} << Definitions{} << Names{genre("Pop", 1)};
    }
    void names()
    {
        QFETCH(Songs, songs);
        QFETCH(Definitions, definitions);
        QFETCH(Names, expected);
        QCOMPARE(Palette::names(library(songs), definitions), expected);
    }

    // One song's Comments change: the palette moved by that song alone must equal the
    // palette of the changed library, or the update must leave it to that full pass.
    void afterSongChange_data()
    {
        QTest::addColumn<Songs>("songs");
        QTest::addColumn<Definitions>("definitions");
        QTest::addColumn<int>("changed"); // the song's place in `songs`
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("moved"); // updated without the full pass

        const Definitions vibes{seed("Chill", "Vibe"), seed("Dark", "Vibe"), mine("Warm", "Vibe")};
        // Places count from 0. Three names are found only in tag blocks: zed, used by songs 1 and
        // 2; LateNight, spelled first by song 2 and again by song 3; and solo, used by song 3
        // alone. The rows below turn on which song gave a found name its shown spelling.
        const Songs library{{"Pop", "[tags: +Chill;]"},
                            {"Rock", "[tags: +Chill; +zed;]"},
                            {"Rock", "[tags: +Late-Night; +zed;]"},
                            {"Jazz", "[tags: +LATENIGHT; +solo;]"},
                            {"Pop", ""},
                            {"", "[tags: +Dark;]"}};
        QTest::newRow("a defined name added") << library << vibes << 4 << "[tags: +Warm;]" << true;
        // Dark drops from 1 to 0 but stays in the list, because a definition keeps it there.
        QTest::newRow("a defined name's last use removed") << library << vibes << 5 << "" << true;
        QTest::newRow("a new name found in the block") << library << vibes << 4 << "[tags: +Moody;]" << true;
        // Besides the two used names, "never" joins with no songs, since a denial is enough to
        // make a name known.
        QTest::newRow("two new names found, sorted in") << library << vibes << 0
                                                        << "[tags: +Chill; +aaa; +Zzz; ~never;]" << true;
        // Song 3 held the one use of solo. At 0 the name should go, unless another song denies it,
        // and the changed song alone cannot show that.
        QTest::newRow("a found name's last use removed") << library << vibes << 3 << "" << false;
        // Song 3 wrote "LATENIGHT" while the palette shows "LateNight", so the shown spelling must
        // come from another song and only the count falls, from 2 to 1.
        QTest::newRow("a found name's other use removed, not its first spelling") << library << vibes << 3
                                                                                  << "[tags: +Chill; +solo;]" << true;
        // Song 2 spelled the name as it is shown. Without it the next speller decides, and the
        // full pass would show "LATENIGHT".
        QTest::newRow("a found name's first spelling removed") << library << vibes << 2 << "" << false;
        QTest::newRow("a found name renamed by its first speller") << library << vibes << 2
                                                                   << "[tags: +latenight; +zed;]" << false;
        // Neither the old nor the new spelling in song 3 is the shown one, which song 2 still
        // provides.
        QTest::newRow("a found name renamed by a later song") << library << vibes << 3
                                                              << "[tags: +latenight; +solo;]" << true;
        // Song 1 comes earlier, so "zed" would in fact stand. The update is not told where the
        // changed song sits in the list, though, and cannot rule out that "ZED" is now met first.
        QTest::newRow("a later song spells a found name anew") << library << vibes << 4 << "[tags: +ZED;]"
                                                               << false;
        // With equal spellings it does not matter which song comes first; the count goes from 2 to
        // 3.
        QTest::newRow("a later song spells a found name as it is") << library << vibes << 4 << "[tags: +zed;]"
                                                                   << true;
        // Pop falls from 3 to 2 and ties with Rock, and at equal counts the name decides, so Pop
        // stays first.
        QTest::newRow("a song denies its genre, the genres sort again")
            << Songs{{"Rock", ""}, {"Rock", ""}, {"Pop", ""}, {"Pop", ""}, {"Pop", ""}} << Definitions{} << 2
            << "[tags: ~Pop;]" << true;
        // Pop rises from 1 to 2, ties with Rock and goes before it by name, moving from last place
        // to first.
        QTest::newRow("a genre given as a tag to another song moves it up")
            << Songs{{"Rock", ""}, {"Rock", ""}, {"Pop", ""}, {"Jazz", ""}} << Definitions{} << 3
            << "[tags: +pop;]" << true;
        QTest::newRow("genres at equal counts by name") << Songs{{"Rock", ""}, {"Pop", ""}, {"Pop", ""}}
                                                        << Definitions{} << 1 << "[tags: ~Pop;]" << true;
        QTest::newRow("a name denied only") << library << vibes << 4 << "[tags: ~Sad;]" << true;
        // The unclosed block gave no names before, so Dark goes from 0 to 1 and odd is newly
        // found.
        QTest::newRow("a broken block mended") << Songs{{"Pop", "[tags: +Dark;"}, {"Pop", ""}} << vibes << 0
                                               << "[tags: +Dark; +odd;]" << true;
        // Once broken, the block gives no names, so song 1 also takes away zed in its shown
        // spelling.
        QTest::newRow("a block broken, with a found name's first spelling") << library << vibes << 1
                                                                            << "[tags: +Chill; +zed;" << false;
        // Chill falls from 2 to 1. Its place and spelling come from the definition, so no other
        // song has to be looked at.
        QTest::newRow("a block broken, with defined names only") << library << vibes << 0 << "[tags: +Chill;"
                                                                 << true;
        // The block gives the same names before and after; the word outside it has no effect on
        // the palette.
        QTest::newRow("the Comments' words around the block change") << library << vibes << 1
                                                                      << "Live [tags: +Chill; +zed;]" << true;
    }
    void afterSongChange()
    {
        QFETCH(Songs, songs);
        QFETCH(Definitions, definitions);
        QFETCH(int, changed);
        QFETCH(QString, comment);
        QFETCH(bool, moved);
        // This list must be built before the Comments are replaced in the next line, or both lists
        // would hold the changed song.
        const QList<IndexedTrack> before = library(songs);
        songs[changed].second = comment;
        const QList<IndexedTrack> after = library(songs);
        const Names expected = Palette::names(after, definitions);
        const std::optional<Names> updated = Palette::afterSongChange(Palette::names(before, definitions), definitions,
                                                                      before.at(changed), after.at(changed));
        // Declining is checked as strictly as updating: an answer where the full pass is expected
        // fails the row, even if the list happens to be right.
        QCOMPARE(updated.has_value(), moved);
        if (updated)
            QCOMPARE(*updated, expected);
    }

    void afterAnotherChangeOnly()
    {
        // A genre edit is left to the full pass.
        Songs songs{{"Pop", ""}, {"Rock", ""}};
        const QList<IndexedTrack> before = library(songs);
        songs[0].first = QStringLiteral("Rock");
        QVERIFY(!Palette::afterSongChange(Palette::names(before, {}), {}, before.at(0), library(songs).at(0)));
    }

    void paletteNameIdentity()
    {
        // The id ignores spelling, kind and count, while equality takes in kind and count as well.
        QCOMPARE(genre("Hip-Hop", 1).id(), tag("hip hop", 3).id());
        QVERIFY(genre("Pop", 1) != tag("Pop", 1));
        QVERIFY(genre("Pop", 1) != genre("Pop", 2));
    }

    // The limit applies to genres only; tags follow in palette order, including those with no
    // songs.
    void defaultShown_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("room for every genre") << 10 << QStringList{"rock", "pop", "jazz", "chill", "party",
                                                                   "dark", "british", "sad"};
        // Two genres fit, so Jazz is left out, while the five tags remain.
        QTest::newRow("the first genres") << 2 << QStringList{"rock", "pop", "chill", "party", "dark",
                                                              "british", "sad"};
        QTest::newRow("no genres") << 0 << QStringList{"chill", "party", "dark", "british", "sad"};
    }
    void defaultShown()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, keys);

        const Names palette{genre("Rock", 9), genre("Pop", 4), genre("Jazz", 1), tag("Chill", 0),
                            tag("Party", 3), tag("Dark", 0), tag("British", 0), tag("Sad", 0)};
        QList<NameKey> expected;
        for (const QString &key : keys)
            expected.append(NameKey::fromRawValue(key));
        QCOMPARE(Palette::defaultShown(palette, limit), expected);
    }

    void sectionOrderAndNormalising()
    {
        QCOMPARE(PaletteSections::order(), QStringList({"Genre", "Vibe", "Origin"}));
        // Section names match exactly: lowercase "genre" is as unknown as "Feel" or an empty text,
        // and unknown sections become Vibe.
        const QList<std::pair<QString, QString>> cases{{"Genre", "Genre"}, {"Origin", "Origin"},
                                                       {"Vibe", "Vibe"},   {"genre", "Vibe"},
                                                       {"Feel", "Vibe"},   {"", "Vibe"}};
        for (const auto &[section, normalised] : cases)
            QCOMPARE(PaletteSections::normalise(section), normalised);
    }

    // The first source that applies decides: the user's move, the user's definition, Genre for a
    // library genre, a seed definition, and last Vibe.
    void sections_data()
    {
        QTest::addColumn<Names>("palette");
        QTest::addColumn<Definitions>("definitions");
        QTest::addColumn<Sections>("overrides");
        QTest::addColumn<Sections>("expected");

        QTest::newRow("the user's move wins over the definition")
            << Names{tag("Late Night", 0)} << Definitions{mine("Late Night", "Vibe")}
            << Sections{{"latenight", "Origin"}} << Sections{{"latenight", "Origin"}};
        // "Feel" and lowercase "genre" are not sections. Such a move is skipped rather than turned
        // into Vibe, so Braai keeps Origin from its definition.
        QTest::newRow("a move to no section is ignored")
            << Names{tag("Braai", 0), tag("Chill", 0)}
            << Definitions{seed("Braai", "Origin"), seed("Chill", "Vibe")}
            << Sections{{"braai", "Feel"}, {"chill", "genre"}}
            << Sections{{"braai", "Origin"}, {"chill", "Vibe"}};
        QTest::newRow("a seed definition does not move a library genre")
            << Names{genre("Chill", 3)} << Definitions{seed("Chill", "Vibe")} << Sections{}
            << Sections{{"chill", "Genre"}};
        // The seed stands first in the list, but the user's definition is preferred whatever the
        // order.
        QTest::newRow("a user's definition moves a library genre")
            << Names{genre("Chill", 3)} << Definitions{seed("Chill", "Origin"), mine("chill", "Vibe")}
            << Sections{} << Sections{{"chill", "Vibe"}};
        QTest::newRow("a tag without a definition is a vibe")
            << Names{tag("Sad", 0)} << Definitions{} << Sections{} << Sections{{"sad", "Vibe"}};
        // Unlike a move, a definition with an unknown section is not skipped; its section is
        // normalised to Vibe.
        QTest::newRow("a definition of another section is a vibe")
            << Names{tag("Sad", 0)} << Definitions{seed("Sad", "Feel")} << Sections{}
            << Sections{{"sad", "Vibe"}};
        QTest::newRow("the first of two user definitions counts")
            << Names{tag("Cape", 0)} << Definitions{mine("Cape", "Origin"), mine("CAPE", "Genre")}
            << Sections{} << Sections{{"cape", "Origin"}};
        QTest::newRow("the first of two seed definitions counts")
            << Names{tag("Cape", 0)} << Definitions{seed("Cape", "Origin"), seed("CAPE", "Genre")}
            << Sections{} << Sections{{"cape", "Origin"}};
        // The genre alone would give Genre. The tag with the same key comes later, takes Origin
        // from the seed and overwrites it.
        QTest::newRow("of two names with one key the later stands")
            << Names{genre("Chill", 1), tag("chill", 0)} << Definitions{seed("Chill", "Origin")}
            << Sections{} << Sections{{"chill", "Origin"}};
        // The move for "dark" and the definition of Chill add no entries, because neither name is
        // in the palette.
        QTest::newRow("only palette names get sections")
            << Names{genre("Pop", 1)} << Definitions{seed("Chill", "Vibe")}
            << Sections{{"dark", "Origin"}} << Sections{{"pop", "Genre"}};
        QTest::newRow("an empty palette") << Names{} << Definitions{seed("Chill", "Vibe")}
                                          << Sections{{"chill", "Origin"}} << Sections{};
    }
    void sections()
    {
        QFETCH(Names, palette);
        QFETCH(Definitions, definitions);
        QFETCH(Sections, overrides);
        QFETCH(Sections, expected);
        QCOMPARE(PaletteSections::sections(palette, definitions, byKey(overrides)), byKey(expected));
    }
};

QTEST_GUILESS_MAIN(TestPalette)
#include "tst_palette.moc"
