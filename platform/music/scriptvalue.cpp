/*
 * Builds, converts, compares and writes out the values a script works with. A value is a kind plus
 * a payload that must fit it; lists and records hold a shared ScriptList, so copying such a value
 * does not copy its items. A list made from a reply stays a descriptor and converts items as they
 * are read, until the first change thaws it into real values. Item references are resolved through
 * dereferenced(), except in equal(), where their identity counts. Walks into nested lists hold a
 * NestingGuard, and much of what builds text or items reports its size to ScriptMemory first.
 */
#include "scriptvalue.h"

#include "musiccodes.h"
#include "scriptfailure.h"
#include "scriptmemory.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {
// Counts the levels of nested lists a recursive walk is in, per thread.
thread_local int nestingLevel = 0;

// Held for the duration of one level of a recursive walk. Levels add up across different methods
// on the same thread, so a literal() called within a toText() goes on counting where the outer
// walk stands. Going past the limit becomes a script error instead of a crash.
struct NestingGuard
{
    NestingGuard()
    {
        // The destructor doesn't run for an object whose constructor throws, so the count is taken
        // back by hand. Otherwise each overflow would leave this thread one level poorer for good.
        if (++nestingLevel > ScriptList::maxNesting) {
            --nestingLevel;
            throw ScriptFailure(ScriptFailure::stackOverflow, QStringLiteral("Stack overflow."));
        }
    }
    ~NestingGuard() { --nestingLevel; }
    // A copy would lower the count a second time without having raised it.
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
};
// Used in both directions: toDescriptor() writes these codes and fromDescriptor() searches them to
// find the type again.
quint32 typeCodeOf(ScriptValue::TypeName name)
{
    using T = ScriptValue::TypeName;
    switch (name) {
    case T::Text:
        return fourCharCodeOf("ctxt");
    case T::Integer:
        return fourCharCodeOf("long");
    case T::Real:
        return fourCharCodeOf("doub");
    case T::Number:
        return fourCharCodeOf("nmbr");
    case T::Boolean:
        return fourCharCodeOf("bool");
    case T::List:
        return fourCharCodeOf("list");
    case T::Record:
        return fourCharCodeOf("reco");
    case T::Date:
        // The trailing space belongs to the code, which needs four characters.
        return fourCharCodeOf("ldt ");
    }
    return 0;
}

// Combining marks start at U+0300, and text made up only of units below that is already in
// composed form. This cheap scan lets textEqual() skip normalising for most Western text.
bool needsNormalising(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return true;
    }
    return false;
}

// Without a precision, to_chars() gives the fewest digits that read back as the same double, so
// 0.1 stays "0.1". It writes no terminator, hence the length taken from the end pointer.
// formatReal() asks for fixed notation only for zero and magnitudes from 1e-4 up to 1e4, which
// keeps the result well within the buffer.
QString shortest(double value, std::chars_format format)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A number written as text, as `as integer` and `as number` read it.
std::optional<ScriptValue> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Whole numbers are tried first so that "42" becomes an integer and only "42.5" a real.
    // "3000000000" passes here too, but integer() turns it into a real.
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return ScriptValue::integer(whole);
    const double real = trimmed.toDouble(&ok);
    if (ok && std::isfinite(real))
        return ScriptValue::real(real);
    return std::nullopt;
}
} // namespace

// ---- Construction ----

ScriptValue ScriptValue::missing() { return ScriptValue(Kind::Missing, std::monostate{}); }
ScriptValue ScriptValue::boolean(bool value) { return ScriptValue(Kind::Boolean, value); }

// Integers hold 32 bits; anything wider becomes a real, so 2147483648 is stored as 2147483648.0.
// toDescriptor() relies on this when it narrows the value to qint32.
ScriptValue ScriptValue::integer(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return real(double(value));
    return ScriptValue(Kind::Integer, value);
}

ScriptValue ScriptValue::real(double value) { return ScriptValue(Kind::Real, value); }
// Every text, list and data value a script makes is charged: what it builds from them is
// measured against its memory (see ScriptMemory).
ScriptValue ScriptValue::text(QString value)
{
    // The size is taken before the text is moved away; the other factories below keep the same
    // order.
    ScriptMemory::chargeText(value.size());
    return ScriptValue(Kind::Text, std::move(value));
}

