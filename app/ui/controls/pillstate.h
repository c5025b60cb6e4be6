#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The six looks of a name pill. What each means is the calling view's business.
namespace PillState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Off, Include, Exclude, Library, Suggested, Claude };
Q_ENUM_NS(Value)

} // namespace PillState
