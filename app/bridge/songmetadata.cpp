/*
 * Reads one song's fields from the player into an editable record plus ready-made fact texts, and
 * writes edits back. load() asks for a fixed list of properties in one script, and
 * detailsFromReply() picks the reply apart by position, so the list and the positions must change
 * together. The Comments text is split there: the free text becomes editable while the tag block
 * is kept aside. save() compares the edited record with the one loaded, turns the differences into
 * statements, rejoins the comment with the player's present tag block and sends a single script.
 */
#include "songmetadata.h"

#include "applescriptrunner.h"
#include "musicwriter.h"
#include "scripttext.h"
#include "tagblock.h"
#include "textrules.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace SongMetadata {
namespace {

// Must equal the number of names in properties(); otherwise detailsFromReply() rejects the reply
// as unexpected.
constexpr qsizetype propertyCount = 26;
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// counts as two.
constexpr qsizetype commentLimit = 255;

// The order fixes the positions read in detailsFromReply(), counted from 1: "comment" is 15 and
// "cloud status" is 26. A name inserted in the middle shifts all positions after it.
const QStringList &properties()
{
    static const QStringList names{
        QStringLiteral("name"),         QStringLiteral("artist"),       QStringLiteral("album"),
        QStringLiteral("album artist"), QStringLiteral("composer"),     QStringLiteral("genre"),
        QStringLiteral("year"),         QStringLiteral("track number"), QStringLiteral("track count"),
        QStringLiteral("disc number"),  QStringLiteral("disc count"),   QStringLiteral("bpm"),
        QStringLiteral("favorited"),    QStringLiteral("disliked"),     QStringLiteral("comment"),
        QStringLiteral("duration"),     QStringLiteral("rating"),       QStringLiteral("rating kind"),
        QStringLiteral("played count"), QStringLiteral("played date"),  QStringLiteral("skipped count"),
        QStringLiteral("date added"),   QStringLiteral("kind"),         QStringLiteral("bit rate"),
        QStringLiteral("sample rate"),  QStringLiteral("cloud status")};
    return names;
}

// A text field of SongEdit with the player property it is written to.
struct TextField
{
    QString SongEdit::*field;
    const char *property;
};
// The member pointers let one loop compare a field in both records and write it to its property.
constexpr TextField textFields[] = {
    {&SongEdit::title, "name"},          {&SongEdit::artist, "artist"},
    {&SongEdit::album, "album"},         {&SongEdit::albumArtist, "album artist"},
    {&SongEdit::composer, "composer"},   {&SongEdit::genre, "genre"},
};

// A numeric field, with its player property and the label used in messages.
struct NumberField
{
    QString SongEdit::*field;
    const char *property;
    const char *label;
};
constexpr NumberField numberFields[] = {
    {&SongEdit::year, "year", "Year"},
    {&SongEdit::trackNumber, "track number", "Track"},
    {&SongEdit::trackCount, "track count", "Track count"},
    {&SongEdit::discNumber, "disc number", "Disc"},
    {&SongEdit::discCount, "disc count", "Disc count"},
    {&SongEdit::bpm, "bpm", "BPM"},
};

const QString dash = QStringLiteral("\u2014");

// Zero and negative numbers become the empty text; in the other direction changedFieldStatements()
// writes an emptied field as 0, so a cleared field also loads as empty.
QString positiveNumberText(const AppleEventDescriptor &item)
{
    const int value = integerOrZero(item);
    return value > 0 ? QString::number(value) : QString();
}

// The time is shown in the local time zone and the user's locale; an absent or invalid date gives
// the dash.
QString dateText(const AppleEventDescriptor &item)
{
    const std::optional<QDateTime> date = optionalDate(item);
    if (!date || !date->isValid())
        return dash;
    return QLocale().toString(date->toLocalTime(), QLocale::ShortFormat);
}

// Fractions of a second are cut off and minutes are not split into hours: 245.9 gives "4:05" and
// 3900 gives "65:00".
QString lengthText(const AppleEventDescriptor &item)
{
    const double seconds = std::trunc(realOrZero(item));
    // Converting a NaN, an infinity or an out-of-range double to an integer is undefined, so such
    // lengths count as 0 and show as "0:00".
    const qint64 whole = std::isfinite(seconds) && std::abs(seconds) < double(std::numeric_limits<int>::max())
        ? qint64(seconds)
        : 0;
    return QString::asprintf("%d:%02d", int(whole / 60), int(whole % 60));
}

QString ratingText(const AppleEventDescriptor &rating, const AppleEventDescriptor &kind)
{
    const int value = integerOrZero(rating);
    if (value < 1)
        return QStringLiteral("None");
    // Halves round up, so 50 / 20 = 2.5 gives three stars, while a value from 1 to 9 rounds to
    // none and leaves the text empty.
    const int stars = int(std::round(value / 20.0));
    QString text(stars, QChar(0x2605));
    if (stars > 0 && fourCharString(kind) == QLatin1String("kRtC"))
        text += QStringLiteral(" (from album rating)");
    return text;
}

QString qualityText(const AppleEventDescriptor &bitRate, const AppleEventDescriptor &sampleRate)
{
    QStringList parts;
    if (const int kbps = integerOrZero(bitRate); kbps >= 1)
        parts.append(QString::number(kbps) + QStringLiteral(" kbps"));
    // Integer division drops the remainder: 44100 shows as "44 kHz".
    if (const int hz = integerOrZero(sampleRate); hz >= 1)
        parts.append(QString::number(hz / 1000) + QStringLiteral(" kHz"));
    return parts.isEmpty() ? dash : parts.join(QStringLiteral(" \u00B7 "));
}

QString cloudStatusText(const AppleEventDescriptor &status)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("kPur"), QStringLiteral("Purchased")},
        {QStringLiteral("kMat"), QStringLiteral("Matched")},
        {QStringLiteral("kUpl"), QStringLiteral("Uploaded")},
        {QStringLiteral("kRej"), QStringLiteral("Ineligible")},
        {QStringLiteral("kRem"), QStringLiteral("Removed")},
        {QStringLiteral("kErr"), QStringLiteral("Error")},
        {QStringLiteral("kDup"), QStringLiteral("Duplicate")},
        {QStringLiteral("kSub"), QStringLiteral("Apple Music")},
        {QStringLiteral("kPrR"), QStringLiteral("Pre-release")},
        {QStringLiteral("kRev"), QStringLiteral("No longer available")},
        {QStringLiteral("kUpP"), QStringLiteral("Not uploaded")},
    };
    // A code that is not in the table shows as the dash.
    return names.value(fourCharString(status), dash);
}

