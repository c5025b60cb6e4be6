/*
 * Walks a parsed script as a tree and carries it out against the player model, turning the outcome
 * into a reply or a numbered error. Statements run through execBlock and exec, which pass back a
 * Flow telling the enclosing block or loop whether to go on; expressions run through eval. Object
 * specifiers go through select, which gives either player objects or a plain value. State shared
 * along the way is the variables, the stack of `tell` targets and m_it, the object a `whose`
 * clause is testing. Script errors travel as ScriptFailure exceptions, so what is changed for a
 * while must be restored by scope objects.
 */
#include "scriptinterpreter.h"

#include "playermodel.h"
#include "scriptfailure.h"
#include "scriptmemory.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using ScriptSyntax::BinaryOp;
using ScriptSyntax::Selector;
using ScriptSyntax::UnaryOp;
using ScriptTerms::ElementClass;
using ScriptTerms::Property;
using VKind = ScriptValue::Kind;

namespace {
// Ends a script that ran past its time limit; not a ScriptFailure, so no `try` catches it.
struct TimedOut
{
};
// The error number run reports when TimedOut reaches it.
constexpr int timedOut = -1712;

// Makes an object the innermost `tell` target for as long as the scope lives. The destructor also
// runs when a `return` or an exception leaves the block, so a `try` handler outside the `tell`
// finds the outer target on top again.
struct TargetScope
{
    TargetScope(QList<ObjectRef> &targets, const ObjectRef &target)
        : targets(targets)
    {
        targets.append(target);
    }
    ~TargetScope() { targets.removeLast(); }
    QList<ObjectRef> &targets;
};

// Remembers m_it and puts it back at the end of the scope, whether the condition finished or
// threw. Saving the old pointer, not just clearing it, lets one `whose` clause be evaluated inside
// another. The scope must end before the list that m_it points into.
struct ItScope
{
    explicit ItScope(const ObjectRef *&it)
        : it(it)
        , saved(it)
    {
    }
    ~ItScope() { it = saved; }
    const ObjectRef *&it;
    const ObjectRef *saved;
};

// Gives `copy` a value that shares no list or record with the original. Lists and records are held
// by shared pointer, so handing the value on would leave two names for one list; the recursion
// renews nested ones as well.
ScriptValue deepCopy(const ScriptValue &value)
{
    if (!value.isListLike())
        return value;
    // Charged before anything is allocated, and again at each nested level by the recursive calls.
    ScriptMemory::chargeItems(value.listValue()->size(), value.listValue()->size());
    QList<ScriptValue> items;
    for (const ScriptValue &item : value.listValue()->values())
        items.append(deepCopy(item));
    if (value.kind() == VKind::Record)
        return ScriptValue::record(value.listValue()->keys, std::move(items));
    return ScriptValue::list(std::move(items));
}

// Takes the left operand only for the message: 5 divided by 0 reads “Can’t divide 5 by zero.”
[[noreturn]] void divideByZero(const ScriptValue &a)
{
    throw ScriptFailure(ScriptFailure::divideByZero, QStringLiteral("Can’t divide %1 by zero.").arg(a.literal()));
}

// Works out the numeric operators, and adding to or subtracting from a date. Expects operands
// already dereferenced, as evalBinary passes them. A date on the right only has a meaning of its
// own when the left one is a date too.
ScriptValue arithmetic(BinaryOp op, const ScriptValue &a, const ScriptValue &b)
{
    if (a.kind() == VKind::Date && (op == BinaryOp::Add || op == BinaryOp::Subtract)) {
        // secsTo counts from a to b, so the sign is turned to get a minus b: 10:00:30 minus
        // 10:00:00 gives secsTo -30 and a result of 30 seconds.
        if (op == BinaryOp::Subtract && b.kind() == VKind::Date)
            return ScriptValue::integer(a.dateValue().secsTo(b.dateValue()) * -1);
        const double seconds = b.toNumber();
        // Seconds may have a fraction, so they are added as whole milliseconds: 1.5 becomes 1500.
        const qint64 ms = qint64(std::llround(seconds * 1000.0));
        return ScriptValue::date(a.dateValue().addMSecs(op == BinaryOp::Add ? ms : -ms));
    }
    const ScriptValue x = a.toNumberValue();
    const ScriptValue y = b.toNumberValue();
    // The result stays an integer only when both sides are integers; 2 + 0.5 goes the real way.
    const bool integers = x.kind() == VKind::Integer && y.kind() == VKind::Integer;
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract:
    case BinaryOp::Multiply:
        if (integers) {
            qint64 r = 0;
            const qint64 i = x.integerValue();
            const qint64 j = y.integerValue();
            // The builtins return true when the exact result does not fit 64 bits. The code then
            // falls through to the real calculation below, so 9223372036854775807 + 1 gives a real
            // of about 9.22e18 and does not wrap round.
            const bool overflow = op == BinaryOp::Add ? __builtin_add_overflow(i, j, &r)
                : op == BinaryOp::Subtract            ? __builtin_sub_overflow(i, j, &r)
                                                      : __builtin_mul_overflow(i, j, &r);
            if (!overflow)
                return ScriptValue::integer(r);
        }
        if (op == BinaryOp::Add)
            return ScriptValue::real(x.numberValue() + y.numberValue());
        if (op == BinaryOp::Subtract)
            return ScriptValue::real(x.numberValue() - y.numberValue());
        return ScriptValue::real(x.numberValue() * y.numberValue());
    case BinaryOp::Divide:
        // Tested on the numeric value, so an integer 0 and a real 0.0 both raise the script error.
        // Plain division gives a real even for two integers: 6 / 2 is 3.0.
        if (y.numberValue() == 0.0)
            divideByZero(x);
        return ScriptValue::real(x.numberValue() / y.numberValue());
    case BinaryOp::Div: {
        if (y.numberValue() == 0.0)
            divideByZero(x);
        // Integer division drops the fraction towards zero, and trunc does the same for reals: -7
        // div 2 is -3, and -7.5 div 2 is trunc(-3.75), also -3. The integer path also keeps digits
        // that a double would lose.
        if (integers)
            return ScriptValue::integer(x.integerValue() / y.integerValue());
        return ScriptValue::integer(qint64(std::trunc(x.numberValue() / y.numberValue())));
    }
    case BinaryOp::Mod:
        if (y.numberValue() == 0.0)
            divideByZero(x);
        // The remainder takes the sign of the left operand on both paths: -7 mod 3 is -1, as fmod
        // would give.
        if (integers)
            return ScriptValue::integer(x.integerValue() % y.integerValue());
        return ScriptValue::real(std::fmod(x.numberValue(), y.numberValue()));
    case BinaryOp::Power:
        // A real even for integer operands: 2 ^ 3 is 8.0.
        return ScriptValue::real(std::pow(x.numberValue(), y.numberValue()));
    default:
        break;
    }
    return ScriptValue();
}