// Stored as milliseconds since the epoch, so the time zone of the argument is dropped: dateValue()
// gives UTC back and toText() shows local time. An invalid date becomes `missing value`.
ScriptValue ScriptValue::date(const QDateTime &value)
{
    if (!value.isValid())
        return missing();
    return ScriptValue(Kind::Date, value.toMSecsSinceEpoch());
}

// Constants, types, dates and integers all keep a qint64 payload, so only the kind tells them
// apart.
ScriptValue ScriptValue::constant(quint32 code) { return ScriptValue(Kind::Constant, qint64(code)); }
ScriptValue ScriptValue::type(TypeName name) { return ScriptValue(Kind::Type, qint64(name)); }

ScriptValue ScriptValue::list(QList<ScriptValue> items)
{
    ScriptMemory::chargeItems(items.size(), items.size());
    return ScriptValue(Kind::List, std::make_shared<ScriptList>(std::move(items)));
}

// Keeps the descriptor as it is and converts nothing yet; the charge covers one descriptor per
// item.
ScriptValue ScriptValue::replyList(AppleEventDescriptor list)
{
    const qint64 bytes = list.numberOfItems() * qint64(sizeof(AppleEventDescriptor));
    ScriptMemory::charge(bytes, bytes);
    return ScriptValue(Kind::List, std::make_shared<ScriptList>(std::move(list)));
}

// keys and values run in parallel: keys[i] labels values[i]. Both must have the same length, since
// equal() and contains() index one by positions from the other.
ScriptValue ScriptValue::record(QStringList keys, QList<ScriptValue> values)
{
    ScriptMemory::chargeItems(values.size(), values.size());
    auto storage = std::make_shared<ScriptList>(std::move(values));
    storage->keys = std::move(keys);
    return ScriptValue(Kind::Record, std::move(storage));
}

ScriptValue ScriptValue::data(QByteArray bytes)
{
    ScriptMemory::charge(bytes.size(), bytes.size());
    return ScriptValue(Kind::Data, std::move(bytes));
}
ScriptValue ScriptValue::object(ObjectRef ref) { return ScriptValue(Kind::Object, ref); }

// The index counts from 0 and isn't checked here, but each time dereferenced() reads it. The
// reference shares ownership, so the list lives at least as long as the reference does.
ScriptValue ScriptValue::itemRef(std::shared_ptr<ScriptList> list, qsizetype index)
{
    return ScriptValue(Kind::ItemRef, ItemRefPayload{std::move(list), index});
}

// Converts a whole descriptor at once, nested lists included, unlike replyList(), which puts the
// work off.
ScriptValue ScriptValue::fromDescriptor(const AppleEventDescriptor &d)
{
    using D = AppleEventDescriptor;
    switch (d.descriptorType()) {
    case D::typeText:
        return text(*d.stringValue());
    case D::typeInteger:
        return integer(d.int32Value());
    case D::typeReal:
        return real(d.doubleValue());
    case D::typeBoolean:
        return boolean(d.booleanValue());
    case D::typeDate:
        return date(*d.dateValue());
    case D::typeEnumerated:
        return constant(d.enumCodeValue());
    case D::typeType:
        // `missing value` travels as a type code as well, so it has to be recognised before the
        // type names are searched.
        if (d.isMissingValue())
            return missing();
        for (const TypeName name : {TypeName::Text, TypeName::Integer, TypeName::Real, TypeName::Number,
                                    TypeName::Boolean, TypeName::List, TypeName::Record, TypeName::Date}) {
            if (typeCodeOf(name) == d.typeCodeValue())
                return type(name);
        }
        // A type code that matches none of the names is kept as a constant, so the code itself
        // isn't lost.
        return constant(d.typeCodeValue());
    case D::typeData:
        return data(d.dataValue());
    case D::typeList: {
        QList<ScriptValue> items;
        items.reserve(d.numberOfItems());
        for (const auto &item : d.items())
            items.append(fromDescriptor(item));
        return list(std::move(items));
    }
    default:
        return ScriptValue();
    }
}

// ---- Access ----

double ScriptValue::numberValue() const
{
    // Valid for numbers only: any other kind holds no double, and std::get throws. A 32-bit
    // integer fits a double exactly.
    return m_kind == Kind::Integer ? double(std::get<qint64>(m_payload)) : std::get<double>(m_payload);
}

QDateTime ScriptValue::dateValue() const
{
    return QDateTime::fromMSecsSinceEpoch(std::get<qint64>(m_payload), Qt::UTC);
}

