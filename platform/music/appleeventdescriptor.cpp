/*
 * Holds typed values and turns them into a compact byte form and back. A list read from bytes
 * stays a checked slice of them: read() has skipItem() walk its items once, and items() or
 * ItemReader decodes them later, relying on that check. A list built in memory holds its items
 * directly, while ListWriter produces the byte form without keeping item objects. The layout of
 * each type is spelled out in write(), serialSize(), read() and skipItem(), so a change to one
 * must be made in all four.
 */
#include "appleeventdescriptor.h"

#include <QDebug>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {
// One shared empty list, so that items() can return a reference even for a value that is no list.
const QList<AppleEventDescriptor> &emptyItems()
{
    static const QList<AppleEventDescriptor> empty;
    return empty;
}
// Lists inside lists, as deep as a script may nest them (and no deeper, so that reading
// damaged or hostile bytes cannot exhaust the stack).
constexpr int maxDescriptorDepth = 1000;
}

// A list kept as bytes. The plain fields are set before the list is handed out and then stay as
// they are; the mutable ones are filled once, under their flags, so const calls can share one
// object.
struct AppleEventDescriptor::Encoded
{
    // A nested list holds this same array with a narrower begin and end. From ListWriter it is the
    // items alone, without version byte, type code or count, so begin is 0 there.
    QByteArray bytes;      // the whole serial form the list was read from
    std::shared_ptr<const void> owner; // what holds `bytes`, when they are not its own
    qsizetype begin = 0;   // where its first item starts in `bytes`
    qsizetype end = 0;     // where its last item ends
    qsizetype count = 0;
    // Handed on when the items are decoded later, so that nesting is still counted from the
    // outermost list and does not start again at each level.
    int depth = 0;         // of its items
    mutable std::once_flag counted;
    mutable AppleEventDescriptor::Shape shape; // of its items, once shape() is asked for
    mutable std::once_flag decoded;
    mutable QList<AppleEventDescriptor> items; // all of them, once items() is asked for
};

// The factories below start from this and set only the fields their type uses. The others must
// keep their defaults, because operator== compares them too.
AppleEventDescriptor::AppleEventDescriptor()
    : m_type(typeNull)
{
}

AppleEventDescriptor AppleEventDescriptor::missingValue() { return typeCode(missingValueCode); }

