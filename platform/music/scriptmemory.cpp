/*
 * Meters what a running script builds and throws the out-of-memory failure when a limit would be
 * passed. A thread-local pointer names the thread's meter: the constructor installs the object and
 * remembers the one before it, the destructor puts that back, so nested meters must end in reverse
 * order. The static charge calls find the meter through this pointer and add up new bytes, and
 * once enough have gathered they ask the callback for the bytes held. The walk that answers such a
 * question uses a work list and remembers what it has seen.
 */
#include "scriptmemory.h"

#include "appleeventdescriptor.h"
#include "scriptfailure.h"
#include "scriptvalue.h"

#include <QSet>

#include <vector>

namespace {
thread_local ScriptMemory *current = nullptr;

// A text's or list's bookkeeping beside its contents.
constexpr qint64 overhead = 32;

[[noreturn]] void outOfMemory()
{
    throw ScriptFailure(ScriptFailure::outOfMemory, QStringLiteral("Out of memory."));
}

// Texts shorter than this are counted wherever they occur; looking for sharing would cost
// more than they weigh.
constexpr qsizetype sharedTextMinimum = 64;

} // namespace

// Walked without recursion: replies nest deep.
qint64 ScriptMemory::replyBytes(const AppleEventDescriptor &root)
{
    const AppleEventDescriptor::Shape shape = root.shape();
    return shape.descriptors * qint64(sizeof(AppleEventDescriptor)) + shape.texts * overhead + 2 * shape.textUnits
        + shape.dataBytes;
}

ScriptMemory::ScriptMemory(std::function<qint64()> held)
    : m_held(std::move(held))
    , m_outer(current)
{
    current = this;
}

ScriptMemory::~ScriptMemory() { current = m_outer; }

qint64 ScriptMemory::textBytes(qint64 units) { return overhead + 2 * units; }

qint64 ScriptMemory::itemBytes(qint64 items) { return overhead + items * qint64(sizeof(ScriptValue)); }

void ScriptMemory::charge(qint64 newBytes, qint64 valueBytes)
{
    // Stands before the look-up of the meter, so the limit for one value holds on a thread without
    // a meter too. A value of exactly the cap passes.
    if (valueBytes > capBytes)
        outOfMemory();
    ScriptMemory *meter = current;
    if (!meter)
        return;
    // After charges of 20 MiB and 12 MiB the second one reaches the 32 MiB step and measures; the
    // first returns early.
    meter->m_sinceMeasured += newBytes;
    if (meter->m_sinceMeasured < measureStepBytes)
        return;
    // Reset before measuring, so the count starts afresh even when the check below throws.
    meter->m_sinceMeasured = 0;
    // What the variables hold already, with what is about to be added to it.
    if (meter->m_held() + newBytes > capBytes)
        outOfMemory();
}

void ScriptMemory::chargeText(qint64 units)
{
    const qint64 bytes = textBytes(units);
    charge(bytes, bytes);
}

void ScriptMemory::chargeItems(qint64 newItems, qint64 items)
{
    charge(newItems * qint64(sizeof(ScriptValue)), itemBytes(items));
}

qint64 ScriptMemory::held(const QList<ScriptValue> &roots)
{
    qint64 bytes = 0;
    QSet<const ScriptList *> listsSeen;
    QSet<const QChar *> textsSeen;
    std::vector<const ScriptList *> pending;
    const auto visit = [&](const ScriptValue &value) {
        switch (value.kind()) {
        case ScriptValue::Kind::Text: {
            const QString &text = value.textValue();
            if (text.size() < sharedTextMinimum) {
                // Counted at each occurrence: 63 units cost 32 + 126 = 158 bytes every time.
                bytes += textBytes(text.size());
            } else if (!textsSeen.contains(text.constData())) {
                // Copies of a QString share one buffer until one is changed, so an equal data
                // pointer means shared storage.
                textsSeen.insert(text.constData());
                bytes += textBytes(text.size());
            }
            break;
        }
        case ScriptValue::Kind::Data:
            bytes += overhead + value.dataValue().size();
            break;
        case ScriptValue::Kind::List:
        case ScriptValue::Kind::Record:
        case ScriptValue::Kind::ItemRef: {
            const ScriptList *list = value.kind() == ScriptValue::Kind::ItemRef ? value.itemList().get()
                                                                                : value.listValue().get();
            if (!listsSeen.contains(list)) {
                // Marked when queued, not when walked, so a list reached twice, or one that
                // contains itself, is walked once and the loop ends.
                listsSeen.insert(list);
                pending.push_back(list);
            }
            break;
        }
        default:
            break;
        }
    };
    for (const ScriptValue &root : roots)
        visit(root);
    // Lists may nest far deeper than a recursion could follow.
    while (!pending.empty()) {
        const ScriptList *list = pending.back();
        pending.pop_back();
        if (list->m_isReply) {
            // The items, without the list's own descriptor.
            bytes += replyBytes(list->m_reply) - qint64(sizeof(AppleEventDescriptor));
            bytes += overhead;
            continue;
        }
        bytes += itemBytes(list->m_values.size());
        for (const QString &key : list->keys)
            bytes += textBytes(key.size());
        for (const ScriptValue &item : list->m_values)
            visit(item);
    }
    return bytes;
}