// The left operand chooses the kind of result: text on the left gives text, two records give a
// merged record, and other pairs give a list. So "a" & 1 is text, while 1 & "a" is the list {1,
// "a"}.
ScriptValue concatenate(const ScriptValue &a, const ScriptValue &b)
{
    // Each is checked before it is built: doubling a value in a loop reaches any size
    // within a few dozen rounds.
    if (a.kind() == VKind::Text) {
        // Converted first because the charge needs its length.
        const QString right = b.toText();
        ScriptMemory::chargeText(a.textValue().size() + right.size());
        return ScriptValue::text(a.textValue() + right);
    }
    if (a.kind() == VKind::Record && b.kind() == VKind::Record) {
        ScriptMemory::chargeItems(a.listValue()->size() + b.listValue()->size(),
                                  a.listValue()->size() + b.listValue()->size());
        QStringList keys = a.listValue()->keys;
        QList<ScriptValue> values = a.listValue()->values();
        const ScriptList &more = *b.listValue();
        for (qsizetype i = 0; i < more.size(); ++i) {
            // On a key both records have, the left value wins: {name:"a"} & {name:"b", size:1}
            // gives {name:"a", size:1}.
            if (!keys.contains(more.keys.at(i))) {
                keys.append(more.keys.at(i));
                values.append(more.at(i));
            }
        }
        return ScriptValue::record(std::move(keys), std::move(values));
    }
    // Whatever is not a list counts as one item, a record included: {1, 2} & 3 needs room for 3.
    const qsizetype count = (a.kind() == VKind::List ? a.listValue()->size() : 1)
        + (b.kind() == VKind::List ? b.listValue()->size() : 1);
    ScriptMemory::chargeItems(count, count);
    QList<ScriptValue> items = a.kind() == VKind::List ? a.listValue()->values() : QList<ScriptValue>{a};
    // Opens up one level only: {1} & {{2, 3}} has two items, the second still a list.
    if (b.kind() == VKind::List)
        items.append(b.listValue()->values());
    else
        items.append(b);
    return ScriptValue::list(std::move(items));
}

// The number behind both `count` and `length`: items of a list, fields of a record, UTF-16 code
// units of a text. Other kinds of value count as one.
ScriptValue countOfValue(const ScriptValue &value)
{
    switch (value.kind()) {
    case VKind::List:
    case VKind::Record:
        return ScriptValue::integer(value.listValue()->size());
    case VKind::Text:
        return ScriptValue::integer(value.textValue().size());
    default:
        return ScriptValue::integer(1);
    }
}

// Tells the expressions that must go through select from those that eval handles. Callers ask this
// first because select keeps the objects and the plural flag, which eval would already have turned
// into a value.
bool isSpecifier(const ScriptSyntax::Expr &expr)
{
    return expr.kind == ScriptSyntax::Expr::Kind::Element || expr.kind == ScriptSyntax::Expr::Kind::Whose;
}
} // namespace

ScriptInterpreter::ScriptInterpreter(PlayerModel &model, DelayFunction delay)
    : m_model(model)
    , m_objects(model)
    , m_delay(std::move(delay))
{
}

// Runs the whole program and turns C++ exceptions into the error half of the result. The flow
// execBlock returns is not looked at: a top-level `return` has already put its value in result,
// and a stray `exit` just ends the program.
ScriptResult ScriptInterpreter::run(const ScriptSyntax::Program &program)
{
    // Error messages quote the script by position, so the program must outlive the run.
    m_source = &program.source;
    m_running.start();
    // A named local, so that it lasts until the run is over. The callback reads m_variables at the
    // moment it is called, so it measures what the variables hold then.
    const ScriptMemory memory([this] { return ScriptMemory::held(m_variables.values()); });
    try {
        // An empty program replies with this default value.
        ScriptValue result;
        execBlock(program.statements, result);
        // Converted inside the `try`, so that a failure while building the reply is reported like
        // one in the script.
        return result.toDescriptor();
    } catch (const ScriptFailure &failure) {
        return std::unexpected(ScriptError{failure.number(), failure.message()});
    } catch (const TimedOut &) {
        return std::unexpected(ScriptError{timedOut, QStringLiteral("AppleEvent timed out.")});
    } catch (const std::bad_alloc &) {
        // Past the cap's reach (the system refused far less): the script fails, the
        // player goes on.
        return std::unexpected(ScriptError{ScriptFailure::outOfMemory, QStringLiteral("Out of memory.")});
    }
}

// ---- Statements ----