// Follows references until it reaches something that isn't one, since the item referred to may be
// a reference itself.
ScriptValue ScriptValue::dereferenced() const
{
    if (m_kind != Kind::ItemRef)
        return *this;
    const auto &payload = std::get<ItemRefPayload>(m_payload);
    // The bounds are tested at the moment of reading. The message counts from 1 as scripts do, so
    // index 4 is reported as item 5.
    if (payload.index < 0 || payload.index >= payload.list->size())
        throw ScriptFailure(ScriptFailure::noSuchObject,
                            QStringLiteral("Can’t get item %1 of %2.")
                                .arg(payload.index + 1)
                                .arg(ScriptValue(Kind::List, payload.list).literal()));
    return payload.list->at(payload.index).dereferenced();
}

// ---- Coercion ----

void ScriptValue::cannotMake(TypeName to) const
{
    // The value is quoted as script source, so the text abc gives: Can’t make "abc" into type
    // integer.
    throw ScriptFailure(ScriptFailure::coercionFailed,
                        QStringLiteral("Can’t make %1 into type %2.").arg(literal(), typeNameText(to)));
}

// The last resort of toInteger(), toNumberValue() and toBoolean(): a list of exactly one item, or
// an item reference, stands for what it holds. {{"7"}} as integer goes through here twice and ends
// as 7, while {} and {1, 2} fail. The return type is deduced from the body, so this must stay
// above the methods that call it.
template<typename Convert>
auto ScriptValue::convertHeld(TypeName to, Convert convert) const
{
    if (m_kind == Kind::List && listValue()->size() == 1) {
        const NestingGuard guard;
        return convert(listValue()->at(0));
    }
    if (m_kind == Kind::ItemRef)
        return convert(dereferenced());
    cannotMake(to);
}

ScriptValue ScriptValue::coerced(TypeName to) const
{
    // Resolved first so that the cases below see the real kind; `as list` then wraps the item and
    // not the reference to it.
    if (m_kind == Kind::ItemRef)
        return dereferenced().coerced(to);
    switch (to) {
    case TypeName::Text:
        return text(toText());
    case TypeName::Integer:
        return integer(toInteger());
    case TypeName::Real:
        return real(toNumber());
    case TypeName::Number:
        return toNumberValue();
    case TypeName::Boolean:
        return boolean(toBoolean());
    case TypeName::List:
        // Returns the same list, not a copy: a later change made through either value shows in
        // both.
        if (m_kind == Kind::List)
            return *this;
        // The labels are dropped: {a:1, b:2} becomes {1, 2}.
        if (m_kind == Kind::Record)
            return list(listValue()->values());
        // Whatever is neither a list nor a record becomes a list of one, which convertHeld() can
        // unwrap again.
        return list({*this});
    case TypeName::Record:
        if (m_kind == Kind::Record)
            return *this;
        break;
    // Text isn't parsed into a date; only a date passes.
    case TypeName::Date:
        if (m_kind == Kind::Date)
            return *this;
        break;
    }
    cannotMake(to);
}

QString ScriptValue::toText() const
{
    switch (m_kind) {
    case Kind::Text:
        return textValue();
    case Kind::Integer:
        return QString::number(integerValue());
    case Kind::Real:
        return formatReal(std::get<double>(m_payload));
    case Kind::Boolean:
        return booleanValue() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Missing:
        return QStringLiteral("missing value");
    case Kind::Constant:
        return MusicCodes::name(code());
    case Kind::Type:
        return typeNameText(typeName());
    case Kind::Date:
        // The C locale keeps day and month names in English whatever the system language, while
        // the time itself is local.
        return QLocale::c().toString(dateValue().toLocalTime(), QStringLiteral("dddd, d MMMM yyyy 'at' HH:mm:ss"));
    // Items are joined without a separator: {1, "a", true} becomes "1atrue". One item that has no
    // text form, such as a record, makes the whole conversion fail.
    case Kind::List: {
        const NestingGuard guard;
        QString joined;
        const auto &items = *listValue();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString piece = items.at(i).toText();
            // Charged before the text grows, at two bytes per UTF-16 unit, along with the size the
            // joined text is about to reach.
            ScriptMemory::charge(2 * piece.size(), ScriptMemory::textBytes(joined.size() + piece.size()));
            joined += piece;
        }
        return joined;
    }
    case Kind::ItemRef:
        return dereferenced().toText();
    default:
        cannotMake(TypeName::Text);
    }
}

