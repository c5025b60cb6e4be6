#pragma once

// A song's state for one name, as every name pill asks it.
enum class SongNameState {
    untagged, // the song neither carries the name nor excludes it
    library,  // the name is the song's own genre and the tag block says nothing of it
    has,      // the tag block marks the name with "+"
    isNot,    // the tag block marks the name with "~"
};

// Whether the state counts as the song carrying the name: library or has.
[[nodiscard]] constexpr bool isOn(SongNameState state)
{
    return state == SongNameState::library || state == SongNameState::has;
}