AppleEventDescriptor AppleEventDescriptor::text(const QString &value)
{
    AppleEventDescriptor d;
    d.m_type = typeText;
    d.m_payload = value;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::integer(qint32 value)
{
    AppleEventDescriptor d;
    d.m_type = typeInteger;
    d.m_integer = value;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::real(double value)
{
    AppleEventDescriptor d;
    d.m_type = typeReal;
    // The double's bits share the 64-bit field with dates, so write() and read() treat both types
    // alike and the exact value survives, NaN included.
    d.m_integer = std::bit_cast<qint64>(value);
    return d;
}

AppleEventDescriptor AppleEventDescriptor::boolean(bool value)
{
    AppleEventDescriptor d;
    d.m_type = typeBoolean;
    d.m_integer = value ? 1 : 0;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::date(const QDateTime &value)
{
    AppleEventDescriptor d;
    d.m_type = typeDate;
    // Only the instant is kept, not the time zone: dateValue() gives it back in UTC.
    d.m_integer = value.toMSecsSinceEpoch();
    return d;
}

AppleEventDescriptor AppleEventDescriptor::enumerated(quint32 code)
{
    AppleEventDescriptor d;
    d.m_type = typeEnumerated;
    d.m_code = code;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::typeCode(quint32 code)
{
    AppleEventDescriptor d;
    d.m_type = typeType;
    d.m_code = code;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::data(const QByteArray &bytes)
{
    AppleEventDescriptor d;
    d.m_type = typeData;
    d.m_payload = bytes;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::list(QList<AppleEventDescriptor> items)
{
    AppleEventDescriptor d;
    d.m_type = typeList;
    d.m_payload = std::make_shared<const QList<AppleEventDescriptor>>(std::move(items));
    return d;
}

// Answers for enumerated values as well as type codes, just as enumCodeValue() does; other types
// give 0.
quint32 AppleEventDescriptor::typeCodeValue() const
{
    return (m_type == typeType || m_type == typeEnumerated) ? m_code : 0;
}

quint32 AppleEventDescriptor::enumCodeValue() const
{
    return (m_type == typeType || m_type == typeEnumerated) ? m_code : 0;
}

const QString &AppleEventDescriptor::text() const
{
    static const QString empty;
    const QString *value = std::get_if<QString>(&m_payload);
    return value ? *value : empty;
}

const QList<AppleEventDescriptor> &AppleEventDescriptor::items() const
{
    if (const Items *items = std::get_if<Items>(&m_payload))
        return *items ? **items : emptyItems();
    if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_payload)) {
        const Encoded &list = **encoded;
        // Decodes one level, once; lists among the items stay bytes until they are asked in turn.
        // The result lives in the shared object, so the reference holds as long as some copy of
        // this list does.
        std::call_once(list.decoded, [&] {
            // For an encoded list the reader works from the bytes and does not call items(), which
            // would wait forever on the flag held here.
            ItemReader reader(*this);
            list.items.reserve(list.count);
            while (!reader.atEnd())
                list.items.append(reader.next());
        });
        return list.items;
    }
    return emptyItems();
}

qsizetype AppleEventDescriptor::numberOfItems() const
{
    // The count was read with the list, so asking for it decodes nothing. Values that are not
    // lists have 0 items.
    if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_payload))
        return (*encoded)->count;
    return items().size();
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorAtIndex(qsizetype index) const
{
    const auto &all = items();
    // Indexes start at 1, as in AppleScript: with three items, 1 gives the first and 3 the last,
    // while 0, -1 and 4 give nothing.
    if (index < 1 || index > all.size())
        return std::nullopt;
    return all.at(index - 1);
}

std::optional<QString> AppleEventDescriptor::stringValue() const
{
    switch (m_type) {
    case typeText:
        return text();
    case typeInteger:
        return QString::number(m_integer);
    case typeReal:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", where seventeen
        // would give 0.30000000000000004. The text may therefore not read back as the very same
        // double.
        return QString::number(real(), 'g', 15);
    case typeBoolean:
        return m_integer ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

qint32 AppleEventDescriptor::int32Value() const
{
    switch (m_type) {
    case typeInteger:
    case typeBoolean:
        return qint32(m_integer);
    case typeReal:
        // NaN and the infinities give 0, not the nearest limit.
        if (!std::isfinite(real()))
            return 0;
        // Bounded before the cast, since casting a double outside the range of the integer is
        // undefined: 3e9 gives 2147483647. Halves round away from zero, so 2.5 gives 3 and -2.5
        // gives -3.
        return qint32(qBound(-2147483648.0, std::round(real()), 2147483647.0));
    case typeText: {
        bool ok = false;
        const double v = text().trimmed().toDouble(&ok);
        // The whole trimmed text must be a number: " 12.6 " gives 13, "12 songs" gives 0.
        return ok ? qint32(qBound(-2147483648.0, std::round(v), 2147483647.0)) : 0;
    }
    default:
        return 0;
    }
}

double AppleEventDescriptor::doubleValue() const
{
    switch (m_type) {
    case typeInteger:
    case typeBoolean:
        return double(m_integer);
    case typeReal:
        return real();
    case typeText: {
        bool ok = false;
        const double v = text().trimmed().toDouble(&ok);
        // A text that is no number gives 0.0, just as the text "0" does.
        return ok ? v : 0.0;
    }
    default:
        return 0.0;
    }
}

bool AppleEventDescriptor::booleanValue() const
{
    switch (m_type) {
    case typeBoolean:
    case typeInteger:
        return m_integer != 0;
    case typeReal:
        return real() != 0.0;
    case typeText:
        // Only the word itself counts, in any case and without trimming: "TRUE" is true, while
        // "1", "yes" and " true" are false.
        return text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

std::optional<QDateTime> AppleEventDescriptor::dateValue() const
{
    if (m_type != typeDate)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_integer, Qt::UTC);
}

QByteArray AppleEventDescriptor::dataValue() const
{
    const QByteArray *bytes = std::get_if<QByteArray>(&m_payload);
    return m_type == typeData && bytes ? *bytes : QByteArray();
}

QString AppleEventDescriptor::fourCharString(quint32 code)
{
    // Highest byte first, whatever the machine's byte order: 0x6C697374 gives "list".
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return QString::fromUtf8(bytes, 4);
}

quint32 AppleEventDescriptor::fourCharCode(const QString &text)
{
    // Each byte pushes the earlier ones up by eight bits: "list" gives 0x6C697374 and "ab" gives
    // 0x6162. Of a longer text only the last four bytes remain, the rest being shifted out.
    quint32 result = 0;
    for (const char byte : text.toUtf8())
        result = (result << 8) + quint8(byte);
    return result;
}

// The serial form: a version byte, then each descriptor as its type code and its value,
// all numbers little-endian; text as UTF-16 code units, a list as its count and items.
// Built and read with plain copies: a library read carries millions of values.
namespace {
// The type of the argument sets how many bytes are written, so callers cast to the width the
// layout wants: quint32(258) is written as 02 01 00 00.
template<class T>
void put(QByteArray &out, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1)
        value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// A text's length and its UTF-16 code units.
void putTextValue(QByteArray &out, QStringView value)
{
    // The length counts code units, not bytes or characters: "abc" is written as 3 and then six
    // bytes, and a character outside the basic plane counts as two.
    put(out, quint32(value.size()));
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char *>(value.utf16()), value.size() * 2);
    } else {
        for (const QChar c : value)
            put(out, c.unicode());
    }
}

void putBytes(QByteArray &out, const void *data, qsizetype size)
{
    put(out, quint32(size));
    out.append(static_cast<const char *>(data), size);
}

// A bounded cursor over serial bytes. `source` must be the very array `at` points into, because
// read() turns the cursor into offsets from its start.
struct Reader
{
    const char *at;
    const char *end;
    const QByteArray *source; // what `at` points into
    std::shared_ptr<const void> owner = {}; // what holds `source`'s bytes, when they are not its own

    template<class T>
    bool get(T &value)
    {
        // Compares what is left instead of moving the pointer first, which could take it beyond
        // the array. A failed get() leaves the cursor where it was.
        if (end - at < qsizetype(sizeof value))
            return false;
        // Copied rather than read through a cast pointer: values follow each other without
        // padding, so `at` may have any alignment.
        std::memcpy(&value, at, sizeof value);
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1)
            value = qFromLittleEndian(value);
        at += sizeof value;
        return true;
    }
    // The length of a run of `unit`-byte elements that must fit in what is left.
    bool getLength(qsizetype unit, qsizetype &length)
    {
        quint32 n = 0;
        // Dividing what is left avoids a product that could overflow, and refuses an impossible
        // length before anything is allocated or looped over. With 10 bytes left after the length
        // and a unit of 4, 2 passes and 3 is refused.
        if (!get(n) || qsizetype(n) > (end - at) / unit)
            return false;
        length = qsizetype(n);
        return true;
    }
    bool pass(qsizetype bytes)
    {
        if (end - at < bytes)
            return false;
        at += bytes;
        return true;
    }
};

// Checks one serialised descriptor and moves past it, decoding nothing: the same bytes
// that read() accepts.
bool skipItem(Reader &in, int depth, AppleEventDescriptor::Shape *shape = nullptr)
{
    using D = AppleEventDescriptor;
    quint32 type = 0;
    // Checked before anything is read, so the recursion below ends at the limit however deep the
    // bytes claim to nest.
    if (depth > maxDescriptorDepth || !in.get(type))
        return false;
    qsizetype length = 0;
    // Counted on the way, so after a failure the shape is only partly filled; shape() asks for it
    // only on bytes already checked.
    if (shape)
        ++shape->descriptors;
    switch (type) {
    case D::typeNull:
        return true;
    case D::typeText:
        if (!in.getLength(2, length))
            return false;
        if (shape) {
            ++shape->texts;
            shape->textUnits += length;
        }
        return in.pass(length * 2);
    case D::typeInteger:
    case D::typeEnumerated:
    case D::typeType:
        return in.pass(4);
    case D::typeReal:
    case D::typeDate:
        return in.pass(8);
    case D::typeBoolean: {
        quint8 value = 0;
        // Only 0 and 1 are accepted, the two values write() produces.
        return in.get(value) && value <= 1;
    }
    case D::typeData:
        if (!in.getLength(1, length))
            return false;
        if (shape)
            shape->dataBytes += length;
        return in.pass(length);
    case D::typeList:
        if (!in.getLength(4, length))
            return false;
        for (qsizetype i = 0; i < length; ++i) {
            if (!skipItem(in, depth + 1, shape))
                return false;
        }
        return true;
    // The length of an unknown type is unknown too, so nothing after it could be found: the whole
    // form is refused.
    default:
        return false;
    }
}
} // namespace

void AppleEventDescriptor::write(QByteArray &out) const
{
    put(out, m_type);
    switch (m_type) {
    case typeText:
        putTextValue(out, text());
        break;
    case typeInteger:
        // Nothing is lost in the narrowing: integer() and read() both fill the field from a
        // qint32.
        put(out, qint32(m_integer));
        break;
    case typeReal:
    case typeDate:
        put(out, m_integer);
        break;
    case typeBoolean:
        put(out, quint8(m_integer != 0));
        break;
    case typeEnumerated:
    case typeType:
        put(out, m_code);
        break;
    case typeData: {
        const QByteArray bytes = dataValue();
        putBytes(out, bytes.constData(), bytes.size());
        break;
    }
    case typeList: {
        if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_payload)) {
            const Encoded &list = **encoded;
            // The count lies before `begin`, outside the slice, so it is written anew. The items
            // are then copied as they stand, since their bytes hold no positions and mean the same
            // anywhere.
            put(out, quint32(list.count));
            out.append(list.bytes.constData() + list.begin, list.end - list.begin);
            break;
        }
        const QList<AppleEventDescriptor> &all = items();
        put(out, quint32(all.size()));
        for (const AppleEventDescriptor &item : all)
            item.write(out);
        break;
    }
    default:
        break;
    }
}

// Gathers small values in `pending` and passes large encoded lists to the sink straight from their
// own bytes, uncopied. What is left in `pending` at the end is for the caller to send.
void AppleEventDescriptor::writePieces(QByteArray &pending, const std::function<void(QByteArrayView)> &sink) const
{
    // Smaller lists are copied along with what surrounds them, so that pieces stay large.
    constexpr qsizetype largeList = 64 * 1024;
    if (m_type != typeList) {
        write(pending);
        return;
    }
    if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_payload)) {
        const Encoded &list = **encoded;
        if (list.end - list.begin < largeList) {
            write(pending);
            return;
        }
        put(pending, m_type);
        put(pending, quint32(list.count));
        // What was gathered comes before the list's items, so it must go out first. The array is
        // cleared right after, so the sink has to use or copy the bytes before it returns.
        sink(pending);
        pending.clear();
        sink(QByteArrayView(list.bytes.constData() + list.begin, list.end - list.begin));
        return;
    }
    put(pending, m_type);
    const QList<AppleEventDescriptor> &all = items();
    put(pending, quint32(all.size()));
    // Items gather whatever their total size; only a large encoded list among them, at any level,
    // sends them out early.
    for (const AppleEventDescriptor &item : all)
        item.writePieces(pending, sink);
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::read(void *readerPointer, int depth)
{
    // The pointer must be to a Reader. That type is local to this file, so the class declaration
    // cannot name it.
    Reader &in = *static_cast<Reader *>(readerPointer);
    if (depth > maxDescriptorDepth)
        return std::nullopt;
    AppleEventDescriptor d;
    if (!in.get(d.m_type))
        return std::nullopt;
    switch (d.m_type) {
    case typeNull:
        return d;
    case typeText: {
        qsizetype length = 0;
        if (!in.getLength(2, length))
            return std::nullopt;
        QString value(length, Qt::Uninitialized);
        std::memcpy(value.data(), in.at, size_t(length) * 2);
        if constexpr (std::endian::native == std::endian::big) {
            for (QChar &c : value)
                c = QChar(qFromLittleEndian(c.unicode()));
        }
        in.at += length * 2;
        d.m_payload = std::move(value);
        return d;
    }
    case typeInteger: {
        qint32 value = 0;
        if (!in.get(value))
            return std::nullopt;
        d.m_integer = value;
        return d;
    }
    case typeReal:
    case typeDate:
        if (!in.get(d.m_integer))
            return std::nullopt;
        return d;
    case typeBoolean: {
        quint8 value = 0;
        if (!in.get(value) || value > 1)
            return std::nullopt;
        d.m_integer = value;
        return d;
    }
    case typeEnumerated:
    case typeType:
        if (!in.get(d.m_code))
            return std::nullopt;
        return d;
    case typeData: {
        qsizetype length = 0;
        if (!in.getLength(1, length))
            return std::nullopt;
        // A real copy, so a data value, like a text, does not depend on the array it came from or
        // on its owner.
        d.m_payload = QByteArray(in.at, length);
        in.at += length;
        return d;
    }
    case typeList: {
        // Every item takes at least its four-byte type code. The items stay bytes until
        // they are read; they are only checked here.
        auto list = std::make_shared<Encoded>();
        if (!in.getLength(4, list->count))
            return std::nullopt;
        const char *first = in.at;
        // Nested lists are checked to the bottom here. When such a list is later read as an item,
        // its own items are walked again.
        for (qsizetype i = 0; i < list->count; ++i) {
            if (!skipItem(in, depth + 1))
                return std::nullopt;
        }
        // Shares the whole array without copying it, so even a small nested list keeps the
        // complete serial form, or its owner, alive.
        list->bytes = *in.source;
        list->owner = in.owner;
        // An outermost list has its first item at 9: one version byte, four of type code and four
        // of count. An empty list has begin equal to end.
        list->begin = first - in.source->constData();
        list->end = in.at - in.source->constData();
        list->depth = depth + 1;
        d.m_payload = EncodedItems(std::move(list));
        return d;
    }
    default:
        return std::nullopt;
    }
}

