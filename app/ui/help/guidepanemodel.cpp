/*
 * Builds both guide pages as nested maps and lists that a view can draw without knowing the
 * subject. Small builders turn fixed texts and rows from GenreData and VibeData into blocks, each
 * tagged with a kind; section() gathers blocks under a numbered heading; genreSections() and
 * vibeSections() put a page together. rows() then flattens those sections for a list view. The
 * object holds no page data of its own: the chosen page lives in the settings, and shownChanged
 * tells bindings to fetch the content again.
 */
#include "guidepanemodel.h"

#include "featureusage.h"
#include "genredata.h"
#include "helptext.h"
#include "userdefaults.h"
#include "vibedata.h"

#include <QColor>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// One palette for both pages. The colours travel inside the maps, and a heading and its blocks
// each carry their own, so recolouring a section means changing both.
const QColor blue(10, 132, 255);
const QColor green(48, 209, 88);
const QColor orange(255, 179, 64);
const QColor purple(191, 90, 242);
const QColor grey(161, 161, 168);

using Block = QVariantMap;

// Takes the fields by value and adds the kind last, so it replaces a field that happens to be
// called kind. The kind is what tells one entry from another in the flat list of rows(), where
// "heading" is taken by the section headings and must not be used for a block.
Block block(const QString &kind, QVariantMap fields)
{
    fields.insert(u"kind"_s, kind);
    return fields;
}

// The text goes in as written: unlike callout() and bullets(), a paragraph or note does not have
// markdown marks turned into styling.
Block paragraph(const QString &text) { return block(u"paragraph"_s, {{u"text"_s, text}}); }
Block note(const QString &text) { return block(u"note"_s, {{u"text"_s, text}}); }
Block callout(const QString &markdown, const QColor &color)
{
    return block(u"callout"_s, {{u"text"_s, HelpText::styled(markdown)}, {u"color"_s, color}});
}
Block bullets(const QStringList &items)
{
    QStringList styled;
    for (const QString &item : items)
        styled << HelpText::styled(item);
    return block(u"bullets"_s, {{u"items"_s, styled}});
}

// A striped table: the first, third, fifth … rows shaded.
Block table(const QList<QPair<QString, QString>> &pairs, const QColor &color)
{
    QVariantList rows;
    // Counting starts at 0, so even indexes are the odd-numbered rows: of four rows, those at 0
    // and 2 are shaded and those at 1 and 3 are not.
    for (qsizetype i = 0; i < pairs.size(); ++i)
        rows << QVariantMap{{u"left"_s, pairs.at(i).first}, {u"right"_s, pairs.at(i).second}, {u"shaded"_s, i % 2 == 0}};
    return block(u"table"_s, {{u"rows"_s, rows}, {u"color"_s, color}});
}

// Numbers the cards from 1 in list order, so inserting a principle renumbers the ones after it.
Block principles(const QList<QPair<QString, QString>> &pairs, const QColor &color)
{
    QVariantList cards;
    for (qsizetype i = 0; i < pairs.size(); ++i)
        cards << QVariantMap{{u"number"_s, int(i + 1)}, {u"title"_s, pairs.at(i).first}, {u"text"_s, pairs.at(i).second}};
    return block(u"principles"_s, {{u"cards"_s, cards}, {u"color"_s, color}});
}

// Makes the cards of a "terms" block out of vibe tags. genreSections() fills the same kind of
// block by hand from GenreData, so the keys name, text and chips have to stay alike in both.
Block terms(const QList<VibeData::Tag> &tags, const QColor &color)
{
    QVariantList cards;
    for (const VibeData::Tag &tag : tags)
        cards << QVariantMap{{u"name"_s, tag.name}, {u"text"_s, tag.text}, {u"chips"_s, tag.related}};
    return block(u"terms"_s, {{u"cards"_s, cards}, {u"color"_s, color}});
}

Block chipBlock(const QString &title, const QStringList &chips, const QColor &color)
{
    return block(u"chipBlock"_s, {{u"title"_s, title}, {u"chips"_s, chips}, {u"color"_s, color}});
}

