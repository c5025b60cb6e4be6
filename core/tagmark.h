#pragma once

#include <QString>

// How a tag block marks a name: "+" the song has it, "~" it explicitly is not.
enum class TagMark {
    has,
    isNot,
};

// "+" for has, "~" for isNot.
[[nodiscard]] QString symbol(TagMark mark);