// Must match write() byte for byte, as serialize() reserves and asserts this size. The integer 5
// takes 8 bytes and "abc" 4 + 4 + 6 = 14, so a list of both takes 8 + 22 = 30, and 31 with the
// version byte.
qsizetype AppleEventDescriptor::serialSize() const
{
    qsizetype size = 4;
    switch (m_type) {
    case typeText:
        return size + 4 + text().size() * 2;
    case typeInteger:
    case typeEnumerated:
    case typeType:
        return size + 4;
    case typeReal:
    case typeDate:
        return size + 8;
    case typeBoolean:
        return size + 1;
    case typeData:
        return size + 4 + dataValue().size();
    case typeList:
        size += 4;
        if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_payload))
            return size + (*encoded)->end - (*encoded)->begin;
        for (const AppleEventDescriptor &item : items())
            size += item.serialSize();
        return size;
    default:
        return size;
    }
}

QByteArray AppleEventDescriptor::serialize() const
{
    const qsizetype size = 1 + serialSize();
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append(char(serialVersion));
    write(bytes);
    Q_ASSERT(bytes.size() == size);
    return bytes;
}

// The pieces joined in order are the same bytes that the other serialize() returns.
void AppleEventDescriptor::serialize(const std::function<void(QByteArrayView)> &sink) const
{
    QByteArray pending;
    pending.append(char(serialVersion));
    writePieces(pending, sink);
    // Nothing is left when the form ended with a large encoded list, which has already gone out.
    if (!pending.isEmpty())
        sink(pending);
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::deserialize(const QByteArray &bytes)
{
    return fromSerial(bytes, nullptr);
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::deserialize(QByteArrayView bytes,
                                                                      std::shared_ptr<const void> owner)
{
    // Without an owner nothing promises that the viewed bytes will last, so they are copied.
    if (!owner)
        return fromSerial(bytes.toByteArray(), nullptr);
    // Wraps the bytes without copying. Each list read from them holds the owner, and the bytes
    // must not change while one does.
    return fromSerial(QByteArray::fromRawData(bytes.data(), bytes.size()), std::move(owner));
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::fromSerial(const QByteArray &bytes,
                                                                     std::shared_ptr<const void> owner)
{
    if (bytes.isEmpty() || quint8(bytes.at(0)) != serialVersion)
        return std::nullopt;
    // Reading starts after the version byte, but `source` is the whole array, so the offsets of
    // lists include that byte.
    Reader in{bytes.constData() + 1, bytes.constData() + bytes.size(), &bytes, std::move(owner)};
    auto result = read(&in, 0);
    // The array must hold exactly one descriptor: bytes left over make it invalid.
    if (!result || in.at != in.end)
        return std::nullopt;
    return result;
}

AppleEventDescriptor::Shape AppleEventDescriptor::shape() const
{
    Shape total;
    // A stack of its own instead of recursion, because lists built with list() have no limit on
    // their nesting.
    std::vector<const AppleEventDescriptor *> pending{this};
    while (!pending.empty()) {
        const AppleEventDescriptor *d = pending.back();
        pending.pop_back();
        ++total.descriptors;
        if (const EncodedItems *encoded = std::get_if<EncodedItems>(&d->m_payload)) {
            const Encoded &list = **encoded;
            // Counted once and kept with the shared list, so later calls and other copies do not
            // walk the bytes again.
            std::call_once(list.counted, [&list] {
                Reader in{list.bytes.constData() + list.begin, list.bytes.constData() + list.end, &list.bytes};
                for (qsizetype i = 0; i < list.count; ++i) {
                    [[maybe_unused]] const bool checked = skipItem(in, list.depth, &list.shape);
                    Q_ASSERT(checked);
                }
            });
            // The stored shape covers everything inside the list but not the list itself, which
            // was counted above. A list of 1 and "ab" comes to 3 descriptors, 1 text and 2 units.
            total.descriptors += list.shape.descriptors;
            total.texts += list.shape.texts;
            total.textUnits += list.shape.textUnits;
            total.dataBytes += list.shape.dataBytes;
        } else if (d->isList()) {
            for (const AppleEventDescriptor &item : d->items())
                pending.push_back(&item);
        } else if (d->m_type == typeText) {
            ++total.texts;
            total.textUnits += d->text().size();
        } else if (d->m_type == typeData) {
            total.dataBytes += d->dataValue().size();
        }
    }
    return total;
}

// The expected number only sizes the buffer; more items may follow. 24 bytes hold a text of eight
// code units (4 + 4 + 16) or three integers.
AppleEventDescriptor::ListWriter::ListWriter(qsizetype expectedItems)
{
    // Most items of a column are a few values or a short text.
    m_bytes.reserve(expectedItems * 24);
}

void AppleEventDescriptor::ListWriter::append(const AppleEventDescriptor &item)
{
    item.write(m_bytes);
    ++m_count;
    if (item.isList()) {
        // The shape of a list counts the list itself, hence the return before the single count
        // below.
        const Shape inner = item.shape();
        m_shape.descriptors += inner.descriptors;
        m_shape.texts += inner.texts;
        m_shape.textUnits += inner.textUnits;
        m_shape.dataBytes += inner.dataBytes;
        return;
    }
    ++m_shape.descriptors;
    if (item.m_type == typeText) {
        ++m_shape.texts;
        m_shape.textUnits += item.text().size();
    } else if (item.m_type == typeData) {
        m_shape.dataBytes += item.dataValue().size();
    }
}

// Adds the same bytes and counts as append() with a text value, without building a descriptor
// first.
void AppleEventDescriptor::ListWriter::appendText(QStringView value)
{
    put(m_bytes, typeText);
    putTextValue(m_bytes, value);
    ++m_count;
    ++m_shape.descriptors;
    ++m_shape.texts;
    m_shape.textUnits += value.size();
}

AppleEventDescriptor AppleEventDescriptor::ListWriter::finish()
{
    auto list = std::make_shared<Encoded>();
    list->bytes = std::move(m_bytes);
    // Gives back what the constructor's estimate reserved beyond need, as the list may live long.
    list->bytes.squeeze();
    list->begin = 0;
    list->end = list->bytes.size();
    list->count = m_count;
    // Counted as though this list were the outermost one.
    list->depth = 1;
    const Shape shape = m_shape;
    // Uses up the flag with the totals kept while appending, so shape() need not walk the bytes.
    std::call_once(list->counted, [&] { list->shape = shape; });
    // Leaves the writer empty and ready for another list, though without the reserved room.
    m_bytes = QByteArray();
    m_count = 0;
    m_shape = {};
    AppleEventDescriptor d;
    d.m_type = typeList;
    d.m_payload = EncodedItems(std::move(list));
    return d;
}

// Holds its own copy of the list, which keeps the bytes alive while m_at points into them.
AppleEventDescriptor::ItemReader::ItemReader(AppleEventDescriptor list)
    : m_list(std::move(list))
{
    if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_list.m_payload)) {
        m_at = (*encoded)->bytes.constData() + (*encoded)->begin;
        m_size = (*encoded)->count;
    } else {
        m_size = m_list.items().size();
    }
}

AppleEventDescriptor AppleEventDescriptor::ItemReader::next()
{
    // Past the end this gives a null value, which a list may also hold, so callers should test
    // atEnd() to tell them apart.
    if (atEnd())
        return {};
    const EncodedItems *encoded = std::get_if<EncodedItems>(&m_list.m_payload);
    if (!encoded)
        return m_list.items().at(m_next++);
    const Encoded &list = **encoded;
    Reader in{m_at, list.bytes.constData() + list.end, &list.bytes, list.owner};
    // Decodes just this item and leaves the list's stored items unfilled, so a long list can be
    // walked without holding all of it decoded.
    std::optional<AppleEventDescriptor> item = read(&in, list.depth);
    Q_ASSERT(item); // deserialize() checked these bytes
    m_at = in.at;
    ++m_next;
    return item ? std::move(*item) : AppleEventDescriptor();
}

void AppleEventDescriptor::ItemReader::skip()
{
    if (atEnd())
        return;
    if (const EncodedItems *encoded = std::get_if<EncodedItems>(&m_list.m_payload)) {
        const Encoded &list = **encoded;
        // Items carry no total size, so even skipping has to walk the whole item. No owner is
        // passed, as nothing read here is kept.
        Reader in{m_at, list.bytes.constData() + list.end, &list.bytes};
        [[maybe_unused]] const bool checked = skipItem(in, list.depth);
        Q_ASSERT(checked);
        m_at = in.at;
    }
    ++m_next;
}

bool operator==(const AppleEventDescriptor &a, const AppleEventDescriptor &b)
{
    if (a.m_type != b.m_type || a.m_code != b.m_code || a.text() != b.text() || a.dataValue() != b.dataValue())
        return false;
    if (a.m_type == AppleEventDescriptor::typeReal) {
        // Compared as numbers, not bits: 0.0 equals -0.0, and NaN equals NaN so that a value
        // equals its own copy. Equal values may therefore differ in their serial bytes.
        if (!(a.real() == b.real() || (std::isnan(a.real()) && std::isnan(b.real()))))
            return false;
    } else if (a.m_integer != b.m_integer) {
        return false;
    }
    // A list held as bytes equals one built in memory when their items match. Comparing decodes
    // encoded lists, which then keep their decoded items.
    return a.items() == b.items();
}

QDebug operator<<(QDebug debug, const AppleEventDescriptor &d)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (d.isList()) {
        debug << '{';
        bool first = true;
        for (const auto &item : d.items()) {
            if (!first)
                debug << ", ";
            first = false;
            debug << item;
        }
        return debug << '}';
    }
    // Tested before the general case, which would print the missing value as an ordinary type
    // code.
    if (d.isMissingValue())
        return debug << "missing value";
    if (auto s = d.stringValue())
        return debug << AppleEventDescriptor::fourCharString(d.descriptorType()) << ':' << *s;
    return debug << AppleEventDescriptor::fourCharString(d.descriptorType()) << ':'
                 << AppleEventDescriptor::fourCharString(d.typeCodeValue());
}