// Assembles one section; the number is given by the caller and not checked. numberText pads it to
// two digits with a zero, so 7 becomes 07 and 12 stays 12. An empty intro is still stored under
// its key, so a reader finds the same six keys in each section.
QVariantMap section(int number, const QString &title, const QColor &color, const QString &intro, const QVariantList &blocks)
{
    return {{u"number"_s, number}, {u"numberText"_s, QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'))},
            {u"title"_s, title}, {u"color"_s, color}, {u"intro"_s, intro}, {u"blocks"_s, blocks}};
}

QVariantMap level(const QString &label, const QString &value, const QString &note, const QColor &color)
{
    return {{u"label"_s, label}, {u"value"_s, value}, {u"note"_s, note}, {u"color"_s, color}};
}

QVariantMap dimension(const QString &name, const QString &question, const QString &text, const QString &icon,
                      const QColor &color)
{
    return {{u"name"_s, name}, {u"question"_s, question}, {u"text"_s, text}, {u"icon"_s, icon}, {u"color"_s, color}};
}

// Uses the tag's shortText where terms() uses the full text, so the same VibeData lists serve both
// the cards of sections 2 to 4 and the starting vocabulary of section 5.
QVariantMap seedColumn(const QString &name, const QList<VibeData::Tag> &tags, const QColor &color)
{
    QVariantList rows;
    for (const VibeData::Tag &tag : tags)
        rows << QVariantMap{{u"name"_s, tag.name}, {u"short"_s, tag.shortText}};
    return {{u"name"_s, name}, {u"tags"_s, rows}, {u"color"_s, color}};
}

// The lists that need a loop are prepared first, so that the return statement reads in page order.
// The section numbers are literals and have to be kept in step when a section is added or moved.
QVariantList genreSections()
{
    QVariantList genres;
    for (const GenreData::Genre &g : GenreData::genres())
        genres << QVariantMap{{u"name"_s, g.name}, {u"text"_s, g.text}, {u"chips"_s, g.subs}};
    QVariantList families;
    for (qsizetype i = 0; i < GenreData::taxonomy().size(); ++i)
        families << QVariantMap{{u"number"_s, int(i + 1)}, {u"name"_s, GenreData::taxonomy().at(i).first},
                                {u"subs"_s, GenreData::taxonomy().at(i).second}};
    // For the blocks of a section a bare brace list is enough, since the parameter is a
    // QVariantList. Where cards are a value inside a map, QVariantList is written out, because the
    // value there is a plain QVariant.
    return {
        section(1, u"Two levels"_s, blue, {},
                {block(u"levels"_s,
                       {{u"cards"_s,
                         QVariantList{level(u"Genre"_s, u"Rock"_s, u"The broad musical category."_s, blue),
                                      level(u"Subgenre"_s, u"Alternative Rock"_s, u"A more specific style within it."_s, purple),
                                      level(u"Vibe"_s, u"Energetic \u00B7 Nostalgic \u00B7 Drive"_s,
                                            u"How it feels, when to play it."_s, orange)}}}),
                 paragraph(u"A song can have more than one genre influence, and genres often overlap."_s)}),
        section(2, u"The main genres"_s, blue,
                u"A practical starting vocabulary covering the major musical traditions found in most libraries."_s,
                {block(u"terms"_s, {{u"cards"_s, genres}, {u"color"_s, blue}}),
                 note(u"These are broad musical families. Some subgenres could equally be treated as independent genres "
                      u"in a more specialised library."_s)}),
        section(3, u"Alternative & Indie classifications"_s, purple,
                u"Useful labels that don't fit neatly into one family and often overlap with other genres. Use them "
                u"alongside the main genres."_s,
                {table(GenreData::alternatives(), purple)}),
        section(4, u"Choosing a genre and subgenre"_s, green,
                u"Classify consistently without trying to capture every influence."_s,
                {principles(GenreData::choosing(), green)}),
        section(5, u"How this taxonomy was developed"_s, grey, {},
                {paragraph(u"The starting categories follow the musical families that music databases and streaming "
                           u"services commonly recognise, brought together into a practical structure rather than every "
                           u"specialist genre. The selection aims to:"_s),
                 bullets(GenreData::aims()),
                 note(u"Genre boundaries are not always definitive. Music evolves, genres influence each other, and new "
                      u"subgenres emerge."_s)}),
        section(6, u"Make it your own"_s, orange, {},
                {paragraph(u"The genre list is a starting point, not a restriction. Add subgenres when music deserves a "
                           u"more specific label, or new genres for styles your library has that are not represented. "
                           u"An Electronic fan might separate Deep House, Progressive House, Melodic Techno and Trance; "
                           u"someone into African music might add Amapiano, Kwaito, Afrobeat, Afrobeats and Maskandi."_s),
                 callout(u"**Genre** tells you what kind of music it is; **Subgenre** tells you what particular style it "
                         u"represents; **Vibe** tells you how it feels and when you might want to listen to it."_s,
                         orange)}),
        section(7, u"Full Genre & Subgenre Taxonomy"_s, blue,
                u"Reference for more nuanced classification \u00B7 two levels \u00B7 version 1.0. Sub-subgenres are in "
                u"brackets."_s,
                {block(u"taxonomy"_s, {{u"rows"_s, families}})}),
        section(8, u"Classification notes"_s, purple, u"A few deliberate overlaps:"_s, {bullets(GenreData::notes())}),
        section(9, u"Recommended tagging approach"_s, green, {},
                {table(GenreData::approach(), green),
                 callout(u"The taxonomy should help you **find music**, not become an exercise in classifying every "
                         u"possible influence."_s,
                         green)}),
    };
}

// Sections 2 to 4 take one dimension each and follow one pattern: the starting tags as terms, then
// the further options as a chip block, both in the dimension's colour. Feel has its grid in front
// of them.
QVariantList vibeSections()
{
    // Names for the three dimension colours, so that Feel, Character and Occasion keep the same
    // colour in the opening cards, their own sections, the starting vocabulary and the examples.
    const QColor feel = blue;
    const QColor character = purple;
    const QColor occasion = orange;
    QVariantList grid;
    // One entry per energy level with its cells. The tones are sent separately in the feelGrid
    // block, so only the position of a cell links it to its tone: the cells have to follow the
    // order of feelTones().
    for (const auto &[energy, cells] : VibeData::feelRows())
        grid << QVariantMap{{u"label"_s, energy}, {u"cells"_s, cells}};
    QVariantList examples;
    for (const VibeData::Example &e : VibeData::examples()) {
        QVariantList lists;
        // A QStringList becomes a single QVariant here, so the lists stay nested instead of being
        // joined. They carry no dimension name; the colours sent with the examples are in the
        // order feel, character, occasion, and the tag lists have to follow that order.
        for (const QStringList &tags : e.tags)
            lists << tags;
        examples << QVariantMap{{u"title"_s, e.title}, {u"tags"_s, lists}};
    }
    return {
        section(1, u"Three dimensions"_s, purple, {},
                {block(u"dimensions"_s,
                       {{u"cards"_s,
                         QVariantList{dimension(u"Feel"_s, u"How does it make you feel?"_s,
                                                u"The emotional mood and energy of the music."_s, u"waveform.path.ecg"_s, feel),
                                      dimension(u"Character"_s, u"What personality does it have?"_s,
                                                u"The atmosphere or distinctive quality of the music."_s,
                                                u"theatermasks.fill"_s, character),
                                      dimension(u"Occasion"_s, u"When would you play it?"_s,
                                                u"The activities, situations or moments it suits."_s, u"calendar"_s,
                                                occasion)}}}),
                 block(u"subheading"_s, {{u"text"_s, u"Guiding principles"_s}}), bullets(VibeData::principles())}),
        section(2, u"Feel"_s, feel,
                u"Two underlying characteristics: energy (how intense or relaxed) and emotional tone (dark, neutral or "
                u"bright). A song can be energetic but dark, or gentle but uplifting."_s,
                {block(u"feelGrid"_s, {{u"rows"_s, grid}, {u"tones"_s, VibeData::feelTones()}, {u"color"_s, feel}}),
                 terms(VibeData::feel(), feel), chipBlock(u"Other Feel options"_s, VibeData::otherFeel(), feel)}),
        section(3, u"Character"_s, character,
                u"What makes the music distinctive, and often the most subjective. A song might be Chill in Feel but "
                u"Soulful in Character."_s,
                {terms(VibeData::character(), character),
                 chipBlock(u"Other Character options"_s, VibeData::otherCharacter(), character),
                 note(u"Some of these overlap with the starting tags. That is intentional: pick the more specific word "
                      u"when it matters to you."_s)}),
        section(4, u"Occasion"_s, occasion,
                u"The listening context rather than the music itself. A song might be Melancholic and Nostalgic, yet "
                u"perfect for a long drive."_s,
                {terms(VibeData::occasion(), occasion),
                 chipBlock(u"Other Occasion options"_s, VibeData::otherOccasion(), occasion),
                 note(u"Occasion is particularly personal: create tags for situations that matter in your life."_s)}),
        section(5, u"Starting vocabulary"_s, green,
                u"Twenty tags as a practical starting point, not a fixed or exhaustive list."_s,
                {block(u"seedColumns"_s,
                       {{u"columns"_s, QVariantList{seedColumn(u"Feel"_s, VibeData::feel(), feel),
                                                    seedColumn(u"Character"_s, VibeData::character(), character),
                                                    seedColumn(u"Occasion"_s, VibeData::occasion(), occasion)}}})}),
        section(6, u"How to apply it"_s, purple,
                u"Use the three dimensions independently. A song needn't have a tag in every one, and can have several "
                u"in one."_s,
                {block(u"examples"_s, {{u"cards"_s, examples}, {u"colors"_s, QVariantList{feel, character, occasion}}})}),
        section(7, u"Tagging guidelines"_s, green, {}, {principles(VibeData::guidelines(), green)}),
        section(8, u"Important distinctions"_s, blue, {}, {table(VibeData::distinctions(), blue)}),
        section(9, u"The philosophy"_s, grey, {},
                {paragraph(u"The framework combines established mood vocabulary with practical listening situations. "
                           u"Music catalogues separate moods (how music sounds and feels) from themes, activities or "
                           u"events, and streaming services group listening around moods and activities. Music-emotion "
                           u"research commonly describes music by valence (positivity) and arousal (energy), which "
                           u"supports the structure of Feel."_s),
                 callout(u"Not a copy of any commercial taxonomy: a **simple, useful and extensible** personal "
                         u"classification."_s,
                         purple)}),
    };
}

} // namespace

