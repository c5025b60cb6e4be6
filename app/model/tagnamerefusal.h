#pragma once

#include "tagname.h"

#include <QString>

// Why a name can't be a tag, in the user's words: the note under the field that refuses
// it. Only names a tag block reads back exactly as written are taken.
[[nodiscard]] QString tagNameRefusal(const TagName::ValidationError &error);
