/*
 * Builds the JSON request that asks a model for the vibes of one song, and turns the reply bytes
 * into an answer or a reason for failure. requestBody joins the instructions of systemText, the
 * song's facts from userText and the schema from answerSchema; instructions and schema are made
 * from the same vibe list, so the names the model reads are the names it may return. parse goes
 * the other way: stop reason first, then the closing text, then the answer inside that text. The
 * functions keep no state between calls.
 */
#include "vibeprompt.h"

#include <QJsonArray>
#include <QJsonDocument>

QStringList VibeSongFacts::factNames() const
{
    QStringList names;
    // Two fields can stand behind one name: either genre gives "genre", and listeners or playcount
    // gives "playCounts". Only presence counts, so a tag list that is set but empty is named too.
    if (genre || appleGenre)
        names.append(QStringLiteral("genre"));
    if (year)
        names.append(QStringLiteral("year"));
    if (songTags)
        names.append(QStringLiteral("songTags"));
    if (artistTags)
        names.append(QStringLiteral("artistTags"));
    if (listeners || playcount)
        names.append(QStringLiteral("playCounts"));
    return names;
}

namespace VibePrompt {

namespace {

QJsonArray stringArray(const QStringList &list) { return QJsonArray::fromStringList(list); }

// The schema of a string that may only be one of the given values.
QJsonObject stringEnum(const QStringList &values)
{
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), stringArray(values)}};
}

// Each tag is cut on its own, so the joined line may be longer than factTextLimit.
QString tagLine(const QStringList &tags)
{
    QStringList sent;
    for (const QString &tag : tags)
        sent.append(factText(tag, tagTextLimit));
    return sent.join(QStringLiteral(", "));
}

} // namespace

