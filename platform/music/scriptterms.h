#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The vocabulary a script may use: the player's properties, classes, commands and
// constants, AppleScript's own type names, and `missing value`. Terms may span several
// words ("persistent ID", "current AirPlay devices"); the longest match wins.
namespace ScriptTerms {

enum class Property : quint8 {
    PersistentID, ID, DatabaseID, Name, Artist, AlbumArtist, Album, Genre, Composer, Comment,
    Kind, Year, Rating, RatingKind, DateAdded, DiscNumber, DiscCount, TrackNumber, TrackCount,
    Bpm, Duration, Enabled, CloudStatus, MediaKind, Favorited, Disliked, Compilation,
    PlayedDate, PlayedCount, SkippedDate, SkippedCount, BitRate, SampleRate,
    RawData,
    Selected, Available,
    PlayerState, PlayerPosition, SoundVolume, ShuffleEnabled, Mute, CurrentTrack,
    CurrentPlaylist, CurrentAirPlayDevices, Version,
    Smart,
    Contents, Length,
};

enum class ElementClass : quint8 {
    Application, Source, Playlist, LibraryPlaylist, UserPlaylist, Track, Artwork, AirPlayDevice, Item,
};

enum class Command : quint8 {
    Play, Pause, PlayPause, Stop, NextTrack, PreviousTrack, BackTrack, Resume, Activate,
    Reveal, Delete, Duplicate, Make, Exists, Count, Get, Delay,
};

struct Term
{
    enum class Kind : quint8 { Property, Element, Elements, Command, Constant, TypeName, MissingValue };
    Kind kind;
    quint32 id; // the Property, ElementClass, Command, constant code or type name
    int words; // how many words the term takes
};

// The longest term that starts at the first word; `wordAt(k)` gives the k-th word from
// there in lower case, or an empty text when there is no word at k.
std::optional<Term> match(const std::function<QString(int)> &wordAt);

QString propertyName(Property property);
QString className(ElementClass elementClass, bool plural = false);

} // namespace ScriptTerms
