#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A choice in the What-to-play selection: the song must have the item, or must not.
// An item that is neither has no entry at all.
enum class TriState {
    include,
    exclude,
};

// "include" or "exclude": the stored form.
[[nodiscard]] QString toRaw(TriState value);
[[nodiscard]] std::optional<TriState> triStateFromRaw(QStringView raw);

// include becomes exclude and exclude becomes include.
[[nodiscard]] constexpr TriState inverted(TriState value)
{
    return value == TriState::include ? TriState::exclude : TriState::include;
}
