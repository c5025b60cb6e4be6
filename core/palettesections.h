#pragma once

#include "namekey.h"
#include "palettename.h"
#include "tagdefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Every palette name belongs to exactly one section: "Genre", "Vibe" or "Origin".
namespace PaletteSections {

inline constexpr QStringView genre = u"Genre";
inline constexpr QStringView vibe = u"Vibe";
inline constexpr QStringView origin = u"Origin";

// The display order: Genre, Vibe, Origin.
[[nodiscard]] const QStringList &order();

// "Genre" and "Origin" stay as they are; every other text (compared exactly) is "Vibe".
[[nodiscard]] QString normalise(const QString &section);

// The section of each palette name, keyed by its name key. First rule that applies: the
// user's move (when it names one of the three sections exactly), a user-defined
// definition, for a tag any definition (else "Vibe"), and for a library genre "Genre".
// Where definitions share a key, the first counts; where names do, the later one.
[[nodiscard]] QHash<NameKey, QString> sections(const QList<PaletteName> &names,
                                               const QList<TagDefinition> &definitions,
                                               const QHash<NameKey, QString> &overrides);

} // namespace PaletteSections