// A case that can't convert breaks out of the switch into convertHeld(), which either unwraps the
// value or raises the coercion error.
qint64 ScriptValue::toInteger() const
{
    switch (m_kind) {
    case Kind::Integer:
        return integerValue();
    case Kind::Real: {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4. The range is tested after rounding, and NaN and infinities fail the isfinite() test.
        const double v = std::nearbyint(std::get<double>(m_payload));
        if (std::isfinite(v) && std::abs(v) <= double(std::numeric_limits<qint32>::max()))
            return qint64(v);
        break;
    }
    case Kind::Text:
        // The parsed number goes through the same rules again: "2.5" gives 2. For "3000000000" the
        // error names the real 3.0E+9, not the original text.
        if (const auto number = parseNumber(textValue()))
            return number->toInteger();
        break;
    case Kind::Boolean:
        return booleanValue() ? 1 : 0;
    default:
        break;
    }
    return convertHeld(TypeName::Integer, [](const ScriptValue &held) { return held.toInteger(); });
}

// Keeps the kind of number it finds, so "42" gives an integer and "4.5" a real. Booleans aren't
// accepted here, though toInteger() turns them into 0 or 1.
ScriptValue ScriptValue::toNumberValue() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Real:
        return *this;
    case Kind::Text:
        if (const auto number = parseNumber(textValue()))
            return *number;
        break;
    default:
        break;
    }
    return convertHeld(TypeName::Number, [](const ScriptValue &held) { return held.toNumberValue(); });
}

double ScriptValue::toNumber() const { return toNumberValue().numberValue(); }

