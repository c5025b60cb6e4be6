#pragma once

#include "appleeventdescriptor.h"
#include "objectref.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

class ScriptList;

// A value of the script language: what a variable holds and an expression gives.
// Lists and records are shared and mutable, as in AppleScript (`set end of x to …`
// changes the list every variable holding it sees). An item reference is what the loop
// variable of `repeat with x in list` holds: `item k of list`, read through on use
// except by `=` and `≠`, which compare the reference itself.
class ScriptValue
{
public:
    enum class Kind : quint8 {
        Nothing, // no result (a command that returns nothing)
        Missing, // missing value
        Boolean,
        Integer,
        Real,
        Text,
        Date,
        Constant, // an enumerated value of the player ("playing", "computed" …)
        Type, // a class name used as a value (`as text`)
        List,
        Record,
        Data,
        Object,
        ItemRef,
    };
    enum class TypeName : quint8 { Text, Integer, Real, Number, Boolean, List, Record, Date };

    ScriptValue() = default;
    static ScriptValue missing();
    static ScriptValue boolean(bool value);
    static ScriptValue integer(qint64 value); // a result beyond 32 bits becomes a real
    static ScriptValue real(double value);
    static ScriptValue text(QString value);
    static ScriptValue date(const QDateTime &value); // an invalid date is missing value
    static ScriptValue constant(quint32 code);
    static ScriptValue type(TypeName name);
    static ScriptValue list(QList<ScriptValue> items = {});
    // A list descriptor (the player's reply) kept as it is until a script changes it.
    static ScriptValue replyList(AppleEventDescriptor list);
    static ScriptValue record(QStringList keys, QList<ScriptValue> values);
    static ScriptValue data(QByteArray bytes);
    static ScriptValue object(ObjectRef ref);
    static ScriptValue itemRef(std::shared_ptr<ScriptList> list, qsizetype index);
    static ScriptValue fromDescriptor(const AppleEventDescriptor &descriptor);

    Kind kind() const { return m_kind; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real; }
    bool isListLike() const { return m_kind == Kind::List || m_kind == Kind::Record; }

    bool booleanValue() const { return std::get<bool>(m_payload); }
    qint64 integerValue() const { return std::get<qint64>(m_payload); }
    double numberValue() const; // integer or real
    const QString &textValue() const { return std::get<QString>(m_payload); }
    QDateTime dateValue() const;
    quint32 code() const { return quint32(std::get<qint64>(m_payload)); }
    TypeName typeName() const { return TypeName(std::get<qint64>(m_payload)); }
    const std::shared_ptr<ScriptList> &listValue() const { return std::get<std::shared_ptr<ScriptList>>(m_payload); }
    const QByteArray &dataValue() const { return std::get<QByteArray>(m_payload); }
    const ObjectRef &objectValue() const { return std::get<ObjectRef>(m_payload); }
    qsizetype itemIndex() const { return std::get<ItemRefPayload>(m_payload).index; }
    const std::shared_ptr<ScriptList> &itemList() const { return std::get<ItemRefPayload>(m_payload).list; }

    // The item an item reference points at (missing items raise -1728); any other value as it is.
    ScriptValue dereferenced() const;

    // Coercions (`as`): raise -1700 with AppleScript's message when impossible.
    ScriptValue coerced(TypeName to) const;
    QString toText() const;
    qint64 toInteger() const;
    double toNumber() const; // integer or real, as a double
    ScriptValue toNumberValue() const; // integer stays integer
    bool toBoolean() const;

    // AppleScript equality (texts without case, canonical equivalence) and order.
    static bool equal(const ScriptValue &a, const ScriptValue &b);
    static int compare(const ScriptValue &a, const ScriptValue &b); // raises -1700
    static bool contains(const ScriptValue &container, const ScriptValue &part);
    static bool startsWith(const ScriptValue &whole, const ScriptValue &part);
    static bool endsWith(const ScriptValue &whole, const ScriptValue &part);
    static bool textEqual(const QString &a, const QString &b);

    // The reply form. Objects and nothing become the null descriptor, records their values.
    // A reply larger than a script may hold raises the out-of-memory error.
    AppleEventDescriptor toDescriptor() const;

    // The value as a script would write it, for error messages.
    using ObjectDescriber = std::function<QString(const ObjectRef &)>;
    QString literal(const ObjectDescriber &describe = {}) const;

    static QString typeNameText(TypeName name);
    static QString formatReal(double value);

private:
    friend class ScriptList;

    struct ItemRefPayload
    {
        std::shared_ptr<ScriptList> list;
        qsizetype index = 0; // from 0
    };
    using Payload = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, ObjectRef,
                                 std::shared_ptr<ScriptList>, ItemRefPayload>;

    ScriptValue(Kind kind, Payload payload)
        : m_kind(kind)
        , m_payload(std::move(payload))
    {
    }
    [[noreturn]] void cannotMake(TypeName to) const;
    // `flatBytes`: what the reply written so far takes, shared parts counted each time.
    AppleEventDescriptor toDescriptor(qint64 &flatBytes) const;
    // A one-item list and an item reference convert as the value they hold; any other
    // value cannot be made into `to`.
    template<typename Convert>
    auto convertHeld(TypeName to, Convert convert) const;

    Kind m_kind = Kind::Nothing;
    Payload m_payload;
};

// The storage of a list or record value. A list read from the player as a whole column
// is kept in reply form until a script changes it, so that returning it costs nothing.
class ScriptList
{
public:
    ScriptList() = default;
    ScriptList(const ScriptList &) = default;
    ScriptList &operator=(const ScriptList &) = default;
    ~ScriptList(); // iterative: nesting of any depth is let go without deep recursion
    explicit ScriptList(QList<ScriptValue> values)
        : m_values(std::move(values))
    {
        for (const ScriptValue &value : std::as_const(m_values))
            noteHeld(value);
    }
    explicit ScriptList(AppleEventDescriptor reply)
        : m_reply(std::move(reply))
        , m_isReply(true)
    {
    }

    qsizetype size() const { return m_isReply ? m_reply.numberOfItems() : m_values.size(); }
    ScriptValue at(qsizetype index) const; // from 0
    void append(ScriptValue value);
    void prepend(ScriptValue value);
    void replace(qsizetype index, ScriptValue value);
    QList<ScriptValue> values() const;
    AppleEventDescriptor toDescriptor(qint64 &flatBytes) const; // see ScriptValue

    QStringList keys; // a record's keys, in the order of its values

    // Walking lists nested deeper than this fails with AppleScript's stack overflow
    // error, -2706. (A list never holds itself: see `unlinked`.)
    static constexpr int maxNesting = 1000;

private:
    friend class ScriptMemory;

    void thaw();
    // A value about to be stored here: when it holds this list (directly or deeper), a
    // copy of it, so that no list ever holds itself.
    ScriptValue unlinked(ScriptValue value) const;

    void noteHeld(const ScriptValue &value)
    {
        if (value.isListLike() || value.kind() == ScriptValue::Kind::ItemRef)
            m_holdsLists = true;
    }

    QList<ScriptValue> m_values;
    AppleEventDescriptor m_reply; // a list
    bool m_isReply = false;
    bool m_holdsLists = false; // some value in m_values is (or refers into) a list
};
