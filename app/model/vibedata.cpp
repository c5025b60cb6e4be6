/*
 * Holds the fixed texts of the vibe guide as function-local static tables and hands each out by
 * const reference. A table is built when its function is first called and is then shared by later
 * callers, so the functions may be called in any order. The tables refer to each other only by
 * spelling and position: a tag's name is typed again in the grid, the examples and the advice,
 * with no check that they agree. Renaming Chill, say, means editing feelRows(), feel(),
 * examples(), guidelines() and distinctions().
 */
#include "vibedata.h"

using namespace Qt::StringLiterals;

// clang-format off
namespace VibeData {

const QStringList &principles()
{
    // Initialised on the first call, which C++ makes thread-safe; the _s literals are QStrings
    // that point at constant data, so filling the table copies no text.
    static const QStringList table = {
        u"Keep the starting vocabulary small and intuitive."_s,
        u"Allow multiple Vibe tags per song."_s,
        u"Avoid distinctions between words with very similar meanings."_s,
        u"Keep Genre separate from Vibe."_s,
        u"Tag the listening experience, not just the lyrics."_s,
        u"Let users add their own tags when the vocabulary falls short."_s,
    };
    // The reference stays good until the program tears down its statics, so callers may keep it,
    // but code running during that teardown must not rely on it.
    return table;
}

// The rows run from high to low energy, and a tag's place within its row is its tone: index 1 of
// the Medium row is Easygoing, which belongs under feelTones()[1], Neutral. A row therefore needs
// as many tags as there are tones, in the same order.
const QList<Row> &feelRows()
{
    // Mellow stands in the grid but has no Tag of its own in feel(), where it is a related word of
    // Chill, so code that looks up a grid name there must allow for a miss.
    static const QList<Row> table = {
        {u"High"_s, {u"Aggressive"_s, u"Energetic"_s, u"Euphoric"_s}},
        {u"Medium"_s, {u"Dark"_s, u"Easygoing"_s, u"Feel-good"_s}},
        {u"Low"_s, {u"Melancholic"_s, u"Chill"_s, u"Mellow"_s}},
    };
    return table;
}

// Column headings for feelRows(), from dark to bright; adding or moving one means changing all
// three rows to match.
const QStringList &feelTones()
{
    static const QStringList table = {
        u"Dark"_s,
        u"Neutral"_s,
        u"Bright / Positive"_s,
    };
    return table;
}

// The tags follow the grid read row by row, from Aggressive to Chill, so a change of order in one
// table calls for the same change in the other.
const QList<Tag> &feel()
{
    // The braces fill Tag by position: name, text, related, shortText. Three of the four are plain
    // strings, so swapped values would still compile.
    static const QList<Tag> table = {
        {u"Aggressive"_s, u"Forceful, intense, fierce or confrontational. Strong rhythms, heavy instrumentation or an assertive delivery."_s, {u"Angry"_s, u"Fierce"_s, u"Intense"_s, u"Hard-hitting"_s, u"Explosive"_s}, u"Intense, fierce, forceful"_s},
        {u"Energetic"_s, u"Lively, upbeat, driving music that creates a sense of movement or activity."_s, {u"Upbeat"_s, u"Lively"_s, u"High-energy"_s, u"Animated"_s, u"Exciting"_s}, u"Upbeat, lively, driving"_s},
        {u"Euphoric"_s, u"Exhilarating, ecstatic and emotionally elevated: excitement, freedom or triumph."_s, {u"Ecstatic"_s, u"Exuberant"_s, u"Triumphant"_s, u"Joyous"_s, u"Rousing"_s}, u"Exhilarating, ecstatic, triumphant"_s},
        {u"Dark"_s, u"Moody, brooding or ominous. Mysterious, serious, tense or heavy without necessarily being sad."_s, {u"Brooding"_s, u"Moody"_s, u"Ominous"_s, u"Gloomy"_s, u"Menacing"_s}, u"Brooding, moody, ominous"_s},
        {u"Easygoing"_s, u"Comfortable, relaxed and uncomplicated, with a natural, unforced quality that doesn't demand attention."_s, {u"Laid-back"_s, u"Carefree"_s, u"Casual"_s, u"Relaxed"_s, u"Pleasant"_s}, u"Laid-back, carefree, relaxed"_s},
        {u"Feel-good"_s, u"Positive, cheerful and enjoyable music that creates a happy or optimistic feeling."_s, {u"Happy"_s, u"Cheerful"_s, u"Sunny"_s, u"Fun"_s, u"Positive"_s, u"Joyful"_s}, u"Happy, cheerful, positive"_s},
        {u"Melancholic"_s, u"Reflective, wistful or sad, often with a sense of longing, loss or introspection."_s, {u"Sad"_s, u"Bittersweet"_s, u"Wistful"_s, u"Plaintive"_s, u"Somber"_s}, u"Sad, wistful, bittersweet"_s},
        {u"Chill"_s, u"Relaxed, calm, gentle or soothing. For slowing down, unwinding or a peaceful atmosphere."_s, {u"Mellow"_s, u"Calm"_s, u"Peaceful"_s, u"Soothing"_s, u"Soft"_s, u"Gentle"_s, u"Warm"_s}, u"Calm, mellow, peaceful, soothing"_s},
    };
    return table;
}

// None of these repeats a name from feel(), but several, such as Angry and Wistful, are also
// related words there. Playful, Spiritual and Tender are in otherCharacter() too, so a name alone
// does not tell its dimension.
const QStringList &otherFeel()
{
    static const QStringList table = {
        u"Bittersweet"_s,
        u"Angry"_s,
        u"Anxious"_s,
        u"Hopeful"_s,
        u"Tender"_s,
        u"Triumphant"_s,
        u"Tense"_s,
        u"Wistful"_s,
        u"Lonely"_s,
        u"Playful"_s,
        u"Reflective"_s,
        u"Sentimental"_s,
        u"Spiritual"_s,
        u"Suspenseful"_s,
        u"Solemn"_s,
        u"Joyous"_s,
    };
    return table;
}

// A related word may belong to more than one tag: Passionate is under both Romantic and Soulful,
// and Triumphant is under Anthemic here and Euphoric in feel(). A map from related word to tag
// would have to hold several tags per word.
const QList<Tag> &character()
{
    static const QList<Tag> table = {
        {u"Romantic"_s, u"Love, affection, attraction and romance. Often intimate, tender or emotionally expressive."_s, {u"Loving"_s, u"Sensual"_s, u"Seductive"_s, u"Intimate"_s, u"Passionate"_s, u"Tender"_s}, u"Loving, sensual, intimate"_s},
        {u"Dreamy"_s, u"Ethereal, floating, atmospheric or otherworldly; a sense of escape or imagination."_s, {u"Ethereal"_s, u"Atmospheric"_s, u"Floating"_s, u"Spacey"_s, u"Magical"_s, u"Hypnotic"_s}, u"Ethereal, atmospheric, floating"_s},
        {u"Anthemic"_s, u"Big, powerful and memorable, often with strong choruses and a sense of collective participation."_s, {u"Epic"_s, u"Powerful"_s, u"Rousing"_s, u"Grand"_s, u"Sing-along"_s, u"Triumphant"_s}, u"Epic, powerful, sing-along"_s},
        {u"Danceable"_s, u"A compelling rhythm, groove or beat that naturally encourages movement and dancing."_s, {u"Funky"_s, u"Groovy"_s, u"Rhythmic"_s, u"Infectious"_s, u"Bouncy"_s, u"Swinging"_s}, u"Funky, groovy, rhythmic"_s},
        {u"Nostalgic"_s, u"Evokes memories, earlier times, familiar experiences or a sense of looking back."_s, {u"Sentimental"_s, u"Reminiscent"_s, u"Throwback"_s, u"Retro"_s, u"Wistful"_s}, u"Reminiscent, sentimental, retro"_s},
        {u"Soulful"_s, u"Emotional depth, expressive vocals or heartfelt delivery; warmth, authenticity and feeling."_s, {u"Heartfelt"_s, u"Expressive"_s, u"Emotional"_s, u"Passionate"_s, u"Gospel-influenced"_s, u"Moving"_s}, u"Heartfelt, expressive, emotional"_s},
    };
    return table;
}

// Some entries are words that character() already lists as related, such as Sensual under Romantic
// and Epic under Anthemic. guidelines() names these two as covered by their starting tags, so that
// advice and both tables need to change together.
const QStringList &otherCharacter()
{
    static const QStringList table = {
        u"Uplifting"_s,
        u"Hypnotic"_s,
        u"Funky"_s,
        u"Playful"_s,
        u"Confident"_s,
        u"Mysterious"_s,
        u"Rebellious"_s,
        u"Intimate"_s,
        u"Sensual"_s,
        u"Epic"_s,
        u"Groovy"_s,
        u"Cinematic"_s,
        u"Spiritual"_s,
        u"Quirky"_s,
        u"Trippy"_s,
        u"Swaggering"_s,
        u"Tender"_s,
        u"Sophisticated"_s,
        u"Theatrical"_s,
        u"Orchestral"_s,
        u"Whimsical"_s,
        u"Experimental"_s,
    };
    return table;
}

// These tags answer when to play a song, not how it sounds, so they combine freely with the other
// dimensions: examples() pairs Drive with Chill in one song and with Energetic in another.
const QList<Tag> &occasion()
{
    static const QList<Tag> table = {
        {u"Party"_s, u"Parties, celebrations and lively social occasions. Enjoyable, engaging and able to create atmosphere."_s, {u"Celebration"_s, u"Dancing"_s, u"Club"_s, u"Social Events"_s, u"Good Times"_s}, u"Celebration, dancing, social events"_s},
        {u"Dinner"_s, u"Dining, entertaining guests or a pleasant background atmosphere during a meal."_s, {u"Dinner Ambience"_s, u"Dining"_s, u"Entertaining"_s, u"Background Music"_s, u"Dinner Party"_s}, u"Dining, entertaining, ambience"_s},
        {u"Workout"_s, u"Exercise, fitness and physical activity. Often energetic, motivating or rhythmically driving."_s, {u"Gym"_s, u"Exercise"_s, u"Training"_s, u"Running"_s, u"Fitness"_s, u"Motivation"_s}, u"Gym, exercise, training"_s},
        {u"Focus"_s, u"Working, studying, reading or concentrating. Often instrumental, unobtrusive or consistent."_s, {u"Study"_s, u"Work"_s, u"Concentration"_s, u"Background Music"_s, u"Productivity"_s}, u"Work, study, concentration"_s},
        {u"Drive"_s, u"Driving, commuting and longer journeys, from relaxed cruising to road-trip anthems."_s, {u"Commuting"_s, u"Road Trip"_s, u"Open Road"_s, u"Night Driving"_s, u"Travel"_s, u"Journey"_s}, u"Commuting, road trips, journeys, travel"_s},
        {u"Relaxation"_s, u"Unwinding, switching off and taking time out. Often calm, gentle or soothing."_s, {u"Unwinding"_s, u"Downtime"_s, u"Rest"_s, u"Chilling Out"_s, u"Wellbeing"_s}, u"Unwinding, downtime, switching off"_s},
    };
    return table;
}

// Dancing and Background Music are entries of their own here although occasion() also lists them
// as related words. guidelines() quotes Braai, Beach, Summer and Late Night, so check that text
// before removing one of them.
const QStringList &otherOccasion()
{
    static const QStringList table = {
        u"Sleep"_s,
        u"Morning"_s,
        u"Evening"_s,
        u"Late Night"_s,
        u"Braai"_s,
        u"Cooking"_s,
        u"Dancing"_s,
        u"Gaming"_s,
        u"Meditation"_s,
        u"Yoga"_s,
        u"Outdoors"_s,
        u"Beach"_s,
        u"Summer"_s,
        u"Vacation"_s,
        u"Wedding"_s,
        u"Romantic Evening"_s,
        u"Sunday Afternoon"_s,
        u"Rainy Day"_s,
        u"Social Gathering"_s,
        u"Alone Time"_s,
        u"Background Music"_s,
    };
    return table;
}

// The tag lists are told apart by index alone, and the compiler does not check that there are
// three. A song without a Character would need an empty list at index 1, or its Occasion tags
// would move into that place.
const QList<Example> &examples()
{
    // Hypnotic is the one tag here from outside the starting sets; it comes from otherCharacter().
    static const QList<Example> table = {
        {u"Relaxed, soulful music"_s, {{u"Chill"_s}, {u"Soulful"_s, u"Nostalgic"_s}, {u"Drive"_s, u"Relaxation"_s}}},
        {u"Upbeat dance music"_s, {{u"Energetic"_s, u"Feel-good"_s}, {u"Danceable"_s}, {u"Party"_s, u"Workout"_s}}},
        {u"Emotional love song"_s, {{u"Melancholic"_s}, {u"Romantic"_s, u"Soulful"_s}, {u"Relaxation"_s}}},
        {u"Big rock anthem"_s, {{u"Energetic"_s}, {u"Anthemic"_s}, {u"Drive"_s, u"Workout"_s}}},
        {u"Atmospheric electronic music"_s, {{u"Chill"_s}, {u"Dreamy"_s, u"Hypnotic"_s}, {u"Focus"_s, u"Relaxation"_s}}},
    };
    return table;
}

// No number is stored with a card, so its place in the list decides it: inserting a card renumbers
// those after it.
const QList<Pair> &guidelines()
{
    static const QList<Pair> table = {
        {u"Multiple tags are encouraged"_s, u"A song can have several Feel, Character and Occasion tags. No need to pick just one."_s},
        {u"Don't force a classification"_s, u"If a song doesn't clearly fit a dimension, leave it untagged there."_s},
        {u"Describe the music, not just the lyrics"_s, u"A heartbreak song can sound uplifting; a happy one can have a dark arrangement. Tag what you hear."_s},
        {u"Keep Genre separate"_s, u"Rock, Pop, Jazz, Soul, Country, Electronic, Hip-hop, R&B and Easy Listening are genres, not vibes."_s},
        {u"Avoid unnecessary duplication"_s, u"Use Chill rather than both Chill and Mellow. Romantic covers Sensual; Anthemic covers Epic."_s},
        {u"Personal tags are welcome"_s, u"Add your own where the vocabulary falls short, for example Braai, Beach, Summer or Late Night."_s},
        {u"Consistency beats precision"_s, u"The aim is a library that's easier to browse and enjoy, not a scientifically perfect classification."_s},
    };
    return table;
}

// A pair may cross dimensions: Party vs Danceable sets an Occasion against a Character. Nor is
// each side a starting tag: Hypnotic comes from otherCharacter() and Road Trip is a related word
// of Drive, so splitting a title at "vs" does not always give two names with a Tag.
const QList<Pair> &distinctions()
{
    static const QList<Pair> table = {
        {u"Feel-good vs Euphoric"_s, u"Feel-good is pleasant and positive; Euphoric is exceptionally exciting or exhilarating."_s},
        {u"Chill vs Easygoing"_s, u"Chill is calmer and more soothing; Easygoing is comfortable and uncomplicated."_s},
        {u"Dark vs Melancholic"_s, u"Dark is moody or ominous; Melancholic is sad, wistful or reflective."_s},
        {u"Romantic vs Soulful"_s, u"Romantic is about love and intimacy; Soulful is emotional musical expression."_s},
        {u"Dreamy vs Hypnotic"_s, u"Dreamy is ethereal and floating; Hypnotic is repetitive and mesmerising."_s},
        {u"Anthemic vs Danceable"_s, u"Anthemic makes you sing along; Danceable makes you move."_s},
        {u"Party vs Danceable"_s, u"Party is an occasion; Danceable is a musical characteristic."_s},
        {u"Chill vs Relaxation"_s, u"Chill is how the music feels; Relaxation is when you might play it."_s},
        {u"Drive vs Road Trip"_s, u"Drive combines both for simplicity; split them if it's useful to you."_s},
    };
    return table;
}

} // namespace VibeData