QString factText(const QString &text, qsizetype limit)
{
    QString out = text;
    for (QChar &c : out) {
        // Covers line feed, carriage return and tab as well as the Unicode line and paragraph
        // separators. Each becomes one space, so a carriage return with a line feed leaves two and
        // the length stays the same.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    // A limit below 1 is not allowed for text that is not empty, as the unit before the cut is
    // read. With limit 200 and a surrogate pair at indexes 199 and 200, the cut moves to 199 and
    // the whole pair is dropped.
    if (out.size() > limit) {
        qsizetype cut = limit;
        if (out.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        out.truncate(cut);
    }
    return out;
}

QString systemText(const QList<TagDefinition> &vibes)
{
    // The quoted words for knows, confidence and source are the ones answerSchema allows, and the
    // first two are also the raw values in the tables of viberecords.cpp. Change them together, or
    // the model is told words that the schema forbids.
    QStringList lines{
        QStringLiteral("You suggest vibes for songs in a personal music library, chosen only from the fixed list below."),
        QString(),
        QStringLiteral("First decide what you know:"),
        QStringLiteral("- \"song\": you know this specific recording (how it sounds, its mood), from memory or web search."),
        QStringLiteral("- \"artist_only\": you know the artist but not this song."),
        QStringLiteral("- \"no\": you know neither."),
        QStringLiteral("Do not guess. If knows is not \"song\", return an empty vibes list. Facts such as genre and tags "
                       "help you identify the song; they are not a substitute for knowing it."),
        QString(),
        QStringLiteral("For a known song, list the vibes that clearly fit, strongest first, each with a confidence and a "
                       "one-line reason (max 15 words) about the song itself. Leave out vibes that fit only weakly. "
                       "Usually 1\u20134 vibes fit."),
        QStringLiteral("Confidence: high = defining trait of the song; medium = clearly present; low = arguable."),
        QStringLiteral("Set source to \"web\" if you used web search, else \"memory\"."),
        QString(),
        QStringLiteral("Vibes:"),
    };
    // Without this flag a list that begins with a vibe of no group would get no heading, because
    // the empty group already equals the starting value.
    bool first = true;
    std::optional<QString> group;
    for (const TagDefinition &vibe : vibes) {
        // A heading is written whenever the group changes, so vibes of one group must stand next
        // to each other or its heading repeats. Groups A, A, none give "A:" with two lines, then
        // "Other:" with one.
        if (first || vibe.group != group)
            lines.append(vibe.group.value_or(QStringLiteral("Other")) + QLatin1Char(':'));
        first = false;
        group = vibe.group;
        lines.append(QStringLiteral("- ") + vibe.name + QStringLiteral(": ") + vibe.definition);
    }
    return lines.join(QLatin1Char('\n'));
}

QString userText(const VibeSongFacts &facts)
{
    // Title and artist are sent even when empty; the other facts get a line only when there is
    // something to say.
    QStringList lines{QStringLiteral("Title: ") + factText(facts.title),
                      QStringLiteral("Artist: ") + factText(facts.artist)};
    if (!facts.album.isEmpty())
        lines.append(QStringLiteral("Album: ") + factText(facts.album));
    if (facts.year)
        lines.append(QStringLiteral("Year: ") + QString::number(*facts.year));
    // The fraction is dropped and the seconds are padded: 245.7 becomes 4:05. There is no hour
    // part, so 3725 becomes 62:05. Zero or negative lengths are left out.
    if (facts.duration && *facts.duration > 0) {
        const qint64 seconds = qint64(*facts.duration);
        lines.append(QString::asprintf("Duration: %lld:%02lld", seconds / 60, seconds % 60));
    }
    if (facts.genre && !facts.genre->isEmpty())
        lines.append(QStringLiteral("Genre in library: ") + factText(*facts.genre));
    if (facts.appleGenre && !facts.appleGenre->isEmpty())
        lines.append(QStringLiteral("Apple Music genre: ") + factText(*facts.appleGenre));
    if (facts.songTags && !facts.songTags->isEmpty())
        lines.append(QStringLiteral("Last.fm song tags: ") + tagLine(*facts.songTags));
    if (facts.artistTags && !facts.artistTags->isEmpty())
        lines.append(QStringLiteral("Last.fm artist tags: ") + tagLine(*facts.artistTags));
    // A count of 0 is a fact and is sent; only an absent count is left out.
    if (facts.listeners)
        lines.append(QStringLiteral("Last.fm listeners: ") + QString::number(*facts.listeners));
    if (facts.playcount)
        lines.append(QStringLiteral("Last.fm plays: ") + QString::number(*facts.playcount));
    return lines.join(QLatin1Char('\n'));
}

QJsonObject answerSchema(const QStringList &vibeNames)
{
    // VibeAnswer::fromJson reads all three fields of a vibe, so all are required. The enum on name
    // keeps the model from inventing vibes.
    const QJsonObject vibe{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("additionalProperties"), false},
        {QStringLiteral("required"), stringArray({QStringLiteral("name"), QStringLiteral("confidence"),
                                                  QStringLiteral("reason")})},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("name"), stringEnum(vibeNames)},
                     {QStringLiteral("confidence"),
                      stringEnum({QStringLiteral("high"), QStringLiteral("medium"), QStringLiteral("low")})},
                     {QStringLiteral("reason"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}}}};
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("additionalProperties"), false},
            {QStringLiteral("required"),
             stringArray({QStringLiteral("knows"), QStringLiteral("source"), QStringLiteral("vibes")})},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("knows"),
                          stringEnum({QStringLiteral("song"), QStringLiteral("artist_only"), QStringLiteral("no")})},
                         {QStringLiteral("source"), stringEnum({QStringLiteral("memory"), QStringLiteral("web")})},
                         {QStringLiteral("vibes"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), vibe}}}}}};
}