// The rendered block of a Comments text's entries, or the empty text.
QString renderedBlock(const ParsedComment &parsed)
{
    return TagBlock::render(parsed.entries).value_or(QString());
}

} // namespace

std::optional<qint64> wholeNumber(const QString &text)
{
    // \z, not $: a $ would also match before a final line break.
    static const QRegularExpression form(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // The pattern admits ASCII digits with an optional sign, so "+7" passes while "1 000" and
    // "7.5" do not. A text of the right form can still exceed 64 bits, which the conversion
    // reports through ok.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

// The statements for every changed field but the comment; throws notANumber.
QStringList changedFieldStatements(const SongEdit &edited, const SongEdit &original)
{
    // Unchanged fields get no statement, so a value altered in the player since loading is not
    // overwritten with the old one.
    QStringList statements;
    for (const TextField &f : textFields) {
        if (edited.*f.field != original.*f.field)
            statements.append(QStringLiteral("set ") + QLatin1String(f.property)
                              + QStringLiteral(" of t to ") + AppleScriptRunner::quoted(edited.*f.field));
    }
    for (const NumberField &f : numberFields) {
        if (edited.*f.field == original.*f.field)
            continue;
        const QString text = TextRules::trimmedHorizontalSpace(edited.*f.field);
        // An emptied field is written as 0. The comparison above uses the raw text, so "7" edited
        // to " 7" still yields a statement, with the value 7.
        const std::optional<qint64> number = text.isEmpty() ? 0 : wholeNumber(text);
        if (!number)
            throw SaveError::notANumber(QLatin1String(f.label));
        statements.append(QStringLiteral("set ") + QLatin1String(f.property)
                          + QStringLiteral(" of t to ") + QString::number(*number));
    }
    if (edited.favorited != original.favorited)
        statements.append(QStringLiteral("set favorited of t to ") + ScriptText::flagWord(edited.favorited));
    if (edited.disliked != original.disliked)
        statements.append(QStringLiteral("set disliked of t to ") + ScriptText::flagWord(edited.disliked));
    return statements;
}

QString loadScript(const QString &specifier)
{
    // The properties are returned as one list in a single reply, in the order of properties().
    QStringList list;
    for (const QString &property : properties())
        list.append(property + QStringLiteral(" of t"));
    return ScriptText::onTrack(specifier, {QStringLiteral("return {") + list.join(QStringLiteral(", "))
                                           + QLatin1Char('}')});
}

} // namespace

SaveError SaveError::notANumber(const QString &label) { return {Kind::notANumber, label, 0}; }

SaveError SaveError::commentTooLong(qsizetype length) { return {Kind::commentTooLong, {}, length}; }

// A bad number in the disc field reads "Disc must be a whole number (or empty)."
QString SaveError::description() const
{
    switch (m_kind) {
    case Kind::notANumber:
        return m_label + QStringLiteral(" must be a whole number (or empty).");
    case Kind::commentTooLong:
        return QStringLiteral("Comments would be ") + QString::number(m_length)
            + QStringLiteral(" characters; Music allows 255.");
    }
    return {};
}

SongDetails detailsFromReply(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    // The count is checked before any item is read, since the positions below index the list
    // directly, up to 26.
    if (items.size() != propertyCount)
        throw AppleScriptError::unexpectedResult(QStringLiteral("song details"));
    const auto at = [&](int position) -> const AppleEventDescriptor & { return items[position - 1]; };

    SongDetails details;
    SongEdit &edit = details.edit;
    edit.title = stringOrEmpty(at(1));
    edit.artist = stringOrEmpty(at(2));
    edit.album = stringOrEmpty(at(3));
    edit.albumArtist = stringOrEmpty(at(4));
    edit.composer = stringOrEmpty(at(5));
    edit.genre = stringOrEmpty(at(6));
    edit.year = positiveNumberText(at(7));
    edit.trackNumber = positiveNumberText(at(8));
    edit.trackCount = positiveNumberText(at(9));
    edit.discNumber = positiveNumberText(at(10));
    edit.discCount = positiveNumberText(at(11));
    edit.bpm = positiveNumberText(at(12));
    edit.favorited = booleanOrFalse(at(13));
    edit.disliked = booleanOrFalse(at(14));

    const QString comment = stringOrEmpty(at(15));
    const ParsedComment parsed = TagBlock::parse(comment);
    // With a block, the text on both sides of it is joined and trimmed for editing, and the block
    // goes to details.tagBlock. Without one, the comment is kept exactly as stored, outer spaces
    // included.
    if (parsed.hasBlock) {
        edit.commentText = TextRules::trimmedHorizontalSpace(QString(parsed.textBefore + parsed.textAfter));
        details.tagBlock = renderedBlock(parsed);
    } else {
        edit.commentText = comment;
    }

    const QString kind = stringOrEmpty(at(23));
    details.facts = {
        {QStringLiteral("Length"), lengthText(at(16))},
        {QStringLiteral("Rating"), ratingText(at(17), at(18))},
        {QStringLiteral("Plays"), QString::number(integerOrZero(at(19)))},
        {QStringLiteral("Last played"), dateText(at(20))},
        {QStringLiteral("Skips"), QString::number(integerOrZero(at(21)))},
        {QStringLiteral("Date added"), dateText(at(22))},
        {QStringLiteral("Kind"), kind.isEmpty() ? dash : kind},
        {QStringLiteral("Quality"), qualityText(at(24), at(25))},
        {QStringLiteral("iCloud status"), cloudStatusText(at(26))},
    };
    return details;
}

// The ID is taken by value because the coroutine may outlive the caller's argument. A malformed
// one throws from trackSpecifier() before any script is run.
QCoro::Task<SongDetails> load(QString persistentID)
{
    const QString source = loadScript(MusicWriter::trackSpecifier(persistentID));
    co_return co_await AppleScriptRunner::shared().run<SongDetails>(source, detailsFromReply);
}

// The ID, the numbers and the comment length are all checked before the writing script runs, so a
// refused edit leaves the song as it was. The result is the comment text that was sent, not one
// read back; it is absent when the comment was not edited, even if other fields were written.
QCoro::Task<std::optional<QString>> save(SongEdit edited, SongEdit original, QString persistentID)
{
    const QString specifier = MusicWriter::trackSpecifier(persistentID);
    QStringList statements = changedFieldStatements(edited, original);
    std::optional<QString> written;
    if (edited.commentText != original.commentText) {
        // The tag block is taken from the player now, so tags written since loading stay.
        const QString current = co_await MusicWriter::currentComment(persistentID);
        // Text comes first, then the block, with one space between them; an empty part is left out
        // so no stray space remains. With both empty the comment is cleared. A text of 200
        // characters and a block of 60 make 261, which is over the limit and throws.
        QStringList parts;
        if (const QString text = TextRules::trimmedHorizontalSpace(edited.commentText); !text.isEmpty())
            parts.append(text);
        if (const QString block = renderedBlock(TagBlock::parse(current)); !block.isEmpty())
            parts.append(block);
        const QString comment = parts.join(QLatin1Char(' '));
        if (comment.size() > commentLimit)
            throw SaveError::commentTooLong(comment.size());
        statements.append(QStringLiteral("set comment of t to ") + AppleScriptRunner::quoted(comment));
        written = comment;
    }
    // No difference between the two records means no script is sent.
    if (statements.isEmpty())
        co_return std::nullopt;
    const QString source = ScriptText::onTrack(specifier, statements);
    co_await AppleScriptRunner::shared().run<void>(source, {});
    co_return written;
}

} // namespace SongMetadata
