/*
 * Recognises the words of a script as typed terms, and gives property and class codes their names
 * back. Constant tables pair each phrase with an enum value or a code; the first match() folds
 * them into one lower-case hash, which later calls share without changing it. match() fetches
 * words through the caller's callback and looks up ever shorter runs of them until one is in the
 * hash. propertyName() and className() scan the constant tables instead, so their results keep the
 * capitals that the hash keys lose.
 */
#include "scriptterms.h"

#include "musiccodes.h"
#include "scriptvalue.h"

#include <QHash>

namespace ScriptTerms {
namespace {
struct Named
{
    const char *name;
    Property property;
};

// The spelling here is what propertyName() returns, capitals included; matching ignores it,
// because Table::add() lower-cases the key. A property without a row could neither be matched nor
// named.
constexpr Named propertyNames[] = {
    {"persistent ID", Property::PersistentID}, {"id", Property::ID}, {"database ID", Property::DatabaseID},
    {"name", Property::Name}, {"artist", Property::Artist}, {"album artist", Property::AlbumArtist},
    {"album", Property::Album}, {"genre", Property::Genre}, {"composer", Property::Composer},
    {"comment", Property::Comment}, {"kind", Property::Kind}, {"year", Property::Year},
    {"rating", Property::Rating}, {"rating kind", Property::RatingKind}, {"date added", Property::DateAdded},
    {"disc number", Property::DiscNumber}, {"disc count", Property::DiscCount},
    {"track number", Property::TrackNumber}, {"track count", Property::TrackCount}, {"bpm", Property::Bpm},
    {"duration", Property::Duration}, {"enabled", Property::Enabled}, {"cloud status", Property::CloudStatus},
    {"media kind", Property::MediaKind}, {"favorited", Property::Favorited}, {"disliked", Property::Disliked},
    {"compilation", Property::Compilation}, {"played date", Property::PlayedDate},
    {"played count", Property::PlayedCount}, {"skipped date", Property::SkippedDate},
    {"skipped count", Property::SkippedCount}, {"bit rate", Property::BitRate},
    {"sample rate", Property::SampleRate}, {"raw data", Property::RawData}, {"selected", Property::Selected},
    {"available", Property::Available}, {"player state", Property::PlayerState},
    {"player position", Property::PlayerPosition}, {"sound volume", Property::SoundVolume},
    {"shuffle enabled", Property::ShuffleEnabled}, {"mute", Property::Mute},
    {"current track", Property::CurrentTrack}, {"current playlist", Property::CurrentPlaylist},
    {"current AirPlay devices", Property::CurrentAirPlayDevices}, {"version", Property::Version},
    {"smart", Property::Smart}, {"contents", Property::Contents}, {"length", Property::Length},
};

struct NamedClass
{
    // The plural may be null, as for `application`; then no plural term is registered and
    // className() falls back to the singular.
    const char *singular;
    const char *plural;
    ElementClass elementClass;
};

// Row order matters where two rows share a class: className() returns the first, so Track reads
// back as "track". "file track" must stay below it, and once matched it can't be told from a plain
// track.
constexpr NamedClass classNames[] = {
    {"application", nullptr, ElementClass::Application},
    {"source", "sources", ElementClass::Source},
    {"playlist", "playlists", ElementClass::Playlist},
    {"library playlist", "library playlists", ElementClass::LibraryPlaylist},
    {"user playlist", "user playlists", ElementClass::UserPlaylist},
    {"track", "tracks", ElementClass::Track},
    {"file track", "file tracks", ElementClass::Track},
    {"artwork", "artworks", ElementClass::Artwork},
    {"AirPlay device", "AirPlay devices", ElementClass::AirPlayDevice},
    {"item", "items", ElementClass::Item},
};

struct NamedCommand
{
    const char *name;
    Command command;
};

constexpr NamedCommand commandNames[] = {
    {"play", Command::Play}, {"pause", Command::Pause}, {"playpause", Command::PlayPause},
    {"stop", Command::Stop}, {"next track", Command::NextTrack}, {"previous track", Command::PreviousTrack},
    {"back track", Command::BackTrack}, {"resume", Command::Resume}, {"activate", Command::Activate},
    {"reveal", Command::Reveal}, {"delete", Command::Delete}, {"duplicate", Command::Duplicate},
    {"make", Command::Make}, {"exists", Command::Exists}, {"count", Command::Count}, {"get", Command::Get},
    {"delay", Command::Delay},
};

struct NamedType
{
    const char *name;
    ScriptValue::TypeName type;
};

// Several names may lead to one type: "string" and "unicode text" both give Text. The way back
// from type to name is ScriptValue::typeNameText(), not this table.
constexpr NamedType typeNames[] = {
    {"text", ScriptValue::TypeName::Text}, {"string", ScriptValue::TypeName::Text},
    {"unicode text", ScriptValue::TypeName::Text}, {"integer", ScriptValue::TypeName::Integer},
    {"real", ScriptValue::TypeName::Real}, {"number", ScriptValue::TypeName::Number},
    {"boolean", ScriptValue::TypeName::Boolean}, {"list", ScriptValue::TypeName::List},
    {"record", ScriptValue::TypeName::Record}, {"date", ScriptValue::TypeName::Date},
};

// These carry no code of their own. Each must be a name that MusicCodes::codeOf() knows, since its
// result is dereferenced while the table is built.
constexpr const char *constantNames[] = {
    "playing", "paused", "stopped", "fast forwarding", "rewinding", "user", "computed", "song", "computer",
};

struct Table
{
    QHash<QString, Term> terms;
    // The word count of the longest phrase added so far. It limits how many words match() asks
    // for; "current AirPlay devices" brings it to 3.
    int longest = 1;

