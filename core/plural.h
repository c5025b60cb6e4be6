#pragma once

#include <QString>

// Count texts in English: "1 song", "2 songs", "0 songs". Every text that puts a number
// before a noun takes the noun's form from here, so no count reads "1 songs".
namespace Plural {

// The noun's form for n: the singular for exactly one, else the plural (the singular with
// an "s" unless another plural is given: "match", "matches").
[[nodiscard]] QString word(qint64 n, const QString &singular, const QString &plural = {});

// The number (as QString::number writes it) and the noun's form for it: "1 song".
[[nodiscard]] QString count(qint64 n, const QString &singular, const QString &plural = {});

} // namespace Plural
