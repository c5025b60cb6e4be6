/*
 * Tests the starting tag vocabulary: the seed file that ships, the decoding of seed files in
 * general, the errors of SeedFile::load and the JSON form of a TagDefinition. The shipped file is
 * checked for its content, its names and the palette made from it. For the decoding tests,
 * seedWith() and tag() put together JSON text and seed() builds the definition expected from it,
 * so the fixed values in these helpers have to agree. Temporary folders hold the files for the
 * load tests.
 */
#include "palette.h"
#include "palettesections.h"
#include "seedfile.h"
#include "tagdefinition.h"
#include "tagname.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Definitions = QList<TagDefinition>;
using Group = std::optional<QString>;

// Test columns carry their values by metatype; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Definitions)
Q_DECLARE_METATYPE(TagDefinition)

char *toString(const TagDefinition &definition)
{
    // Qt Test prints this text when a comparison fails and frees it with delete[], so it must be a
    // qstrdup copy and not point into the temporary byte array.
    return qstrdup(QJsonDocument(definition.toJson()).toJson(QJsonDocument::Compact).constData());
}

namespace {

// A seed file of the given tags (JSON objects as text) and listed sections.
QByteArray seedWith(const QByteArray &tags, const QByteArray &sections = R"(["Genre","Vibe","Origin"])")
{
    // One complete preset is always included, so a row that fails to decode does so because of its
    // tags or sections. The tags are pasted in as they are: several objects need commas between
    // them.
    return R"({"source":"test","mvpSections":)" + sections + R"(,"tags":[)" + tags
           + R"(],"presets":[{"name":"P","shownByDefault":false,"recipe":"+Chill;"}]})";
}

QByteArray tag(const char *section, const char *name, const QByteArray &extra = {})
{
    // Text is pasted in without escaping, so a quote or backslash in a name would break the JSON.
    // The extra text follows the last key and must start with its own comma, as in
    // ,"group":"Feel".
    return QByteArray(R"({"section":")") + section + R"(","name":")" + name
           + R"(","definition":"d","shownByDefault":true,"appleGenres":[])" + extra + "}";
}

TagDefinition seed(const QString &section, const QString &name, Group group = std::nullopt)
{
    // "d" is the definition text tag() writes, and false is what a seed definition has for
    // isUserDefined.
    return {name, section, "d", false, group};
}

} // namespace

class TestSeedTags : public QObject
{
    Q_OBJECT
private slots:
    // The vocabulary that ships: it loads, and every name can be written into a tag block,
    // is a name of its own and says what it means.
    void shippedSeedFile()
    {
        const auto seed = SeedFile::load();
        QVERIFY(seed.has_value());
        const Definitions definitions = seed->definitions();
        // Only tags in a listed section become definitions, so equal sizes show that no shipped
        // tag was left out for its section.
        QCOMPARE(definitions.size(), seed->tags.size());

        QSet<NameKey> keys;
        QMap<QString, QStringList> vibesByGroup;
        for (const TagDefinition &definition : definitions) {
            QVERIFY2(TagName::isValid(definition.name), qPrintable(definition.name));
            // id() ignores case, so two names that differ only in case fail here too.
            QVERIFY2(!keys.contains(definition.id()), qPrintable(definition.name));
            keys.insert(definition.id());
            QVERIFY2(!definition.definition.trimmed().isEmpty(), qPrintable(definition.name));
            // One sentence: a full stop at the end and nowhere else.
            QVERIFY2(definition.definition.endsWith(u'.'), qPrintable(definition.name));
            QVERIFY2(!definition.definition.chopped(1).contains(u". "), qPrintable(definition.name));
            QVERIFY2(PaletteSections::order().contains(definition.section), qPrintable(definition.name));
            QVERIFY(!definition.isUserDefined);
            // A vibe without a group is filed under an empty key, which then makes the comparison
            // of the group names below fail.
            if (definition.section == PaletteSections::vibe)
                vibesByGroup[definition.group.value_or(QString())].append(definition.name);
        }

        // The genre guide's main genres and its starting vibes, by dimension.
        for (const char *genre : {"Pop", "Rock", "Metal", "Punk", "Hip-Hop / Rap", "R&B / Soul",
                                  "Electronic / Dance", "Jazz", "Blues", "Country", "Folk", "Reggae",
                                  "Latin", "Classical", "Gospel / Christian", "World / Traditional"})
            QVERIFY2(keys.contains(NameKey(genre)), genre);
        // QMap returns its keys sorted, so this order says nothing about the file; the names
        // inside a group are in file order and are compared as such.
        QCOMPARE(vibesByGroup.keys(), QStringList({"Character", "Feel", "Occasion"}));
        QCOMPARE(vibesByGroup["Feel"], QStringList({"Aggressive", "Energetic", "Euphoric", "Dark",
                                                     "Easygoing", "Feel-good", "Melancholic", "Chill"}));
        QCOMPARE(vibesByGroup["Character"], QStringList({"Romantic", "Dreamy", "Anthemic", "Danceable",
                                                          "Nostalgic", "Soulful"}));
        QCOMPARE(vibesByGroup["Occasion"], QStringList({"Party", "Dinner", "Workout", "Focus", "Drive",
                                                         "Relaxation"}));
        QVERIFY(std::any_of(definitions.cbegin(), definitions.cend(), [](const TagDefinition &d) {
            return d.section == PaletteSections::origin;
        }));
    }