    // Counts words by their single spaces: "album artist" has one space, so two words. A name
    // added twice keeps only its last meaning, because insert() replaces the entry; names must
    // therefore be unique across all the tables.
    void add(const QString &name, Term::Kind kind, quint32 id)
    {
        const QString key = name.toLower();
        const int words = int(key.count(QLatin1Char(' '))) + 1;
        terms.insert(key, Term{kind, id, words});
        longest = std::max(longest, words);
    }
};

const Table &table()
{
    // Built once, on first use; the language makes the initialisation of a local static safe when
    // threads race for it. Nothing changes the table afterwards.
    static const Table t = [] {
        Table built;
        for (const auto &p : propertyNames)
            built.add(QLatin1String(p.name), Term::Kind::Property, quint32(p.property));
        for (const auto &c : classNames) {
            built.add(QLatin1String(c.singular), Term::Kind::Element, quint32(c.elementClass));
            // Singular and plural share the class id and differ only in the kind, which is how a
            // parser can tell `track` from `tracks`.
            if (c.plural)
                built.add(QLatin1String(c.plural), Term::Kind::Elements, quint32(c.elementClass));
        }
        for (const auto &c : commandNames)
            built.add(QLatin1String(c.name), Term::Kind::Command, quint32(c.command));
        for (const auto &t : typeNames)
            built.add(QLatin1String(t.name), Term::Kind::TypeName, quint32(t.type));
        for (const char *name : constantNames)
            built.add(QLatin1String(name), Term::Kind::Constant, *MusicCodes::codeOf(QLatin1String(name)));
        // The kind says everything here, so the id is a mere filler.
        built.add(QStringLiteral("missing value"), Term::Kind::MissingValue, 0);
        return built;
    }();
    return t;
}
} // namespace

std::optional<Term> match(const std::function<QString(int)> &wordAt)
{
    const Table &t = table();
    QStringList words;
    // Reads ahead no further than the longest known phrase, and stops at the first empty word, so
    // a phrase never spans a gap.
    for (int k = 0; k < t.longest; ++k) {
        const QString word = wordAt(k);
        if (word.isEmpty())
            break;
        words.append(word);
    }
    // Longest run first, or a short term would hide a longer one. For "current track of" the
    // three-word run fails, then "current track" hits with words = 2, which tells the caller how
    // far to advance. Trying "album" before "album artist" would leave "artist" behind as a
    // separate term.
    for (qsizetype n = words.size(); n > 0; --n) {
        const auto it = t.terms.constFind(words.mid(0, n).join(QLatin1Char(' ')));
        if (it != t.terms.cend())
            return *it;
    }
    return std::nullopt;
}

QString propertyName(Property property)
{
    for (const auto &p : propertyNames) {
        if (p.property == property)
            return QLatin1String(p.name);
    }
    return {};
}

// Asking for the plural of a class that has none gives the singular.
QString className(ElementClass elementClass, bool plural)
{
    for (const auto &c : classNames) {
        if (c.elementClass == elementClass)
            return QLatin1String(plural && c.plural ? c.plural : c.singular);
    }
    return {};
}

} // namespace ScriptTerms
