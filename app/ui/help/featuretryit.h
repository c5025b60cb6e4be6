#pragma once

#include "featureid.h"

#include <QString>

#include <optional>

class AppModel;

// What the dashboard's "Try it" does for a feature: the main window with a hint, a request
// to the main window, a window or sheet opened, or a Settings tab.
struct TryItAction
{
    enum class Kind { none, mainHint, search, editNames, window, guru, reviewCrowd, settings, unavailable, deleteOneStar };

    Kind kind = Kind::none;
    QString target; // the window's id, or the Settings tab's title

    friend bool operator==(const TryItAction &, const TryItAction &) = default;
};

// The "Try it" table of the feature dashboard.
namespace FeatureTryIt {

// The one-line hint the main window's status line shows, for the 22 features that have one.
[[nodiscard]] std::optional<QString> hint(FeatureID feature);
[[nodiscard]] TryItAction action(FeatureID feature);
// Undo and Rescan have no button.
[[nodiscard]] bool hasButton(FeatureID feature);
// "Show me where it is" with a hint, else "Open it".
[[nodiscard]] QString tooltip(FeatureID feature);
// Why the button is greyed: the window, sheet or key sheet it needs is not in this build
// (or, for a feature needing a key that is not stored, the key sheet). Nothing when it works.
[[nodiscard]] std::optional<QString> unavailableReason(FeatureID feature);
// Runs the action: asks for a missing key first, else does what the table says.
// False when the feature has no button or its window is missing (nothing happens then).
bool run(FeatureID feature, AppModel &model);

} // namespace FeatureTryIt
