#pragma once

#include "scriptterms.h"
#include "scriptvalue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The parsed form of a script: expressions and statements.
namespace ScriptSyntax {

enum class BinaryOp : quint8 {
    Or, And, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains, NotContains,
    IsIn, IsNotIn, StartsWith, EndsWith, Concat, Add, Subtract, Multiply, Divide, Div, Mod, Power,
};

enum class UnaryOp : quint8 { Not, Negate, Plus };

// How an element specifier picks its elements: `track 3` / `user playlist "x"` (by
// index or name, whichever the value is), `track id 12`, `every track`, `first track` …
// `end of x` and `beginning of x` name the places after and before a list's items.
enum class Selector : quint8 { IndexOrName, ID, Every, First, Last, Middle, Some, End, Beginning };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr
{
    enum class Kind : quint8 {
        Literal, // value
        Variable, // name
        List, // items
        Record, // keys, items
        Unary, // unaryOp, first
        Binary, // binaryOp, first, second
        Coerce, // first, typeName
        Property, // property, container (null: the tell target, or the element a whose tests)
        Element, // elementClass, selector, first (selector value), container
        Whose, // first (an Element), second (condition)
        Command, // command; first: direct parameter; second: `to`/`at`; third: `with properties`
        It, // the element a whose clause tests
    };

    Kind kind = Kind::Literal;
    ScriptValue value;
    QString name;
    BinaryOp binaryOp = BinaryOp::Equal;
    UnaryOp unaryOp = UnaryOp::Not;
    ScriptTerms::Property property = ScriptTerms::Property::Name;
    ScriptTerms::ElementClass elementClass = ScriptTerms::ElementClass::Item;
    ScriptTerms::Command command = ScriptTerms::Command::Get;
    Selector selector = Selector::Every;
    ScriptValue::TypeName typeName = ScriptValue::TypeName::Text;
    ExprPtr first;
    ExprPtr second;
    ExprPtr third;
    ExprPtr container;
    std::vector<ExprPtr> items;
    QStringList keys;
    // True when the expression refers to the tell target or whose element without naming
    // it (a bare property or element): inside a whose clause, it differs from row to row.
    bool usesImplicit = false;
    int height = 1; // levels of expressions from here down, this one included
    qsizetype begin = 0; // source span, for messages
    qsizetype end = 0;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt
{
    enum class Kind : quint8 {
        Expression, // expr
        Set, // target, expr
        Copy, // expr, target
        Tell, // expr (target), body
        If, // expr (condition), body, elseBody
        Repeat, // repeat, body (see RepeatKind)
        Try, // body, elseBody (on error), variable (message), numberVariable
        Return, // expr (may be null)
        Exit,
        Error, // expr (message, may be null), target (number, may be null)
    };
    enum class RepeatKind : quint8 { Forever, Times, While, Until, FromTo, In };

    Kind kind = Kind::Expression;
    ExprPtr expr;
    ExprPtr target;
    Block body;
    Block elseBody;
    RepeatKind repeat = RepeatKind::Forever;
    QString variable; // loop variable, or the message variable of `on error`
    QString numberVariable;
    ExprPtr from; // FromTo: from, to, by; Times: from; In: from (the list)
    ExprPtr to;
    ExprPtr by;
    int line = 0;
};

struct Program
{
    QString source;
    Block statements;
};

} // namespace ScriptSyntax
