#pragma once

#include <QString>

#include <optional>

// One catalogue song as a search or a catalogue request returns it, in the form the
// matcher scores and discovery ranks.
struct CatalogCandidate
{
    QString id; // catalogue song ID (digits)
    QString title;
    QString artist;
    QString album; // empty when the catalogue gives none
    std::optional<double> duration; // seconds
    std::optional<int> releaseYear;
    std::optional<QString> isrc;
    std::optional<QString> artworkURL; // 400 by 400
    std::optional<QString> previewURL;

    friend bool operator==(const CatalogCandidate &, const CatalogCandidate &) = default;
};
