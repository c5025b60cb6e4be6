#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

class AppleEventDescriptor;
class ScriptValue;

// The memory one script may hold: 256 MiB (capBytes). What a script builds that grows
// with its data (texts joined, lists grown or copied, a value written out as text or as
// the reply) is charged here before it is built. A single value larger than the cap is
// refused outright; what the script's variables hold in all is measured after every
// 32 MiB (measureStepBytes) built, each shared text or list counted once, and refused
// past the cap. A refusal is AppleScript's "Out of memory." (-108): the script fails and
// the player goes on serving. A script thus holds at most the cap and one step more,
// besides the values of the expression it is working out, each below the cap.
class ScriptMemory
{
public:
    static constexpr qint64 capBytes = qint64(256) << 20;
    static constexpr qint64 measureStepBytes = qint64(32) << 20;

    // Meters the scripts run on the calling thread while it lives; `held` gives the bytes
    // the script's variables hold now.
    explicit ScriptMemory(std::function<qint64()> held);
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory &) = delete;
    ScriptMemory &operator=(const ScriptMemory &) = delete;

    // Before a value of `valueBytes` is made, `newBytes` of them newly allocated. Raises
    // the out-of-memory error when the value, or all the script holds with the new bytes,
    // would pass the cap. Without a meter on this thread only the value itself is checked.
    static void charge(qint64 newBytes, qint64 valueBytes);
    // A text of this many UTF-16 code units about to be made.
    static void chargeText(qint64 units);
    // A list about to hold `items` values, `newItems` of them newly stored.
    static void chargeItems(qint64 newItems, qint64 items);

    // The bytes these values hold, each text and list they share counted once.
    [[nodiscard]] static qint64 held(const QList<ScriptValue> &roots);

    // The bytes of a text of this many code units, of a list of this many values, and
    // of a value in reply form.
    [[nodiscard]] static qint64 textBytes(qint64 units);
    [[nodiscard]] static qint64 itemBytes(qint64 items);
    [[nodiscard]] static qint64 replyBytes(const AppleEventDescriptor &reply);

private:
    std::function<qint64()> m_held;
    qint64 m_sinceMeasured = 0;
    ScriptMemory *m_outer;
};
