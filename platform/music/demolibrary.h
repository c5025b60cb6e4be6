#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QtGlobal>

// A made-up but lifelike music library in the stand-in's library file format
// ("tavorin-music-library", version 1), for the stand-in program's first start, the demo
// and the benchmarks.
//
// The result holds exactly `songs` items of media kind "kMdS" plus a few non-song items
// (music videos and podcast episodes, max(2, songs / 200) of them), two user playlists
// and a stopped player. The same arguments always give the same library.
namespace DemoLibrary {

inline constexpr int defaultSongCount = 3000;
inline constexpr int maximumSongCount = 1000000;

[[nodiscard]] QJsonObject generate(int songs = defaultSongCount, quint64 seed = 1);

// A small solid-looking PNG (a diagonal two-colour gradient), used as album artwork.
[[nodiscard]] QByteArray artworkPng(quint32 topLeftRgb, quint32 bottomRightRgb, int size = 16);

} // namespace DemoLibrary
