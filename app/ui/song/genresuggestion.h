#pragma once

#include "genremapping.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The genre suggestion row: Apple's genre of a song set against the user's genres.
namespace GenreSuggestion {

// {official, ending ("none"/"agrees"/"suggest"), agreeText, songGenre, genre, key, weak,
//  sureness, surenessHelp, changeHelp, showAdd, addHelp}. `canAdd`: the panel shows this
// song and the suggested name is untagged on it.
[[nodiscard]] QVariantMap describe(const QString &official, const std::optional<GenreMapping::Fit> &fit,
                                   const QString &songGenre, bool canAdd);
// Confidence as a whole percentage, halves away from zero: "45%".
[[nodiscard]] QString percentage(double confidence);

} // namespace GenreSuggestion