    // With no library, every starting name is a tag in the section its definition names.
    void shippedSeedFileMakesThePalette()
    {
        const Definitions definitions = SeedFile::load()->definitions();
        const QList<PaletteName> names = Palette::names({}, definitions);
        // Equal sizes show that no name was dropped or merged with another on the way to the
        // palette.
        QCOMPARE(names.size(), definitions.size());
        const auto sections = PaletteSections::sections(names, definitions, {});
        for (const TagDefinition &definition : definitions)
            QCOMPARE(sections.value(definition.id()), definition.section);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<Definitions>("definitions");

        QTest::newRow("tags in file order, groups kept")
            << seedWith(tag("Vibe", "Chill", R"(,"group":"Feel")") + "," + tag("Genre", "Pop"))
            << true << Definitions{seed("Vibe", "Chill", QString("Feel")), seed("Genre", "Pop")};
        QTest::newRow("no listed sections: no definitions")
            << seedWith(tag("Vibe", "Chill"), "[]") << true << Definitions{};
        // "vibe" is not the listed "Vibe", so "Dark" gives no definition; the file still loads.
        QTest::newRow("sections compare exactly")
            << seedWith(tag("Vibe", "Chill") + "," + tag("vibe", "Dark"), R"(["Vibe"])") << true
            << Definitions{seed("Vibe", "Chill")};
        QTest::newRow("a null group is no group")
            << seedWith(tag("Vibe", "Chill", R"(,"group":null)")) << true
            << Definitions{seed("Vibe", "Chill")};
        // Decoding does not check names; shippedSeedFile() does that for the real vocabulary.
        QTest::newRow("a name that cannot be a tag still is a definition")
            << seedWith(tag("Genre", "Rock;Pop")) << true << Definitions{seed("Genre", "Rock;Pop")};
        // These two share an id(), but decoding does not merge them: both stay, in file order.
        QTest::newRow("names differing in case give two definitions")
            << seedWith(tag("Vibe", "Chill") + "," + tag("Vibe", "CHILL")) << true
            << Definitions{seed("Vibe", "Chill"), seed("Vibe", "CHILL")};
        QTest::newRow("unknown keys are ignored")
            << seedWith(tag("Vibe", "Chill", R"(,"colour":"blue")")) << true
            << Definitions{seed("Vibe", "Chill")};

        // Written by hand because tag() puts shownByDefault in. One faulty tag makes the whole
        // file fail, not just that tag.
        const QByteArray noDefault = R"({"section":"Vibe","name":"Chill","definition":"d","appleGenres":[]})";
        QTest::newRow("a tag without shownByDefault") << seedWith(noDefault) << false << Definitions{};
        QTest::newRow("a group that is no text")
            << seedWith(tag("Vibe", "Chill", R"(,"group":3)")) << false << Definitions{};
        QTest::newRow("an Apple genre that is no text")
            << seedWith(R"({"section":"Vibe","name":"C","definition":"d","shownByDefault":true,"appleGenres":[1]})")
            << false << Definitions{};
        QTest::newRow("a tag that is no object") << seedWith(R"("Chill")") << false << Definitions{};
        // Even with empty tags and sections, the presets key has to be there.
        QTest::newRow("no presets")
            << QByteArray(R"({"source":"s","mvpSections":[],"tags":[]})") << false << Definitions{};
        QTest::newRow("a preset without a recipe")
            << QByteArray(R"({"source":"s","mvpSections":[],"tags":[],"presets":[{"name":"P","shownByDefault":true}]})")
            << false << Definitions{};
        QTest::newRow("source that is no text")
            << QByteArray(R"({"source":1,"mvpSections":[],"tags":[],"presets":[]})") << false
            << Definitions{};
        QTest::newRow("not an object") << QByteArray("[]") << false << Definitions{};
        QTest::newRow("not JSON") << QByteArray("{\"source\":") << false << Definitions{};
    }
    void decode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, loads);
        QFETCH(Definitions, definitions);

        const std::optional<SeedFile> seed = SeedFile::decode(json);
        QCOMPARE(seed.has_value(), loads);
        // In rows that must fail, the definitions column is a filler and is not looked at.
        if (seed)
            QCOMPARE(seed->definitions(), definitions);
    }

    void loadFailures()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QCOMPARE(SeedFile::load(folder.filePath("missing.json")).error(), SeedFile::LoadError::fileNotFound);
        // A folder exists but cannot be read as a file, which gives a different error from a
        // missing path.
        QCOMPARE(SeedFile::load(folder.path()).error(), SeedFile::LoadError::unreadable);

        QFile broken(folder.filePath("tags.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Valid JSON that lacks required keys, so the failure comes from decoding and not from
        // reading.
        broken.write(R"({"source":"s"})");
        broken.close();
        QCOMPARE(SeedFile::load(broken.fileName()).error(), SeedFile::LoadError::undecodable);
    }

    // Each load reads the file again.
    void loadReadsTheFileEachTime()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("tags.json");
        // Both rounds use one path, so a result remembered from the first would still say "Chill"
        // in the second.
        for (const char *name : {"Chill", "Dark"}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(seedWith(tag("Vibe", name)));
            // Closing writes out the buffered text; before that, load could find the file empty.
            file.close();
            QCOMPARE(SeedFile::load(path)->definitions(), Definitions{seed("Vibe", name)});
        }
    }

    void definitionCodedForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<TagDefinition>("definition");
        QTest::addColumn<QByteArray>("encoded");

        const TagDefinition late{"Late Night", "Vibe", "", true, std::nullopt};
        // The keys stand in alphabetical order because QJsonObject keeps them sorted, and the text
        // is compared byte for byte.
        const QByteArray lateJson = R"({"definition":"","isUserDefined":true,"name":"Late Night","section":"Vibe"})";
        QTest::newRow("without group") << lateJson << true << late << lateJson;
        // A null group decodes to none, and encoding leaves the key out instead of writing null,
        // so the result is lateJson and not the input.
        QTest::newRow("with a null group")
            << QByteArray(R"({"definition":"","group":null,"isUserDefined":true,"name":"Late Night","section":"Vibe"})")
            << true << late << lateJson;
        const QByteArray grouped = R"({"definition":"x","group":"Occasion","isUserDefined":false,"name":"Braai","section":"Vibe"})";
        QTest::newRow("with a group")
            << grouped << true << TagDefinition{"Braai", "Vibe", "x", false, QString("Occasion")} << grouped;
        QTest::newRow("isUserDefined missing")
            << QByteArray(R"({"definition":"","name":"N","section":"Vibe"})") << false << TagDefinition{}
            << QByteArray();
        // A JSON number is not taken as a boolean, so 1 fails like a missing key.
        QTest::newRow("isUserDefined as a number")
            << QByteArray(R"({"definition":"","isUserDefined":1,"name":"N","section":"Vibe"})") << false
            << TagDefinition{} << QByteArray();
        QTest::newRow("a group that is no text")
            << QByteArray(R"({"definition":"","group":[],"isUserDefined":true,"name":"N","section":"Vibe"})")
            << false << TagDefinition{} << QByteArray();
        QTest::newRow("not an object") << QByteArray(R"(["N"])") << false << TagDefinition{} << QByteArray();
    }
    void definitionCodedForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(TagDefinition, definition);
        QFETCH(QByteArray, encoded);

        const QJsonDocument document = QJsonDocument::fromJson(json);
        // A QJsonDocument has an object or an array at its top; the array branch carries the "not
        // an object" row through to fromJson.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object())
                                                     : QJsonValue(document.array());
        const std::optional<TagDefinition> decoded = TagDefinition::fromJson(value);
        QCOMPARE(decoded.has_value(), decodes);
        if (!decoded)
            return;
        QCOMPARE(*decoded, definition);
        QCOMPARE(QJsonDocument(decoded->toJson()).toJson(QJsonDocument::Compact), encoded);
    }

    void definitionIdentityAndEquality()
    {
        const TagDefinition chill{"Chill", "Vibe", "d", false, std::nullopt};
        TagDefinition loud = chill;
        loud.name = "CHILL";
        QCOMPARE(loud.id(), chill.id());
        // Sharing an identity does not make two definitions equal: the comparison takes the name
        // as written.
        QVERIFY(loud != chill);
        TagDefinition grouped = chill;
        // An optional holding a null string still has a value, so it is unequal to an optional
        // without one.
        grouped.group = QString();
        QVERIFY(grouped != chill);
    }
};

QTEST_GUILESS_MAIN(TestSeedTags)
#include "tst_seedtags.moc"