ScriptInterpreter::Flow ScriptInterpreter::execBlock(const Block &block, ScriptValue &result)
{
    // Every pass of a loop runs a block, and one pass may take long (a read of the whole
    // library): the clock is looked at every time.
    if (m_running.elapsed() - m_delayedMs > m_timeLimitMs)
        throw TimedOut{};
    // Result holds the value of the latest statement that gave one. A flow other than Normal skips
    // the remaining statements and goes up unchanged, through any `if`, `tell` or `try`, until a
    // loop or run deals with it.
    for (const auto &stmt : block) {
        const Flow flow = exec(*stmt, result);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

// Carries out one statement. Expressions, assignments and `return` replace result; the block
// statements leave that to the statements inside them, so an `if` that runs nothing keeps the
// earlier result.
ScriptInterpreter::Flow ScriptInterpreter::exec(const Stmt &stmt, ScriptValue &result)
{
    switch (stmt.kind) {
    case Stmt::Kind::Expression:
        result = eval(*stmt.expr);
        return Flow::Normal;
    case Stmt::Kind::Set: {
        // The value is worked out before anything in the target is. It is stored as it comes, not
        // dereferenced or copied, so after `set b to a` with a list both names mean the same list,
        // and `set end of b to 3` shows in a too.
        ScriptValue value = eval(*stmt.expr);
        assign(*stmt.target, value);
        result = std::move(value);
        return Flow::Normal;
    }
    case Stmt::Kind::Copy: {
        // Dereferenced first, so that copying a loop variable copies the item and not the
        // reference to it.
        ScriptValue value = deepCopy(eval(*stmt.expr).dereferenced());
        assign(*stmt.target, value);
        result = std::move(value);
        return Flow::Normal;
    }
    case Stmt::Kind::Tell: {
        // Evaluated before the scope below is entered, so a nested `tell playlist 1` is looked up
        // in the outer target.
        const ScriptValue target = eval(*stmt.expr).dereferenced();
        if (target.kind() != VKind::Object)
            throw ScriptFailure(ScriptFailure::noSuchObject,
                                QStringLiteral("Can’t tell %1 anything.").arg(literal(target)));
        TargetScope scope(m_targets, target.objectValue());
        return execBlock(stmt.body, result);
    }
    case Stmt::Kind::If:
        // Without an `else` part the block run here is empty; that still passes the time check.
        return execBlock(truth(eval(*stmt.expr)) ? stmt.body : stmt.elseBody, result);
    case Stmt::Kind::Repeat:
        return execRepeat(stmt, result);
    case Stmt::Kind::Try:
        return execTry(stmt, result);
    case Stmt::Kind::Return:
        // A bare `return` clears the result of earlier statements.
        result = stmt.expr ? eval(*stmt.expr) : ScriptValue();
        return Flow::Return;
    case Stmt::Kind::Exit:
        return Flow::Exit;
    case Stmt::Kind::Error: {
        // The message is evaluated before the number. Either may be left out; the number then is
        // -2700. In this kind of statement target holds the number expression, not something to
        // assign to.
        const QString message = stmt.expr ? eval(*stmt.expr).toText() : QStringLiteral("An error has occurred.");
        const qint64 number = stmt.target ? eval(*stmt.target).toInteger() : -2700;
        throw ScriptFailure(int(number), message);
    }
    }
    return Flow::Normal;
}

// Runs the six kinds of loop. An `exit` is used up here and becomes Normal, so it ends only the
// innermost loop, while a `return` is passed on and ends the outer ones too. The loop variable is
// an ordinary variable: it stays after the loop, and setting it in the body does not change the
// count.
ScriptInterpreter::Flow ScriptInterpreter::execRepeat(const Stmt &stmt, ScriptValue &result)
{
    using R = Stmt::RepeatKind;
    // Runs the body once; tells the loop whether to go on.
    auto body = [&](bool &stop) {
        const Flow flow = execBlock(stmt.body, result);
        stop = flow != Flow::Normal;
        return flow;
    };
    bool stop = false;
    switch (stmt.repeat) {
    case R::Forever:
        // Left only by `exit`, `return` or an exception; the time check in execBlock stops a body
        // that does nothing.
        for (;;) {
            const Flow flow = body(stop);
            if (stop)
                return flow == Flow::Return ? flow : Flow::Normal;
        }
    case R::Times: {
        // Evaluated once, before the first pass. Zero or a negative number gives no pass.
        const qint64 times = eval(*stmt.from).toInteger();
        for (qint64 i = 0; i < times; ++i) {
            const Flow flow = body(stop);
            if (stop)
                return flow == Flow::Return ? flow : Flow::Normal;
        }
        return Flow::Normal;
    }
    case R::While:
    case R::Until:
        // One loop serves both forms: `while` goes on as long as the condition is true, `until` as
        // long as it is false. The condition is evaluated again before each pass, the first
        // included, so the body may not run at all.
        while (truth(eval(*stmt.from)) == (stmt.repeat == R::While)) {
            const Flow flow = body(stop);
            if (stop)
                return flow == Flow::Return ? flow : Flow::Normal;
        }
        return Flow::Normal;
    case R::FromTo: {
        // Start, end and step are read once; changing the variables they came from inside the body
        // has no effect.
        const ScriptValue from = eval(*stmt.from).toNumberValue();
        const ScriptValue to = eval(*stmt.to).toNumberValue();
        const ScriptValue by = stmt.by ? eval(*stmt.by).toNumberValue() : ScriptValue::integer(1);
        // One real among the three makes the loop variable real from the first pass.
        const bool integers = from.kind() == VKind::Integer && to.kind() == VKind::Integer && by.kind() == VKind::Integer;
        const double step = by.numberValue();
        // A zero step would never get past the end value, so the body is not run at all.
        if (step == 0.0)
            return Flow::Normal;
        if (integers) {
            const qint64 last = to.integerValue();
            const qint64 increment = by.integerValue();
            // The sign of the step picks the comparison, and the end value is included: 5 to 1 by
            // -2 gives 5, 3, 1. Without `by` the step is 1, so 5 to 1 gives no pass.
            for (qint64 k = from.integerValue(); increment > 0 ? k <= last : k >= last; k += increment) {
                m_variables.insert(stmt.variable, ScriptValue::integer(k));
                const Flow flow = body(stop);
                if (stop)
                    return flow == Flow::Return ? flow : Flow::Normal;
            }
            return Flow::Normal;
        }
        const double last = to.numberValue();
        // 1 to 2 by 0.5 gives 1.0, 1.5 and 2.0.
        for (double k = from.numberValue(); step > 0 ? k <= last : k >= last; k += step) {
            m_variables.insert(stmt.variable, ScriptValue::real(k));
            const Flow flow = body(stop);
            if (stop)
                return flow == Flow::Return ? flow : Flow::Normal;
        }
        return Flow::Normal;
    }
    case R::In: {
        const ScriptValue value = eval(*stmt.from).dereferenced();
        std::shared_ptr<ScriptList> items;
        // A list is walked itself, not as a copy, so the references made below point into the
        // script’s own list. A record is walked through a new list of its values, and any other
        // value as a list of one.
        if (value.kind() == VKind::List)
            items = value.listValue();
        else if (value.kind() == VKind::Record)
            items = std::make_shared<ScriptList>(value.listValue()->values());
        else
            items = std::make_shared<ScriptList>(QList<ScriptValue>{value});
        // Fixed before the first pass, so items the body appends to the list are not visited;
        // appending in the loop still ends.
        const qsizetype count = items->size();
        for (qsizetype k = 0; k < count; ++k) {
            // The variable gets a reference to the item at this position, counted from 0, not the
            // item’s value. This is why so many places call dereferenced before they look at a
            // value’s kind.
            m_variables.insert(stmt.variable, ScriptValue::itemRef(items, k));
            const Flow flow = body(stop);
            if (stop)
                return flow == Flow::Return ? flow : Flow::Normal;
        }
        return Flow::Normal;
    }
    }
    return Flow::Normal;
}

// Runs the body and, on a ScriptFailure, the handler. Changes the body made before failing stay. A
// failure inside the handler is not caught here but goes to the next `try` outside. Running out of
// time or memory by bad_alloc passes through, since neither is a ScriptFailure.
ScriptInterpreter::Flow ScriptInterpreter::execTry(const Stmt &stmt, ScriptValue &result)
{
    try {
        return execBlock(stmt.body, result);
    } catch (const ScriptFailure &failure) {
        // Both names are optional. They are ordinary variables and keep the message and number
        // after the handler ends.
        if (!stmt.variable.isEmpty())
            m_variables.insert(stmt.variable, ScriptValue::text(failure.message()));
        if (!stmt.numberVariable.isEmpty())
            m_variables.insert(stmt.numberVariable, ScriptValue::integer(failure.number()));
        return execBlock(stmt.elseBody, result);
    }
}

// Stores a value in a variable, in a property of an object or record, or in an item of a list.
// Forms it does not know leave the switch and end at the “Can’t set” error at the bottom.
void ScriptInterpreter::assign(const Expr &target, const ScriptValue &value)
{
    switch (target.kind) {
    case Expr::Kind::Variable:
        m_variables.insert(target.name, value);
        return;
    case Expr::Kind::Property: {
        if (!target.container) {
            // A property without an owner belongs to the object being tested in a `whose` clause,
            // or else to the innermost `tell` target.
            m_objects.setProperty(m_it ? *m_it : currentTarget(target), target.property, value);
            return;
        }
        if (isSpecifier(*target.container)) {
            const Selection selection = select(*target.container);
            if (!selection.isObjects) {
                setPropertyOfValue(selection.value, target.property, value);
                return;
            }
            // A plural specifier sets the same value on its objects one after another. An empty
            // selection sets nothing and raises nothing; an error part way leaves the loop, with
            // the earlier objects already handled.
            for (const ObjectRef &object : selection.objects)
                m_objects.setProperty(object, target.property, value);
            return;
        }
        const ScriptValue container = eval(*target.container).dereferenced();
        if (container.kind() == VKind::Object)
            m_objects.setProperty(container.objectValue(), target.property, value);
        else
            setPropertyOfValue(container, target.property, value);
        return;
    }
    case Expr::Kind::Element:
        // Items can be set only where the container is evaluated as a value, such as a variable
        // holding a list. The list is changed in place, so other variables sharing it see the
        // change.
        if (target.container && !isSpecifier(*target.container)) {
            const ScriptValue container = eval(*target.container).dereferenced();
            if (container.kind() == VKind::List) {
                ScriptList &items = *container.listValue();
                switch (target.selector) {
                case Selector::End:
                    items.append(value);
                    return;
                case Selector::Beginning:
                    items.prepend(value);
                    return;
                case Selector::IndexOrName: {
                    const qint64 index = eval(*target.first).toInteger();
                    // Positions count from 1, negative ones from the end. With three items, 1
                    // becomes 0, -1 becomes 2, and -4 becomes -1, which fails; 0 names no item.
                    const qint64 at = index > 0 ? index - 1 : items.size() + index;
                    if (index == 0 || at < 0 || at >= items.size())
                        throw ScriptFailure(ScriptFailure::noSuchObject,
                                            QStringLiteral("Can’t get item %1 of %2.").arg(index).arg(literal(container)));
                    items.replace(at, value);
                    return;
                }
                default:
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
    throw ScriptFailure(ScriptFailure::cannotSet,
                        QStringLiteral("Can’t set %1 to %2.").arg(sourceText(target), literal(value)));
}

// ---- Expressions ----

bool ScriptInterpreter::truth(const ScriptValue &value) const { return value.dereferenced().toBoolean(); }

// Works out one expression. The result may still be a reference to a list item, because resolving
// it here would make a loop variable and its item the same thing; callers that need the real value
// dereference it.
ScriptValue ScriptInterpreter::eval(const Expr &expr)
{
    switch (expr.kind) {
    case Expr::Kind::Literal:
        return expr.value;
    case Expr::Kind::Variable: {
        // Names are looked up in one table for the whole script; a name not yet set is an error,
        // not an empty value.
        const auto it = m_variables.constFind(expr.name);
        if (it == m_variables.cend())
            throw ScriptFailure(ScriptFailure::undefinedVariable,
                                QStringLiteral("The variable %1 is not defined.").arg(sourceText(expr)));
        return *it;
    }
    case Expr::Kind::List: {
        QList<ScriptValue> items;
        items.reserve(qsizetype(expr.items.size()));
        for (const auto &item : expr.items)
            items.append(eval(*item));
        return ScriptValue::list(std::move(items));
    }
    case Expr::Kind::Record: {
        QList<ScriptValue> values;
        // Values pair with the keys by position, so they must be gathered in the order written.
        for (const auto &item : expr.items)
            values.append(eval(*item));
        return ScriptValue::record(expr.keys, std::move(values));
    }
    case Expr::Kind::Unary: {
        const ScriptValue operand = eval(*expr.first);
        if (expr.unaryOp == UnaryOp::Not)
            return ScriptValue::boolean(!truth(operand));
        // The sign keeps the kind: minus 3 stays an integer, minus 3.0 a real.
        const ScriptValue number = operand.dereferenced().toNumberValue();
        if (expr.unaryOp == UnaryOp::Plus)
            return number;
        if (number.kind() == VKind::Integer)
            return ScriptValue::integer(-number.integerValue());
        return ScriptValue::real(-number.numberValue());
    }
    case Expr::Kind::Binary:
        return evalBinary(expr);
    case Expr::Kind::Coerce:
        return eval(*expr.first).coerced(expr.typeName);
    case Expr::Kind::Property:
        return evalProperty(expr);
    case Expr::Kind::Element:
    case Expr::Kind::Whose:
        return valueOf(select(expr));
    case Expr::Kind::Command:
        return evalCommand(expr);
    case Expr::Kind::It:
        // `it` is known only while a `whose` condition is being tested, not inside a plain `tell`.
        if (!m_it)
            throw ScriptFailure(ScriptFailure::noSuchObject, QStringLiteral("Can’t get it."));
        return ScriptValue::object(*m_it);
    }
    return ScriptValue();
}

// `or` and `and` come before the operands are evaluated, so that the right side is skipped when
// the left one decides. A script can thus guard a read that would fail: `exists x and …`. Other
// operators evaluate both sides, left first.
ScriptValue ScriptInterpreter::evalBinary(const Expr &expr)
{
    const BinaryOp op = expr.binaryOp;
    if (op == BinaryOp::Or)
        return ScriptValue::boolean(truth(eval(*expr.first)) || truth(eval(*expr.second)));
    if (op == BinaryOp::And)
        return ScriptValue::boolean(truth(eval(*expr.first)) && truth(eval(*expr.second)));
    const ScriptValue a = eval(*expr.first);
    const ScriptValue b = eval(*expr.second);
    // A loop variable is a reference: plain `=` in the script compares the reference
    // itself, while a whose clause goes to the player, which receives the value.
    auto equal = [&] {
        return m_it ? ScriptValue::equal(a.dereferenced(), b.dereferenced()) : ScriptValue::equal(a, b);
    };
    switch (op) {
    case BinaryOp::Equal:
        return ScriptValue::boolean(equal());
    case BinaryOp::NotEqual:
        return ScriptValue::boolean(!equal());
    case BinaryOp::Less:
        return ScriptValue::boolean(ScriptValue::compare(a, b) < 0);
    case BinaryOp::LessEqual:
        return ScriptValue::boolean(ScriptValue::compare(a, b) <= 0);
    case BinaryOp::Greater:
        return ScriptValue::boolean(ScriptValue::compare(a, b) > 0);
    case BinaryOp::GreaterEqual:
        return ScriptValue::boolean(ScriptValue::compare(a, b) >= 0);
    case BinaryOp::Contains:
        return ScriptValue::boolean(ScriptValue::contains(a, b));
    case BinaryOp::NotContains:
        return ScriptValue::boolean(!ScriptValue::contains(a, b));
    case BinaryOp::IsIn:
        // The operands swap: a is in b asks whether b contains a.
        return ScriptValue::boolean(ScriptValue::contains(b, a));
    case BinaryOp::IsNotIn:
        return ScriptValue::boolean(!ScriptValue::contains(b, a));
    case BinaryOp::StartsWith:
        return ScriptValue::boolean(ScriptValue::startsWith(a, b));
    case BinaryOp::EndsWith:
        return ScriptValue::boolean(ScriptValue::endsWith(a, b));
    case BinaryOp::Concat:
        return concatenate(a.dereferenced(), b.dereferenced());
    default:
        // What is left over is arithmetic, which looks at the kinds directly and so needs both
        // operands dereferenced.
        return arithmetic(op, a.dereferenced(), b.dereferenced());
    }
}

// Reads a property from whichever owner the expression names: the implicit object, a selection,
// one object or a plain value. `contents` and `length` are properties of values, so they fail when
// no owner is written.
ScriptValue ScriptInterpreter::evalProperty(const Expr &expr)
{
    const Property property = expr.property;
    if (!expr.container) {
        if (property == Property::Contents || property == Property::Length)
            throw ScriptFailure(ScriptFailure::noSuchObject,
                                QStringLiteral("Can’t get %1.").arg(ScriptTerms::propertyName(property)));
        return m_objects.property(m_it ? *m_it : currentTarget(expr), property);
    }
    const Expr &container = *expr.container;
    // Comes before the other owners because it asks for the value itself: for a loop variable, the
    // item it refers to.
    if (property == Property::Contents)
        return eval(container).dereferenced();
    if (isSpecifier(container)) {
        const Selection selection = select(container);
        if (!selection.isObjects)
            return propertyOfValue(selection.value, property);
        // A plural selection is read as a column, one property for the whole list of objects in a
        // single call, and the reply is a list even for one object.
        if (selection.plural)
            return ScriptValue::replyList(m_objects.column(selection.objects, property));
        return m_objects.property(selection.objects.first(), property);
    }
    const ScriptValue value = eval(container).dereferenced();
    if (value.kind() == VKind::Object)
        return m_objects.property(value.objectValue(), property);
    return propertyOfValue(value, property);
}

// Reads `length` or a record field; keys are matched by the property’s lower-case name.
ScriptValue ScriptInterpreter::propertyOfValue(const ScriptValue &value, Property property)
{
    // Asked before the fields, so `length` of a record is its number of fields even when it has a
    // field of that name.
    if (property == Property::Length && (value.isListLike() || value.kind() == VKind::Text))
        return countOfValue(value);
    if (value.kind() == VKind::Record) {
        const ScriptList &fields = *value.listValue();
        const qsizetype at = fields.keys.indexOf(ScriptTerms::propertyName(property).toLower());
        if (at >= 0)
            return fields.at(at);
    }
    throw ScriptFailure(ScriptFailure::noSuchObject,
                        QStringLiteral("Can’t get %1 of %2.").arg(ScriptTerms::propertyName(property), literal(value)));
}

// Changes the record in place, so variables sharing it see the new field. Only records can be
// changed this way.
void ScriptInterpreter::setPropertyOfValue(const ScriptValue &container, Property property, const ScriptValue &value)
{
    if (container.kind() == VKind::Record) {
        ScriptList &fields = *container.listValue();
        const QString key = ScriptTerms::propertyName(property).toLower();
        const qsizetype at = fields.keys.indexOf(key);
        if (at >= 0) {
            fields.replace(at, value);
        } else {
            // Keys and values are matched by position, so a new field has to be added to both.
            fields.keys.append(key);
            fields.append(value);
        }
        return;
    }
    throw ScriptFailure(ScriptFailure::cannotSet, QStringLiteral("Can’t set %1 of %2 to %3.")
                                                      .arg(ScriptTerms::propertyName(property), literal(container),
                                                           literal(value)));
}

// Turns a selection into a script value. The plural flag decides, not the number of objects:
// `every track` gives a list even when it finds one track or none.
ScriptValue ScriptInterpreter::valueOf(const Selection &selection) const
{
    if (!selection.isObjects)
        return selection.value;
    if (!selection.plural)
        return ScriptValue::object(selection.objects.first());
    QList<ScriptValue> items;
    items.reserve(selection.objects.size());
    for (const ObjectRef &object : selection.objects)
        items.append(ScriptValue::object(object));
    return ScriptValue::list(std::move(items));
}

// ---- Element specifiers ----

const ObjectRef &ScriptInterpreter::currentTarget(const Expr &expr) const
{
    // Outside any `tell` a bare property or element has nothing to belong to and is reported as an
    // undefined variable.
    if (m_targets.isEmpty())
        throw ScriptFailure(ScriptFailure::undefinedVariable,
                            QStringLiteral("The variable %1 is not defined.").arg(sourceText(expr)));
    // The innermost `tell` wins. The reference points into m_targets, so it must not be kept
    // beyond that block.
    return m_targets.last();
}

// Finds the owners to search for an element. Player objects come back as the list; a plain value
// is put in valueContainer and the list is empty. Callers must test valueContainer first, since an
// empty list alone means that the owner selection held no objects.
QList<ObjectRef> ScriptInterpreter::containers(const Expr *container, std::optional<ScriptValue> *valueContainer,
                                               const Expr &element)
{
    if (!container) {
        if (m_it)
            return {*m_it};
        return {currentTarget(element)};
    }
    if (isSpecifier(*container)) {
        Selection selection = select(*container);
        if (selection.isObjects)
            return selection.objects;
        *valueContainer = std::move(selection.value);
        return {};
    }
    const ScriptValue value = eval(*container).dereferenced();
    if (value.kind() == VKind::Object)
        return {value.objectValue()};
    *valueContainer = value;
    return {};
}

// Resolves an element specifier, with or without a `whose` condition. It works from the outside
// in: containers resolves the owner, calling select again for a chain such as a track of a
// playlist of a source, and selectFrom then searches each owner.
ScriptInterpreter::Selection ScriptInterpreter::select(const Expr &expr)
{
    // A `whose` expression wraps the element in first and the condition in second.
    const Expr &element = expr.kind == Expr::Kind::Whose ? *expr.first : expr;
    const Expr *condition = expr.kind == Expr::Kind::Whose ? expr.second.get() : nullptr;
    Selection selection;
    selection.plural = element.selector == Selector::Every;
    // Handled before containers is called, because the outermost `tell application` has no target
    // yet and would fail there.
    if (element.elementClass == ElementClass::Application && !element.container) {
        const QString name = eval(*element.first).toText();
        if (!ScriptValue::textEqual(name, QStringLiteral("Music")))
            throw ScriptFailure(ScriptFailure::applicationNotRunning,
                                QStringLiteral("Application isn’t running. (%1)").arg(name));
        selection.objects.append(MusicObjects::application());
        return selection;
    }
    std::optional<ScriptValue> valueContainer;
    const QList<ObjectRef> owners = containers(element.container.get(), &valueContainer, element);
    if (valueContainer) {
        // Only player objects can be filtered; a condition on the items of a plain list is
        // refused.
        if (condition)
            throw ScriptFailure(ScriptFailure::noSuchObject,
                                QStringLiteral("Can’t get %1.").arg(sourceText(expr)));
        selection.isObjects = false;
        selection.value = selectItems(*valueContainer, element, selection.plural);
        return selection;
    }
    for (const ObjectRef &owner : owners) {
        // The first owner's objects taken as they stand: the library's tracks are one list
        // kept for every read of the script, shared rather than copied.
        if (selection.objects.isEmpty())
            selection.objects = selectFrom(owner, element, condition);
        else
            selection.objects.append(selectFrom(owner, element, condition));
    }
    // Several owners make the answer plural even for a singular element: `first track of every
    // playlist` gives one track per playlist, joined in the order of the owners.
    if (owners.size() > 1)
        selection.plural = true;
    return selection;
}

// Recognises a condition of the form persistent ID = text, either way round, and returns the text,
// so that selectFrom can look the objects up without testing them one by one. Anything else gives
// nullopt, which sends the caller to the general test.
std::optional<QString> ScriptInterpreter::persistentIDTest(const Expr &condition)
{
    if (condition.kind != Expr::Kind::Binary || condition.binaryOp != BinaryOp::Equal)
        return std::nullopt;
    auto isPersistentID = [](const Expr &e) {
        return e.kind == Expr::Kind::Property && e.property == Property::PersistentID && !e.container;
    };
    const Expr *other = nullptr;
    if (isPersistentID(*condition.first))
        other = condition.second.get();
    else if (isPersistentID(*condition.second))
        other = condition.first.get();
    // The lookup needs one value for the whole search. An operand that uses the implicit object
    // could differ from candidate to candidate, so it is left to the general test.
    if (!other || other->usesImplicit)
        return std::nullopt;
    const ScriptValue value = eval(*other).dereferenced();
    // For a value that is not text, the general comparison decides what counts as equal.
    if (value.kind() != VKind::Text)
        return std::nullopt;
    return value.textValue();
}

// Finds the objects of one owner: first the candidates, narrowed by the condition if there is one,
// then the selector’s choice among them. Positions therefore count among the matches: with a
// condition, item 2 is the second match, not the second element.
QList<ObjectRef> ScriptInterpreter::selectFrom(const ObjectRef &container, const Expr &element, const Expr *condition)
{
    const ElementClass cls = element.elementClass;
    // Built only when needed, since describing the element and its owner costs calls to m_objects.
    // The caller throws what it returns.
    auto missing = [&](const ScriptValue *selectorValue) {
        return MusicObjects::error(ScriptFailure::noSuchObject,
                                   QStringLiteral("Can’t get %1.").arg(describeElement(element, container, selectorValue, condition)));
    };
    // Without a condition an ID is looked up directly and the elements are not listed. With one,
    // the candidates must be filtered first, so the ID is searched for further down.
    if (!condition && element.selector == Selector::ID) {
        const ScriptValue id = eval(*element.first).dereferenced();
        const auto found = m_objects.elementByID(container, cls, id.toInteger());
        if (!found)
            throw missing(&id);
        return {*found};
    }
    QList<ObjectRef> candidates;
    if (!condition) {
        candidates = m_objects.elements(container, cls);
    } else if (const auto persistentID = persistentIDTest(*condition)) {
        candidates = m_objects.elementsWithPersistentID(container, cls, *persistentID);
    } else {
        // Must outlive the scope below it: m_it points at entries of this list, and locals are
        // destroyed in reverse order.
        const QList<ObjectRef> all = m_objects.elements(container, cls);
        ItScope scope(m_it);
        for (const ObjectRef &candidate : all) {
            // While this is set, bare properties in the condition are read from the candidate and
            // not from the `tell` target.
            m_it = &candidate;
            if (truth(eval(*condition)))
                candidates.append(candidate);
        }
    }
    const qsizetype count = candidates.size();
    switch (element.selector) {
    case Selector::Every:
        // The one selector for which finding nothing is a valid answer; the others raise an error.
        return candidates;
    case Selector::First:
    case Selector::Last:
    case Selector::Middle:
    case Selector::Some: {
        if (count == 0)
            throw missing(nullptr);
        // With an even count the middle is the earlier of the two: 4 candidates give position 1, 5
        // give position 2. The random choice needs a count above 0, which the check above ensures.
        const qsizetype at = element.selector == Selector::First ? 0
            : element.selector == Selector::Last                 ? count - 1
            : element.selector == Selector::Middle               ? (count - 1) / 2
                                                                 : qsizetype(QRandomGenerator::global()->bounded(quint64(count)));
        return {candidates.at(at)};
    }
    case Selector::IndexOrName: {
        // Evaluated after the `whose` scope has ended, so names in it refer to the surrounding
        // script and not to a candidate.
        const ScriptValue key = eval(*element.first).dereferenced();
        if (key.isNumber()) {
            const qint64 index = key.toInteger();
            // From 1 or from the end, as for list items: of 10 candidates, 1 gives position 0 and
            // -1 gives position 9.
            const qint64 at = index > 0 ? index - 1 : count + index;
            if (index == 0 || at < 0 || at >= count)
                throw missing(&key);
            return {candidates.at(at)};
        }
        // A key that is not a number is a name; when several candidates bear it, the first is
        // taken.
        const QString name = key.toText();
        for (const ObjectRef &candidate : std::as_const(candidates)) {
            if (ScriptValue::textEqual(m_objects.nameOf(candidate), name))
                return {candidate};
        }
        throw missing(&key);
    }
    case Selector::ID: {
        const ScriptValue id = eval(*element.first).dereferenced();
        const qint64 wanted = id.toInteger();
        for (const ObjectRef &candidate : std::as_const(candidates)) {
            if (m_objects.idOf(candidate) == wanted)
                return {candidate};
        }
        throw missing(&id);
    }
    // These name places to insert at, which assign handles for lists; there is no object to read
    // there.
    case Selector::End:
    case Selector::Beginning:
        break;
    }
    throw missing(nullptr);
}

// The counterpart of selectFrom for plain values: picks `item` elements out of a list. Other
// element classes and other containers are refused.
ScriptValue ScriptInterpreter::selectItems(const ScriptValue &container, const Expr &element, bool &plural)
{
    // Declared to return a value although it throws, so that callers can write it as their return
    // statement.
    auto missing = [&](const QString &what) -> ScriptValue {
        throw ScriptFailure(ScriptFailure::noSuchObject,
                            QStringLiteral("Can’t get %1 of %2.").arg(what, literal(container)));
    };
    // The message adds the container itself, so the source text is cut at the first “ of ”: “item
    // 2 of x” gives “item 2”.
    if (container.kind() != VKind::List || element.elementClass != ElementClass::Item)
        return missing(sourceText(element).section(QStringLiteral(" of "), 0, 0));
    const ScriptList &items = *container.listValue();
    const qsizetype count = items.size();
    switch (element.selector) {
    case Selector::Every:
        plural = true;
        // A new list, so adding to the result leaves the container as it was.
        return ScriptValue::list(items.values());
    case Selector::First:
    case Selector::Last:
    case Selector::Middle:
    case Selector::Some: {
        if (count == 0)
            return missing(QStringLiteral("item 1"));
        const qsizetype at = element.selector == Selector::First ? 0
            : element.selector == Selector::Last                 ? count - 1
            : element.selector == Selector::Middle               ? (count - 1) / 2
                                                                 : qsizetype(QRandomGenerator::global()->bounded(quint64(count)));
        return items.at(at);
    }
    case Selector::IndexOrName: {
        const ScriptValue key = eval(*element.first).dereferenced();
        // The key is turned into a number whatever its kind, as list items have no names to
        // search.
        const qint64 index = key.toInteger();
        const qint64 at = index > 0 ? index - 1 : count + index;
        if (index == 0 || at < 0 || at >= count)
            return missing(QStringLiteral("item %1").arg(index));
        return items.at(at);
    }
    default:
        return missing(sourceText(element).section(QStringLiteral(" of "), 0, 0));
    }
}

// Gathers the objects a command acts on, from a specifier, a single object or a list of objects.
// One item that is not an object fails the whole call before the command has touched anything. An
// empty list gives an empty result.
QList<ObjectRef> ScriptInterpreter::objectsOf(const Expr &expr)
{
    ScriptValue value;
    if (isSpecifier(expr)) {
        const Selection selection = select(expr);
        if (selection.isObjects)
            return selection.objects;
        value = selection.value;
    } else {
        value = eval(expr).dereferenced();
    }
    QList<ObjectRef> objects;
    const QList<ScriptValue> items = value.kind() == VKind::List ? value.listValue()->values() : QList<ScriptValue>{value};
    for (const ScriptValue &item : items) {
        // List items may be references, for example when a script collected its loop variable in a
        // list.
        const ScriptValue object = item.dereferenced();
        if (object.kind() != VKind::Object)
            throw ScriptFailure(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(literal(object)));
        objects.append(object.objectValue());
    }
    return objects;
}

// For commands that take one object: of several, the first is used; none is an error.
ObjectRef ScriptInterpreter::singleObject(const Expr &expr)
{
    const QList<ObjectRef> objects = objectsOf(expr);
    if (objects.isEmpty())
        throw ScriptFailure(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(sourceText(expr)));
    return objects.first();
}

// ---- Commands ----

ScriptValue ScriptInterpreter::evalCommand(const Expr &expr)
{
    using C = ScriptTerms::Command;
    // Playback commands go straight to the model, while those that name objects go through
    // m_objects. Cases that break give the empty reply at the end; the others return their own.
    switch (expr.command) {
    case C::Play:
        m_objects.play(expr.first ? std::optional<ObjectRef>(singleObject(*expr.first)) : std::nullopt);
        break;
    case C::Pause:
        m_model.pause();
        break;
    case C::PlayPause:
        m_model.playPause();
        break;
    case C::Stop:
        m_model.stop();
        break;
    case C::NextTrack:
        m_model.nextTrack();
        break;
    case C::PreviousTrack:
        m_model.previousTrack();
        break;
    case C::BackTrack:
        m_model.backTrack();
        break;
    case C::Resume:
        // Checked first because play on a stopped player would start a playlist, while `resume`
        // must only continue a paused song.
        if (m_model.playerState() == PlayerState::Paused)
            m_model.play();
        break;
    case C::Activate:
        m_model.noteActivated();
        break;
    case C::Reveal:
        m_objects.reveal(singleObject(*expr.first));
        break;
    case C::Delete:
        // The list of objects is complete before the first one is removed, so removing cannot
        // disturb the search.
        m_objects.remove(objectsOf(*expr.first));
        break;
    case C::Duplicate: {
        const QList<ObjectRef> items = objectsOf(*expr.first);
        if (!expr.second)
            MusicObjects::fail(MusicObjects::eventFailed, QStringLiteral("Can’t duplicate %1 in place.").arg(sourceText(*expr.first)));
        const QList<ObjectRef> copies = m_objects.duplicate(items, singleObject(*expr.second));
        // One copy is returned as an object, several or none as a list.
        if (copies.size() == 1)
            return ScriptValue::object(copies.first());
        QList<ScriptValue> values;
        for (const ObjectRef &copy : copies)
            values.append(ScriptValue::object(copy));
        return ScriptValue::list(std::move(values));
    }
    case C::Make: {
        if (expr.elementClass != ElementClass::UserPlaylist && expr.elementClass != ElementClass::Playlist)
            MusicObjects::fail(MusicObjects::eventFailed, QStringLiteral("Can’t make class %1.").arg(ScriptTerms::className(expr.elementClass)));
        ScriptValue properties;
        if (expr.third) {
            properties = eval(*expr.third).dereferenced();
            if (properties.kind() != VKind::Record)
                properties.coerced(ScriptValue::TypeName::Record);
        }
        // The place is only checked; the playlist is made in the same way with or without it.
        if (expr.second) {
            const ObjectRef at = singleObject(*expr.second);
            if (at.kind != ObjectRef::Kind::Source && at.kind != ObjectRef::Kind::Application)
                MusicObjects::fail(MusicObjects::eventFailed, QStringLiteral("Can’t make a playlist at %1.").arg(m_objects.describe(at)));
        }
        QString name = QStringLiteral("untitled playlist");
        // Fields other than the name wait here, since they can be set only once the playlist
        // exists.
        QList<std::pair<QString, ScriptValue>> others;
        if (properties.kind() == VKind::Record) {
            const ScriptList &fields = *properties.listValue();
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields.keys.at(i) == QLatin1String("name")) {
                    const ScriptValue v = fields.at(i).dereferenced();
                    if (v.kind() == VKind::Missing)
                        v.coerced(ScriptValue::TypeName::Text); // raises: a name must be text
                    name = v.toText();
                } else {
                    others.append({fields.keys.at(i), fields.at(i)});
                }
            }
        }
        const ObjectRef playlist = m_objects.makeUserPlaylist(name);
        for (const auto &[key, v] : std::as_const(others)) {
            bool known = false;
            // Tries the property numbers from 0 up to Length until the lower-case name matches the
            // key. This relies on Length having the highest value; a property numbered after it
            // would not be found.
            for (int p = 0; p <= int(Property::Length) && !known; ++p) {
                if (ScriptTerms::propertyName(Property(p)).toLower() == key) {
                    m_objects.setProperty(playlist, Property(p), v);
                    known = true;
                }
            }
            if (!known)
                MusicObjects::fail(ScriptFailure::cannotSet, QStringLiteral("Can’t set %1 of %2.").arg(key, m_objects.describe(playlist)));
        }
        return ScriptValue::object(playlist);
    }
    // Tries to evaluate the operand and takes “no such object” as the answer false. Other errors,
    // such as an undefined variable, still go to the script.
    case C::Exists: {
        try {
            const Expr &what = *expr.first;
            if (isSpecifier(what)) {
                const Selection selection = select(what);
                // `every` raises nothing when it finds no objects, so an empty selection has to be
                // tested for here.
                return ScriptValue::boolean(!selection.isObjects || !selection.objects.isEmpty());
            }
            // Evaluated only to see whether it fails; the value is dropped.
            eval(what);
            return ScriptValue::boolean(true);
        } catch (const ScriptFailure &failure) {
            if (failure.number() == ScriptFailure::noSuchObject)
                return ScriptValue::boolean(false);
            throw;
        }
    }
    case C::Count: {
        const Expr &what = *expr.first;
        if (isSpecifier(what)) {
            // Counts the selected objects directly, without building a list value from them.
            const Selection selection = select(what);
            if (selection.isObjects)
                return ScriptValue::integer(selection.objects.size());
            return countOfValue(selection.value);
        }
        return countOfValue(eval(what).dereferenced());
    }
    case C::Get:
        return eval(*expr.first);
    case C::Delay: {
        const double seconds = expr.first ? eval(*expr.first).toNumber() : 0.0;
        // Leaves out infinity and not-a-number, which cannot be turned into milliseconds, and
        // waits of zero or less.
        if (std::isfinite(seconds) && seconds > 0.0) {
            const qint64 before = m_running.elapsed();
            // Capped at 86400 seconds, one day, before rounding: 2.5 waits 2500 ms.
            m_delay(qint64(std::llround(std::min(seconds, 86400.0) * 1000.0)));
            // Adds the time that really passed, not the time asked for. execBlock subtracts it
            // from the running time, so after 61 s with a 60 s delay only 1 s counts towards the
            // limit.
            m_delayedMs += m_running.elapsed() - before;
        }
        break;
    }
    }
    return ScriptValue();
}

// ---- Messages ----

QString ScriptInterpreter::sourceText(const Expr &expr) const
{
    // Before the first run there is no source to quote. Begin is the first character and end the
    // one after the last: 5 and 9 give four characters.
    if (!m_source)
        return {};
    return m_source->mid(expr.begin, expr.end - expr.begin);
}

// Passes a callback so that player objects inside the value, nested ones too, can be written out
// by m_objects.
QString ScriptInterpreter::literal(const ScriptValue &value) const
{
    return value.literal([this](const ObjectRef &ref) { return m_objects.describe(ref); });
}

// Puts a failed specifier back into words for an error message. It shows the selector’s evaluated
// value where there is one, so `track i` with i at 7 reads as track 7, while the condition is
// quoted as the script wrote it.
QString ScriptInterpreter::describeElement(const Expr &element, const ObjectRef &container,
                                           const ScriptValue *selectorValue, const Expr *condition) const
{
    const QString cls = ScriptTerms::className(element.elementClass);
    QString text;
    switch (element.selector) {
    case Selector::IndexOrName:
        text = cls + QLatin1Char(' ') + (selectorValue ? literal(*selectorValue) : QString());
        break;
    case Selector::ID:
        text = cls + QStringLiteral(" id ") + (selectorValue ? literal(*selectorValue) : QString());
        break;
    case Selector::Every:
        text = QStringLiteral("every ") + cls;
        break;
    case Selector::First:
        text = QStringLiteral("first ") + cls;
        break;
    case Selector::Last:
        text = QStringLiteral("last ") + cls;
        break;
    case Selector::Middle:
        text = QStringLiteral("middle ") + cls;
        break;
    case Selector::Some:
        text = QStringLiteral("some ") + cls;
        break;
    case Selector::End:
        text = QStringLiteral("end");
        break;
    case Selector::Beginning:
        text = QStringLiteral("beginning");
        break;
    }
    // The application is the outermost owner and is left out of the text.
    if (container.kind != ObjectRef::Kind::Application)
        text += QStringLiteral(" of ") + m_objects.describe(container);
    if (condition)
        text += QStringLiteral(" whose ") + sourceText(*condition);
    return text;
}