GuidePaneModel::GuidePaneModel(QObject *parent) : QObject(parent) {}

QString GuidePaneModel::shown() const
{
    // A key that was never stored gives an empty string and so the genre page. The comparison is
    // case-sensitive: "vibe" in lower case also ends as Genre.
    return QSettings().value(shownKey).toString() == u"Vibe" ? u"Vibe"_s : u"Genre"_s;
}

void GuidePaneModel::setShown(const QString &page)
{
    // The old page has to be read before the write. Pages are compared as shown() resolves them,
    // not as they are stored: writing an unknown name while Genre is shown changes the setting but
    // sends no signal, as the page stays the same.
    const QString before = shown();
    UserDefaults::set(QSettings(), shownKey, page);
    if (shown() != before)
        emit shownChanged();
}

QVariantList GuidePaneModel::pages()
{
    return {QVariantMap{{u"value"_s, u"Genre"_s}, {u"label"_s, u"Genre"_s}},
            QVariantMap{{u"value"_s, u"Vibe"_s}, {u"label"_s, u"Vibe"_s}}};
}

QVariantMap GuidePaneModel::hero(const QString &page)
{
    // Whatever is not "Vibe" falls through to the genre banner, as it does in sections(), so
    // banner and sections match for an unknown name. Both maps carry the same keys.
    if (page == u"Vibe")
        return {{u"title"_s, u"Music Vibe Taxonomy"_s},
                {u"subtitle"_s, u"Framework, structure & tagging options \u00B7 version 1.0"_s},
                {u"icon"_s, u"sparkles"_s},
                {u"color"_s, purple},
                {u"lead"_s, u"Vibe describes how a song feels, what character it has and the situations it suits. Genre "
                            u"is what kind of music it is; Vibe is the experience of listening to it. Two Rock songs can "
                            u"have completely different vibes."_s}};
    return {{u"title"_s, u"Music Genres & Subgenres"_s},
            {u"subtitle"_s, u"A short guide to the Genre taxonomy"_s},
            {u"icon"_s, u"guitars.fill"_s},
            {u"color"_s, blue},
            {u"lead"_s, u"Genre is a song's musical style or tradition: its instrumentation, rhythm, vocals, structure, "
                        u"production and cultural influences. Vibe is how music feels or when you might listen to it; "
                        u"Genre is what kind of music it is."_s}};
}

QVariantList GuidePaneModel::sections(const QString &page)
{
    return page == u"Vibe" ? vibeSections() : genreSections();
}

// Puts each heading directly before its blocks in one flat list. The genre page has nine sections
// with 15 blocks and gives 24 rows; the vibe page has nine with 18 blocks and gives 27.
QVariantList GuidePaneModel::rows(const QString &page)
{
    QVariantList list;
    for (const QVariant &entry : sections(page)) {
        QVariantMap heading = entry.toMap();
        // take() removes the blocks from the copied heading, so they do not appear a second time
        // inside it.
        const QVariantList blocks = heading.take(u"blocks"_s).toList();
        heading.insert(u"kind"_s, u"heading"_s);
        list << heading;
        // Adding a QVariantList appends its entries one by one, while the map above goes in as one
        // entry.
        list << blocks;
    }
    return list;
}

void GuidePaneModel::nameEditorOpened()
{
    FeatureUsage::shared().record(FeatureID::editNames);
}