// Accepts true and false in any letter case but without surrounding spaces, and the integers 0 and
// 1. Other integers and all reals are errors, not "true".
bool ScriptValue::toBoolean() const
{
    switch (m_kind) {
    case Kind::Boolean:
        return booleanValue();
    case Kind::Text:
        if (textValue().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (textValue().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    case Kind::Integer:
        if (integerValue() == 0 || integerValue() == 1)
            return integerValue() == 1;
        break;
    default:
        break;
    }
    return convertHeld(TypeName::Boolean, [](const ScriptValue &held) { return held.toBoolean(); });
}

// ---- Comparison ----

bool ScriptValue::textEqual(const QString &a, const QString &b)
{
    // The plain comparison settles equal texts cheaply; only a mismatch gets as far as the
    // normalisation question.
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    if (!needsNormalising(a) && !needsNormalising(b))
        return false;
    // The same letter may be spelled in two ways: U+00E9, or "e" followed by U+0301. The plain
    // comparison sees a difference, but composed both are U+00E9 and so equal.
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive)
        == 0;
}

bool ScriptValue::equal(const ScriptValue &a, const ScriptValue &b)
{
    // References are compared by identity, same list and same index, and are not resolved: a
    // reference to an item holding 5 doesn't equal 5. Callers that want the value compared must
    // dereference first.
    if (a.m_kind == Kind::ItemRef || b.m_kind == Kind::ItemRef) {
        return a.m_kind == b.m_kind && a.itemList() == b.itemList() && a.itemIndex() == b.itemIndex();
    }
    // Comes before the kind test so that 1 equals 1.0. Past this point different kinds are
    // unequal, with no coercion: 1 isn't equal to "1".
    if (a.isNumber() && b.isNumber()) {
        if (a.m_kind == Kind::Integer && b.m_kind == Kind::Integer)
            return a.integerValue() == b.integerValue();
        return a.numberValue() == b.numberValue();
    }
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Kind::Nothing:
    case Kind::Missing:
        return true;
    case Kind::Boolean:
        return a.booleanValue() == b.booleanValue();
    case Kind::Text:
        return textEqual(a.textValue(), b.textValue());
    case Kind::Date:
    case Kind::Constant:
    case Kind::Type:
        return std::get<qint64>(a.m_payload) == std::get<qint64>(b.m_payload);
    case Kind::Data:
        return a.dataValue() == b.dataValue();
    case Kind::Object:
        return a.objectValue() == b.objectValue();
    case Kind::List:
    case Kind::Record: {
        const NestingGuard guard;
        const ScriptList &x = *a.listValue();
        const ScriptList &y = *b.listValue();
        if (x.size() != y.size())
            return false;
        // A list's items pair up by position, a record's by label.
        const bool byLabel = a.m_kind == Kind::Record;
        // With the sizes already equal, looking up each label of x in y is enough for records with
        // distinct labels: {a:1, b:2} equals {b:2, a:1}. A label y lacks gives j = -1 and ends the
        // comparison. Labels must match exactly, letter case included.
        for (qsizetype i = 0; i < x.size(); ++i) {
            const qsizetype j = byLabel ? y.keys.indexOf(x.keys.at(i)) : i;
            if (j < 0 || !equal(x.at(i), y.at(j)))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// The left side decides how to compare, and the right side is coerced to it. 5 against "10"
// compares as numbers and is less; "5" against 10 compares as texts and is greater. Only the sign
// of the result counts, since the text comparison may return more than 1 or less than -1.
int ScriptValue::compare(const ScriptValue &left, const ScriptValue &right)
{
    const ScriptValue a = left.dereferenced();
    const ScriptValue b = right.dereferenced();
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.isNumber()) {
        const ScriptValue n = b.toNumberValue();
        if (a.m_kind == Kind::Integer && n.m_kind == Kind::Integer)
            return order(a.integerValue(), n.integerValue());
        return order(a.numberValue(), n.numberValue());
    }
    if (a.m_kind == Kind::Text)
        return a.textValue().compare(b.toText(), Qt::CaseInsensitive);
    if (a.m_kind == Kind::Date) {
        // Nothing coerces to a date, so the error names the right-hand value.
        if (b.m_kind != Kind::Date)
            b.cannotMake(TypeName::Date);
        return order(std::get<qint64>(a.m_payload), std::get<qint64>(b.m_payload));
    }
    throw ScriptFailure(ScriptFailure::coercionFailed,
                        QStringLiteral("Can’t compare %1 with %2.").arg(a.literal(), b.literal()));
}

bool ScriptValue::contains(const ScriptValue &containerValue, const ScriptValue &partValue)
{
    const ScriptValue container = containerValue.dereferenced();
    const ScriptValue part = partValue.dereferenced();
    switch (container.m_kind) {
    case Kind::List: {
        // Takes all the items at once: at() on a reply list would convert an item anew each time
        // the loops below touch it.
        const QList<ScriptValue> items = container.listValue()->values();
        if (part.m_kind != Kind::List) {
            for (const auto &item : items) {
                if (equal(item, part))
                    return true;
            }
            return false;
        }
        // A list is looked for as an unbroken run, not as a single item: {1, 2, 3} contains {2, 3}
        // but not {1, 3}. To find a list that is itself an item, it must be wrapped once more: {1,
        // {2}} contains {{2}}.
        const QList<ScriptValue> sub = part.listValue()->values();
        if (sub.isEmpty())
            return true;
        // The bound keeps start + i inside items; a part longer than the container never enters
        // the loop and gives false.
        for (qsizetype start = 0; start + sub.size() <= items.size(); ++start) {
            bool all = true;
            for (qsizetype i = 0; all && i < sub.size(); ++i)
                all = equal(items.at(start + i), sub.at(i));
            if (all)
                return true;
        }
        return false;
    }
    case Kind::Record: {
        if (part.m_kind != Kind::Record)
            part.cannotMake(TypeName::Record);
        // Every labelled entry of the part must be present with an equal value; further entries in
        // the container don't matter, and an empty part is contained in any record.
        const ScriptList &whole = *container.listValue();
        const ScriptList &sub = *part.listValue();
        for (qsizetype i = 0; i < sub.size(); ++i) {
            const qsizetype j = whole.keys.indexOf(sub.keys.at(i));
            if (j < 0 || !equal(whole.at(j), sub.at(i)))
                return false;
        }
        return true;
    }
    case Kind::Text:
        return container.textValue().contains(part.toText(), Qt::CaseInsensitive);
    default:
        // Only lists, records and texts can contain something. Numbers aren't turned into text
        // here, as startsWith() and endsWith() do.
        container.cannotMake(TypeName::Text);
    }
}

bool ScriptValue::startsWith(const ScriptValue &wholeValue, const ScriptValue &partValue)
{
    const ScriptValue whole = wholeValue.dereferenced();
    const ScriptValue part = partValue.dereferenced();
    if (whole.m_kind == Kind::List) {
        const ScriptList &items = *whole.listValue();
        // A part that isn't a list is compared with the first item alone; a list must match the
        // leading items one by one, and an empty one always does.
        if (part.m_kind != Kind::List)
            return items.size() > 0 && equal(items.at(0), part);
        const ScriptList &sub = *part.listValue();
        if (sub.size() > items.size())
            return false;
        for (qsizetype i = 0; i < sub.size(); ++i) {
            if (!equal(items.at(i), sub.at(i)))
                return false;
        }
        return true;
    }
    // Anything but a list is compared as text, so 123 starts with 12.
    return whole.toText().startsWith(part.toText(), Qt::CaseInsensitive);
}

bool ScriptValue::endsWith(const ScriptValue &wholeValue, const ScriptValue &partValue)
{
    const ScriptValue whole = wholeValue.dereferenced();
    const ScriptValue part = partValue.dereferenced();
    if (whole.m_kind == Kind::List) {
        const ScriptList &items = *whole.listValue();
        if (part.m_kind != Kind::List)
            return items.size() > 0 && equal(items.at(items.size() - 1), part);
        const ScriptList &sub = *part.listValue();
        // Where the tail begins: with 5 items and a part of 2 the offset is 3, and items 3 and 4
        // are compared. A negative offset means the part is longer than the list.
        const qsizetype offset = items.size() - sub.size();
        if (offset < 0)
            return false;
        for (qsizetype i = 0; i < sub.size(); ++i) {
            if (!equal(items.at(offset + i), sub.at(i)))
                return false;
        }
        return true;
    }
    return whole.toText().endsWith(part.toText(), Qt::CaseInsensitive);
}

// ---- Reply and text forms ----

AppleEventDescriptor ScriptValue::toDescriptor() const
{
    // One running total serves the whole tree; the nested calls add to it by reference.
    qint64 flatBytes = 0;
    return toDescriptor(flatBytes);
}

// Returns an empty descriptor for kinds that have no reply form, such as objects.
AppleEventDescriptor ScriptValue::toDescriptor(qint64 &flatBytes) const
{
    using D = AppleEventDescriptor;
    // One list may hold the same long text or list many times over; written out, each
    // is written whole.
    const auto charge = [&flatBytes](qint64 bytes) {
        flatBytes += bytes;
        ScriptMemory::charge(qint64(sizeof(D)), flatBytes);
    };
    switch (m_kind) {
    case Kind::Missing:
        return D::missingValue();
    case Kind::Boolean:
        return D::boolean(booleanValue());
    case Kind::Integer:
        // Nothing is cut off, because integer() stores wider values as reals.
        return D::integer(qint32(integerValue()));
    case Kind::Real:
        return D::real(std::get<double>(m_payload));
    case Kind::Text:
        charge(ScriptMemory::textBytes(textValue().size()));
        return D::text(textValue());
    case Kind::Date:
        return D::date(dateValue());
    case Kind::Constant:
        return D::enumerated(code());
    case Kind::Type:
        return D::typeCode(typeCodeOf(typeName()));
    // Records are written as plain lists of their values; the labels don't go into the reply.
    case Kind::List:
    case Kind::Record: {
        const NestingGuard guard;
        return listValue()->toDescriptor(flatBytes);
    }
    case Kind::Data:
        charge(dataValue().size());
        return D::data(dataValue());
    case Kind::ItemRef:
        return dereferenced().toDescriptor(flatBytes);
    case Kind::Nothing:
    case Kind::Object:
        break;
    }
    return D();
}

QString ScriptValue::typeNameText(TypeName name)
{
    switch (name) {
    case TypeName::Text:
        return QStringLiteral("text");
    case TypeName::Integer:
        return QStringLiteral("integer");
    case TypeName::Real:
        return QStringLiteral("real");
    case TypeName::Number:
        return QStringLiteral("number");
    case TypeName::Boolean:
        return QStringLiteral("boolean");
    case TypeName::List:
        return QStringLiteral("list");
    case TypeName::Record:
        return QStringLiteral("record");
    case TypeName::Date:
        return QStringLiteral("date");
    }
    return {};
}

// Always shows a decimal point or an exponent, so a real can't be mistaken for an integer: 5 gives
// "5.0". Zero is named separately in the range test because it lies below 1e-4 and would otherwise
// get an exponent.
QString ScriptValue::formatReal(double value)
{
    // NaN is the only value that differs from itself.
    if (!std::isfinite(value))
        return value != value ? QStringLiteral("NaN") : (value > 0 ? QStringLiteral("1.0E+INF") : QStringLiteral("-1.0E+INF"));
    const double magnitude = std::abs(value);
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e4)) {
        QString text = shortest(value, std::chars_format::fixed);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // AppleScript writes large and small reals with an exponent: 1.2345E+4.
    QString text = shortest(value, std::chars_format::scientific);
    // For 20000 the scientific form is "2e+04": the mantissa "2" is padded to "2.0", and toInt()
    // reads "+04" as 4, which gives "2.0E+4". In the same way 0.00005 gives "5.0E-5".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    if (!mantissa.contains(QLatin1Char('.')))
        mantissa += QStringLiteral(".0");
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        + QString::number(std::abs(exponent));
}

// Writes the value as script source, for messages and the like. `describe` puts objects into words
// and is handed down to nested items; without it they show as «object».
QString ScriptValue::literal(const ObjectDescriber &describe) const
{
    switch (m_kind) {
    case Kind::Nothing:
        return QStringLiteral("nothing");
    case Kind::Text: {
        ScriptMemory::chargeText(2 * textValue().size()); // every character may be escaped
        QString escaped = textValue();
        // Backslashes go first. The other way round, those added in front of quotes would be
        // doubled as well.
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    case Kind::Date:
        return QStringLiteral("date \"%1\"").arg(toText());
    case Kind::List:
    case Kind::Record: {
        const NestingGuard guard;
        const ScriptList &items = *listValue();
        QStringList parts;
        qint64 units = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString item = items.at(i).literal(describe);
            // The 2 stands for the separator ", " that follows an item.
            units += item.size() + 2;
            ScriptMemory::charge(2 * item.size(), ScriptMemory::textBytes(units));
            // value() gives an empty label when there is no key at i, where at() would require
            // one.
            parts.append(m_kind == Kind::Record ? items.keys.value(i) + QLatin1Char(':') + item : item);
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Kind::Data:
        // Shows the first 16 bytes at most, that is 32 hex digits, however long the data is.
        return QStringLiteral("«data %1»").arg(QString::fromLatin1(dataValue().left(16).toHex().toUpper()));
    case Kind::Object:
        return describe ? describe(objectValue()) : QStringLiteral("«object»");
    case Kind::ItemRef:
        return QStringLiteral("item %1 of %2").arg(itemIndex() + 1).arg(ScriptValue(Kind::List, itemList()).literal(describe));
    // Numbers, booleans, constants, type names and `missing value` read the same as source and as
    // text.
    default:
        return toText();
    }
}

// ---- Lists ----

ScriptValue ScriptList::at(qsizetype index) const
{
    // The index must be in range; callers check it. A reply item is converted anew on each read,
    // so two reads of a nested list give two separate lists.
    return m_isReply ? ScriptValue::fromDescriptor(m_reply.items().at(index)) : m_values.at(index);
}

// Turns a reply list into one that can be changed. Each method that changes items calls it first;
// on a list already thawed it does nothing.
void ScriptList::thaw()
{
    if (!m_isReply)
        return;
    const qsizetype count = m_reply.numberOfItems();
    ScriptMemory::chargeItems(count, count);
    m_values.reserve(count);
    // The reader steps through the reply once, item by item, instead of looking up each index from
    // the start.
    for (AppleEventDescriptor::ItemReader reader(m_reply); !reader.atEnd();) {
        m_values.append(ScriptValue::fromDescriptor(reader.next()));
        noteHeld(m_values.last());
    }
    // Released only after the loop, because the reader works on m_reply until then.
    m_reply = AppleEventDescriptor();
    m_isReply = false;
}

// Left to the default, each list would destroy its inner lists from within its own destructor, and
// deep nesting could use up the stack.
ScriptList::~ScriptList()
{
    // Lists only this one holds are taken apart one at a time instead of recursively.
    std::vector<std::shared_ptr<ScriptList>> pending;
    const auto collect = [&pending](QList<ScriptValue> &values) {
        for (ScriptValue &value : values) {
            std::shared_ptr<ScriptList> *inner = nullptr;
            if (auto *list = std::get_if<std::shared_ptr<ScriptList>>(&value.m_payload))
                inner = list;
            else if (auto *ref = std::get_if<ScriptValue::ItemRefPayload>(&value.m_payload))
                inner = &ref->list;
            // A count of 1 means nobody else holds the list. Moving the pointer out leaves null in
            // the item, so destroying the item no longer reaches the inner list. Shared lists stay
            // put and just lose one owner.
            if (inner && *inner && inner->use_count() == 1)
                pending.push_back(std::move(*inner));
        }
    };
    collect(m_values);
    while (!pending.empty()) {
        std::shared_ptr<ScriptList> list = std::move(pending.back());
        pending.pop_back();
        // The children are moved to `pending` before `list` goes out of scope, so its own
        // destructor finds nothing left to take apart and the depth stays constant.
        collect(list->m_values);
    }
}

// Keeps a list from ending up inside itself. Such a loop of shared pointers would never be freed,
// and walks over it would run until the nesting limit. Appending a list {1} to itself therefore
// stores a copy and gives {1, {1}}.
ScriptValue ScriptList::unlinked(ScriptValue value) const
{
    // Whether `list` is this one or holds it, however deep.
    const std::function<bool(const ScriptList &)> reaches = [&](const ScriptList &list) {
        if (&list == this)
            return true;
        // A list without inner lists can't lead anywhere, so its items needn't be visited.
        if (!list.m_holdsLists)
            return false;
        const NestingGuard guard;
        for (const ScriptValue &item : list.m_values) {
            if (item.isListLike() && reaches(*item.listValue()))
                return true;
            if (item.kind() == ScriptValue::Kind::ItemRef && reaches(*item.itemList()))
                return true;
        }
        return false;
    };
    // Copies all levels, and puts the items themselves in place of references, so the result
    // shares no list with the original. Records keep their labels.
    const std::function<ScriptValue(const ScriptValue &)> copied = [&](const ScriptValue &v) {
        const ScriptValue plain = v.dereferenced();
        if (!plain.isListLike())
            return plain;
        const NestingGuard guard;
        QList<ScriptValue> items;
        ScriptMemory::chargeItems(plain.listValue()->size(), plain.listValue()->size());
        for (const ScriptValue &item : plain.listValue()->values())
            items.append(copied(item));
        return plain.kind() == ScriptValue::Kind::Record ? ScriptValue::record(plain.listValue()->keys, items)
                                                         : ScriptValue::list(items);
    };
    // Only a value that leads back here is copied; any other goes on sharing its storage with
    // whoever else holds it.
    if (value.isListLike() && reaches(*value.listValue()))
        return copied(value);
    // A reference into this list would close the loop just as well, so the item it points to is
    // stored instead.
    if (value.kind() == ScriptValue::Kind::ItemRef && reaches(*value.itemList()))
        return copied(value);
    return value;
}

// Storing a value makes one more item, or copies them all when the storage is shared.
void ScriptList::append(ScriptValue value)
{
    thaw();
    ScriptMemory::chargeItems(m_values.isDetached() ? 1 : m_values.size() + 1, m_values.size() + 1);
    // unlinked() must run before the value is in the list, as it searches from the value back to
    // this list. Labels aren't touched here or in prepend(), so neither keeps a record's keys in
    // step.
    m_values.append(unlinked(std::move(value)));
    noteHeld(m_values.last());
}

void ScriptList::prepend(ScriptValue value)
{
    thaw();
    ScriptMemory::chargeItems(m_values.isDetached() ? 1 : m_values.size() + 1, m_values.size() + 1);
    m_values.prepend(unlinked(std::move(value)));
    noteHeld(m_values.first());
}

// The index must exist. The number of items stays the same, so a record's labels still line up,
// and storage that isn't shared costs no new items.
void ScriptList::replace(qsizetype index, ScriptValue value)
{
    thaw();
    ScriptMemory::chargeItems(m_values.isDetached() ? 0 : m_values.size(), m_values.size());
    m_values.replace(index, unlinked(std::move(value)));
    noteHeld(m_values.at(index));
}

// Reading doesn't thaw: a reply list stays a reply and is converted again on each call, so loops
// should keep the result.
QList<ScriptValue> ScriptList::values() const
{
    if (!m_isReply)
        return m_values;
    QList<ScriptValue> result;
    const qsizetype count = m_reply.numberOfItems();
    ScriptMemory::chargeItems(count, count);
    result.reserve(count);
    for (AppleEventDescriptor::ItemReader reader(m_reply); !reader.atEnd();)
        result.append(ScriptValue::fromDescriptor(reader.next()));
    return result;
}

AppleEventDescriptor ScriptList::toDescriptor(qint64 &flatBytes) const
{
    // A reply nobody changed goes back out as it came, without converting its items. Nothing new
    // is built, hence the 0, but its full size still counts towards the total.
    if (m_isReply) {
        flatBytes += ScriptMemory::replyBytes(m_reply);
        ScriptMemory::charge(0, flatBytes);
        return m_reply;
    }
    QList<AppleEventDescriptor> items;
    items.reserve(m_values.size());
    // Each item adds its own size to flatBytes, so a text held three times is counted three times.
    for (const auto &value : m_values)
        items.append(value.toDescriptor(flatBytes));
    return AppleEventDescriptor::list(std::move(items));
}
