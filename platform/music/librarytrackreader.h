#pragma once

#include "musictrack.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// Reads the track objects of the library file's text straight into tracks, with no JSON
// tree of each first, taking them exactly as the library's JSON read takes a parsed track
// (see LibraryJson). Texts and images that repeat among the tracks (artists, albums,
// genres, artwork, most names) are made once and shared by every track that holds them.
//
// It takes only what it is sure of: a track the JSON read would refuse, a form it does
// not know (a key written with an escape, a surrogate escape, a key given twice,
// containers nested deeper than the read's own limit) and anything that is not JSON give
// none, and the caller reads the file the slow way, which says why.
//
// The reader keeps views of the text to know repeats: the text must outlive it.
class LibraryTrackReader
{
public:
    // The track of the text of one JSON object (white space around it allowed).
    std::optional<MusicTrack> read(QByteArrayView object);

private:
    QHash<QByteArrayView, QString> m_texts;
    QHash<QByteArrayView, QByteArray> m_images;
};