QJsonObject requestBody(const VibeSongFacts &facts, const QList<TagDefinition> &vibes, VibeModel model,
                        VibeLookupSettings::Effort effort, std::optional<qint64> maxSearches)
{
    QStringList names;
    for (const TagDefinition &vibe : vibes)
        names.append(vibe.name);
    // This text depends on the vibe list alone, so it is the same for each song and can be read
    // from the prompt cache by later requests. Anything that differs by song belongs in the user
    // message, or the cache would no longer match.
    const QJsonObject system{{QStringLiteral("type"), QStringLiteral("text")},
                             {QStringLiteral("text"), systemText(vibes)},
                             {QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
                              {QStringLiteral("content"), userText(facts)}};
    // A reply that reaches max_tokens comes back with that stop reason, and parse reports it as
    // truncated.
    QJsonObject body{
        {QStringLiteral("model"), toRaw(model)},
        {QStringLiteral("max_tokens"), 4000},
        {QStringLiteral("system"), QJsonArray{system}},
        {QStringLiteral("messages"), QJsonArray{message}},
        {QStringLiteral("output_config"),
         QJsonObject{{QStringLiteral("effort"), toRaw(effort)},
                     {QStringLiteral("format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_schema")},
                                                            {QStringLiteral("schema"), answerSchema(names)}}}}}};
    // An absent value and one below 1 both leave the tools out, so the model can answer from
    // memory only.
    if (maxSearches && *maxSearches >= 1) {
        // Haiku is given another version of the search tool than the other models. max_uses caps
        // the searches within this one request.
        const QString type = model == VibeModel::haiku ? QStringLiteral("web_search_20250305")
                                                        : QStringLiteral("web_search_20260209");
        body.insert(QStringLiteral("tools"),
                    QJsonArray{QJsonObject{{QStringLiteral("type"), type},
                                           {QStringLiteral("name"), QStringLiteral("web_search")},
                                           {QStringLiteral("max_uses"), *maxSearches}}});
    }
    return body;
}

std::expected<VibeParsed, VibeParseError> parse(const QByteArray &body)
{
    using Kind = VibeParseError::Kind;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(VibeParseError{Kind::unreadable, {}});
    // Valid JSON such as a bare array ends here. Up to this point there is no object to read usage
    // from, so neither error carries any.
    if (!document.isObject())
        return std::unexpected(VibeParseError{Kind::notJSON, {}});
    const QJsonObject reply = document.object();
    // Read before the stop reason is tested, so that refused and truncated replies still carry
    // what they used.
    const VibeUsage usage = VibeUsage::fromApiUsage(reply.value(QStringLiteral("usage")));
    const QJsonValue stop = reply.value(QStringLiteral("stop_reason"));
    if (stop == QStringLiteral("refusal"))
        return std::unexpected(VibeParseError{Kind::refusal, usage});
    // Tested before any text is read, so a reply that was cut off is never taken for an answer.
    if (stop == QStringLiteral("max_tokens"))
        return std::unexpected(VibeParseError{Kind::truncated, usage});

    // Only the trailing run of text blocks is the answer: text written before a tool
    // call (a web search) is the model thinking aloud.
    QList<QJsonObject> blocks;
    const QJsonValue content = reply.value(QStringLiteral("content"));
    if (content.isArray()) {
        for (const QJsonValue &block : content.toArray()) {
            if (!block.isObject()) {
                // One block that is not an object discards them all, which ends as noAnswer below
                // rather than as an answer with a gap.
                blocks.clear();
                break;
            }
            blocks.append(block.toObject());
        }
    }
    // Walks back from the end: with text, tool call, tool result, text, text, start goes from 5 to
    // 3 and the last two blocks are used. If the last block is not text, start stays at the end
    // and the text is empty.
    qsizetype start = blocks.size();
    while (start > 0 && blocks.at(start - 1).value(QStringLiteral("type")) == QStringLiteral("text"))
        --start;
    QString text;
    for (qsizetype i = start; i < blocks.size(); ++i) {
        const QJsonValue part = blocks.at(i).value(QStringLiteral("text"));
        // Joined with nothing between, since one JSON answer can be spread over several blocks.
        if (part.isString())
            text += part.toString();
    }
    if (text.isEmpty())
        return std::unexpected(VibeParseError{Kind::noAnswer, usage});
    QJsonParseError answerError{};
    const QJsonDocument answerDocument = QJsonDocument::fromJson(text.toUtf8(), &answerError);
    // The text must be one JSON object and nothing else; prose around it makes the reader fail.
    // fromJson then also refuses words it doesn't know, such as a confidence of "strong".
    const std::optional<VibeAnswer> answer = answerError.error == QJsonParseError::NoError && answerDocument.isObject()
        ? VibeAnswer::fromJson(answerDocument.object())
        : std::nullopt;
    if (!answer)
        return std::unexpected(VibeParseError{Kind::noAnswer, usage});
    return VibeParsed{*answer, usage};
}

} // namespace VibePrompt
