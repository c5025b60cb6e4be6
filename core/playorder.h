#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The order of Up Next: shuffled with artist spacing, or the library in album order.
enum class PlayOrder {
    random,
    inOrder,
};

// "random" or "inOrder": the stored form.
[[nodiscard]] QString toRaw(PlayOrder order);
[[nodiscard]] std::optional<PlayOrder> playOrderFromRaw(QStringView raw);
