#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Apple's subscription offer. Here it opens as the web page, with a campaign token that
// tells from which place of the app it was opened.
namespace AppleMusicOffer {

enum class Place { welcome, emptyLibrary, smallLibrary, guru };

[[nodiscard]] QString toRaw(Place place);
[[nodiscard]] std::optional<Place> placeFromRaw(const QString &raw);
// "tavorin-" + the place's raw value.
[[nodiscard]] QString campaignToken(Place place);
// Apple's Apple Music page with the campaign token as its one query item "ct".
[[nodiscard]] QUrl webPage(Place place);

} // namespace AppleMusicOffer
