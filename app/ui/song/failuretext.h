#pragma once

#include <QString>

// Texts of failures as the views show them. Error strings of the network layer carry the
// request's address, and some services put the key into it: the views never show those
// parts, whatever service the message came from.
namespace FailureText {

// The message without web addresses and without key or token parameters; "Error" when
// nothing is left.
[[nodiscard]] QString clean(const QString &message);

} // namespace FailureText
