#pragma once

#include "musicobjects.h"
#include "scripthost.h"
#include "scriptsyntax.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class PlayerModel;

// Runs a parsed script against the player. One interpreter runs one script.
// `delay` is how the script lets time pass; the host releases the player meanwhile.
class ScriptInterpreter
{
public:
    using DelayFunction = std::function<void(qint64 milliseconds)>;

    ScriptInterpreter(PlayerModel &model, DelayFunction delay);

    // A script that keeps working (its delays not counted) for longer than this is
    // stopped with AppleScript's time-out error, -1712, which no `try` catches: a loop
    // that never ends must not hold the player for ever. What one script may hold in
    // memory is capped as well (256 MiB, see ScriptMemory): past it the script fails with
    // "Out of memory." (-108).
    static constexpr qint64 defaultTimeLimitMs = 60'000;
    void setTimeLimit(qint64 milliseconds) { m_timeLimitMs = milliseconds; }

    // The script's result in reply form, or its run-time error.
    ScriptResult run(const ScriptSyntax::Program &program);

private:
    using Expr = ScriptSyntax::Expr;
    using Stmt = ScriptSyntax::Stmt;
    using Block = ScriptSyntax::Block;
    enum class Flow { Normal, Return, Exit };

    // What an element specifier picked: objects of the player, or items of a script value.
    struct Selection
    {
        bool isObjects = true;
        QList<ObjectRef> objects;
        ScriptValue value;
        bool plural = false;
    };

    Flow execBlock(const Block &block, ScriptValue &result);
    Flow exec(const Stmt &stmt, ScriptValue &result);
    Flow execRepeat(const Stmt &stmt, ScriptValue &result);
    Flow execTry(const Stmt &stmt, ScriptValue &result);
    void assign(const Expr &target, const ScriptValue &value);

    ScriptValue eval(const Expr &expr);
    ScriptValue evalBinary(const Expr &expr);
    ScriptValue evalProperty(const Expr &expr);
    ScriptValue evalCommand(const Expr &expr);
    ScriptValue valueOf(const Selection &selection) const;
    bool truth(const ScriptValue &value) const;

    Selection select(const Expr &expr);
    QList<ObjectRef> containers(const Expr *container, std::optional<ScriptValue> *valueContainer,
                                const Expr &element);
    QList<ObjectRef> selectFrom(const ObjectRef &container, const Expr &element, const Expr *condition);
    ScriptValue selectItems(const ScriptValue &container, const Expr &element, bool &plural);
    std::optional<QString> persistentIDTest(const Expr &condition);
    QList<ObjectRef> objectsOf(const Expr &expr);
    ObjectRef singleObject(const Expr &expr);
    const ObjectRef &currentTarget(const Expr &expr) const;
    ScriptValue propertyOfValue(const ScriptValue &value, ScriptTerms::Property property);
    void setPropertyOfValue(const ScriptValue &container, ScriptTerms::Property property, const ScriptValue &value);

    QString sourceText(const Expr &expr) const;
    QString describeElement(const Expr &element, const ObjectRef &container, const ScriptValue *selectorValue,
                            const Expr *condition) const;
    QString literal(const ScriptValue &value) const;

    PlayerModel &m_model;
    MusicObjects m_objects;
    DelayFunction m_delay;
    const QString *m_source = nullptr;
    QHash<QString, ScriptValue> m_variables;
    QList<ObjectRef> m_targets;
    const ObjectRef *m_it = nullptr; // the element a whose clause is testing
    QElapsedTimer m_running;
    qint64 m_delayedMs = 0;
    qint64 m_timeLimitMs = defaultTimeLimitMs;
};
