#pragma once

#include "scripthost.h"
#include "scriptsyntax.h"

#include <QString>

#include <expected>

// Compiles script text into its parsed form. Text it cannot read fails the way a compile
// error does: number -2741 and a message naming what was expected and what was found.
namespace ScriptParser {
std::expected<ScriptSyntax::Program, ScriptError> parse(const QString &source);
}
