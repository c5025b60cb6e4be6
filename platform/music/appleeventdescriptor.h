#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// A four-character code, most significant byte first: fourCharCodeOf("kMdS").
constexpr quint32 fourCharCodeOf(const char (&c)[5])
{
    return (quint32(quint8(c[0])) << 24) | (quint32(quint8(c[1])) << 16)
        | (quint32(quint8(c[2])) << 8) | quint32(quint8(c[3]));
}

// A reply value of the player's scripting interface: a typed, immutable value tree
// with the accessors that reply readers use. Lists are 1-based, as in AppleScript.
class AppleEventDescriptor
{
public:
    static constexpr quint32 code(const char (&c)[5]) { return fourCharCodeOf(c); }
    static constexpr quint32 typeList = fourCharCodeOf("list");
    static constexpr quint32 typeText = fourCharCodeOf("utxt");
    static constexpr quint32 typeInteger = fourCharCodeOf("long");
    static constexpr quint32 typeReal = fourCharCodeOf("doub");
    static constexpr quint32 typeBoolean = fourCharCodeOf("bool");
    static constexpr quint32 typeDate = fourCharCodeOf("ldt ");
    static constexpr quint32 typeEnumerated = fourCharCodeOf("enum");
    static constexpr quint32 typeType = fourCharCodeOf("type");
    static constexpr quint32 typeData = fourCharCodeOf("tdta");
    static constexpr quint32 typeNull = fourCharCodeOf("null");
    static constexpr quint32 missingValueCode = fourCharCodeOf("msng");

    AppleEventDescriptor(); // the null descriptor (a script that returns nothing)

    static AppleEventDescriptor missingValue();
    static AppleEventDescriptor text(const QString &value);
    static AppleEventDescriptor integer(qint32 value);
    static AppleEventDescriptor real(double value);
    static AppleEventDescriptor boolean(bool value);
    static AppleEventDescriptor date(const QDateTime &value);
    static AppleEventDescriptor enumerated(quint32 code);
    static AppleEventDescriptor typeCode(quint32 code);
    static AppleEventDescriptor data(const QByteArray &bytes);
    static AppleEventDescriptor list(QList<AppleEventDescriptor> items);

    quint32 descriptorType() const { return m_type; }
    quint32 typeCodeValue() const;
    quint32 enumCodeValue() const;
    qsizetype numberOfItems() const;
    std::optional<AppleEventDescriptor> descriptorAtIndex(qsizetype index) const; // from 1
    std::optional<QString> stringValue() const;
    qint32 int32Value() const;
    double doubleValue() const;
    bool booleanValue() const;
    std::optional<QDateTime> dateValue() const;
    QByteArray dataValue() const;

    bool isMissingValue() const { return m_type == typeType && m_code == missingValueCode; }
    bool isList() const { return m_type == typeList; }
    bool isNull() const { return m_type == typeNull; }
    const QList<AppleEventDescriptor> &items() const;

    // A list's items in order, one at a time; anything but a list has none. A list read
    // from the serial form is decoded only as far as it is read, so a caller that keeps
    // just what it needs of each item (a column of a library read: 100,000 values) never
    // holds the whole list as descriptors.
    class ItemReader;
    // Builds a list in serial form one item at a time, without a descriptor per item: a
    // column of a library read goes to the bus as it is written.
    class ListWriter;

    // What a descriptor holds, counted through its lists: descriptors (itself included),
    // texts with their UTF-16 code units, and bytes of data. Lists in serial form are
    // counted from their bytes, without decoding them.
    struct Shape
    {
        qint64 descriptors = 0;
        qint64 texts = 0;
        qint64 textUnits = 0;
        qint64 dataBytes = 0;
    };
    [[nodiscard]] Shape shape() const;

    // Compact binary form, used to carry a reply across the session bus. Its first byte
    // is the version of the form; bytes of another version are not read. deserialize()
    // checks all the bytes but decodes a list's items only when they are read: the lists
    // it returns share `bytes` instead of holding a descriptor per item.
    static constexpr quint8 serialVersion = 2;
    QByteArray serialize() const;
    // The same bytes handed to `sink` piece by piece, in order, for a writer that needs
    // them only once: lists already in serial form (a column read's) are handed as they
    // stand instead of being copied into one array first.
    void serialize(const std::function<void(QByteArrayView)> &sink) const;
    static std::optional<AppleEventDescriptor> deserialize(const QByteArray &bytes);
    // The same from bytes that `owner` holds (a mapped reply, say): the lists read share
    // them, and keep the owner, instead of a copy.
    static std::optional<AppleEventDescriptor> deserialize(QByteArrayView bytes, std::shared_ptr<const void> owner);

    // Four-character code <-> text: bytes most significant first, decoded as UTF-8.
    static QString fourCharString(quint32 code);
    static quint32 fourCharCode(const QString &text);

    friend bool operator==(const AppleEventDescriptor &a, const AppleEventDescriptor &b);

private:
    // Kept small: a column read of a large library holds millions of these.
    using Items = std::shared_ptr<const QList<AppleEventDescriptor>>;
    struct Encoded; // a list still in serial form
    using EncodedItems = std::shared_ptr<const Encoded>;
    const QString &text() const;
    double real() const { return std::bit_cast<double>(m_integer); }
    void write(QByteArray &out) const;
    // write() that hands large lists in serial form to `sink` as they stand, and what
    // comes before them (gathered in `pending`) first.
    void writePieces(QByteArray &pending, const std::function<void(QByteArrayView)> &sink) const;
    qsizetype serialSize() const; // the bytes `write` adds
    static std::optional<AppleEventDescriptor> read(void *reader, int depth);
    static std::optional<AppleEventDescriptor> fromSerial(const QByteArray &bytes, std::shared_ptr<const void> owner);

    quint32 m_type;
    quint32 m_code = 0; // enum or type code
    qint64 m_integer = 0; // integer, boolean, date (ms since epoch), the bits of a real
    // text, data, list items (as descriptors or as bytes)
    std::variant<std::monostate, QString, QByteArray, Items, EncodedItems> m_payload;
};

class AppleEventDescriptor::ListWriter
{
public:
    explicit ListWriter(qsizetype expectedItems = 0);
    // Room for this many more bytes of items, when it is known beforehand.
    void reserveBytes(qsizetype bytes) { m_bytes.reserve(m_bytes.size() + bytes); }
    void append(const AppleEventDescriptor &item);
    // The same as append(text(value)), without a descriptor.
    void appendText(QStringView value);
    // The bytes a text item takes.
    [[nodiscard]] static qsizetype textBytes(qsizetype units) { return 8 + 2 * units; }
    [[nodiscard]] qsizetype size() const { return m_count; }
    // The list; the writer is empty afterwards.
    [[nodiscard]] AppleEventDescriptor finish();

private:
    QByteArray m_bytes;
    qsizetype m_count = 0;
    Shape m_shape;
};

class AppleEventDescriptor::ItemReader
{
public:
    explicit ItemReader(AppleEventDescriptor list);
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] bool atEnd() const { return m_next >= m_size; }
    // The next item; the null descriptor once at the end.
    AppleEventDescriptor next();
    // Passes over the next item without decoding it.
    void skip();

private:
    AppleEventDescriptor m_list; // keeps the items or their bytes
    const char *m_at = nullptr;  // the next item's bytes, for a list in serial form
    qsizetype m_size = 0;
    qsizetype m_next = 0;
};

QDebug operator<<(QDebug debug, const AppleEventDescriptor &descriptor);
