/*
 * Builds a syntax tree by recursive descent, with one method for each level of precedence, from
 * `or` down to single terms. parse has the text split into tokens, lets Parser build the
 * statements, then walks the finished tree once more to mark expressions that lean on an unnamed
 * target. The parsing methods share a cursor, the end of the last consumed token and two depth
 * counters, and on success leave the cursor just behind what they took. Errors are thrown as
 * ScriptFailure from any depth and become a returned ScriptError in parse.
 */
#include "scriptparser.h"

#include "scriptfailure.h"
#include "scriptlexer.h"

#include <QSet>

#include <initializer_list>

namespace ScriptParser {
namespace {
using namespace ScriptSyntax;
using ScriptTerms::Term;
using Token = ScriptToken;

// Limits two things: how deep the parser recurses and how high an expression tree may grow. An
// expression statement uses 3 levels and each pair of parentheses 2 more, so 98 nested pairs need
// 199 and pass, while 99 need 201 and fail.
constexpr int maxDepth = 200;

// Words that end an expression or cannot name a variable: the grammar's own words and
// a few more.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        // Works on a copy, so the lexer's own set stays as it is. The words added below are
        // therefore still called “identifier” in messages, because describe asks the lexer's set.
        QSet<QString> all = ScriptLexer::keywords();
        all.unite({QStringLiteral("equals"), QStringLiteral("exists"), QStringLiteral("comes"),
                   QStringLiteral("beginning")});
        return all;
    }();
    return words;
}

// Serves for one pass over one token list. The list must hold at least the End token, since peek
// and next read its last entry without a check for emptiness.
class Parser
{
public:
    Parser(QList<Token> tokens)
        : m_tokens(std::move(tokens))
    {
    }

    Block parseScript()
    {
        // With no terminators the block runs to the End token. A stray `end` at the top level is
        // therefore taken as the start of a statement and closes nothing.
        Block block = parseStatements({});
        if (peek().type != Token::Type::End)
            fail(QStringLiteral("end of script"));
        return block;
    }

private:
    // ---- Tokens ----

    const Token &peek(int k = 0) const
    {
        // Looking past the end gives the End token again, so callers may look ahead any number of
        // places.
        const qsizetype at = std::min(m_pos + k, m_tokens.size() - 1);
        return m_tokens.at(at);
    }
    const Token &next()
    {
        // The reference stays valid after the cursor moves, because the token list is not changed
        // once the parser has been built. Callers use this to read the text of a token they have
        // just consumed. On the End token the cursor stays put.
        const Token &t = m_tokens.at(m_pos);
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        m_lastEnd = t.offset + t.length;
        return t;
    }
    bool atWord(QLatin1StringView word, int k = 0) const { return peek(k).isWord(word); }
    // The accept methods consume on a match and otherwise leave the cursor alone, so alternatives
    // can be tried one after another. The expect methods throw instead of giving false.
    bool acceptWord(QLatin1StringView word)
    {
        if (!atWord(word))
            return false;
        next();
        return true;
    }
    void expectWord(QLatin1StringView word)
    {
        if (!acceptWord(word))
            fail(QStringLiteral("“%1”").arg(word));
    }
    bool atSymbol(QLatin1StringView symbol, int k = 0) const { return peek(k).isSymbol(symbol); }
    bool acceptSymbol(QLatin1StringView symbol)
    {
        if (!atSymbol(symbol))
            return false;
        next();
        return true;
    }
    void expectSymbol(QLatin1StringView symbol)
    {
        if (!acceptSymbol(symbol))
            fail(QStringLiteral("“%1”").arg(symbol));
    }
    bool atLineEnd() const
    {
        return peek().type == Token::Type::Newline || peek().type == Token::Type::End;
    }
    void expectLineEnd()
    {
        // The End token is left in place, so the last statement of a script needs no line break
        // behind it.
        if (peek().type == Token::Type::Newline)
            next();
        else if (peek().type != Token::Type::End)
            fail(QStringLiteral("end of line"));
    }
    // Whether nothing more of an expression follows (for commands with optional parameters).
    bool atExpressionEnd() const
    {
        const Token &t = peek();
        if (t.type == Token::Type::Newline || t.type == Token::Type::End)
            return true;
        if (t.type == Token::Type::Symbol)
            return t.text == QLatin1String(")") || t.text == QLatin1String("}") || t.text == QLatin1String(",");
        return t.type == Token::Type::Word && stopWords().contains(t.text);
    }

    // Names the token under the cursor as the one found, so it must be called before the offending
    // token is consumed. For `if x` with nothing behind it the message is: Expected “then” but
    // found end of line.
    [[noreturn]] void fail(const QString &expected) const
    {
        throw ScriptFailure(ScriptFailure::syntaxError,
                            QStringLiteral("Expected %1 but found %2.").arg(expected, ScriptLexer::describe(peek())));
    }

    std::optional<Term> termAt(int k = 0) const
    {
        // Consumes nothing: callers look at the kind of the term first and then call consumeTerm.
        // Tokens that are not plain words are handed over as empty text, so a quoted name such as
        // `|name|` is not offered as part of a term.
        return ScriptTerms::match([&](int j) {
            const Token &t = peek(k + j);
            return t.type == Token::Type::Word ? t.text : QString();
        });
    }
    // A term may be several words long, as in `user playlist`. The cursor must still stand on its
    // first word.
    void consumeTerm(const Term &term)
    {
        for (int i = 0; i < term.words; ++i)
            next();
    }

    // Counts one level for as long as it lives, and leaves it on every path out, exceptions
    // included. When the constructor itself throws, its destructor does not run and the count
    // stays one too high; the failure ends the whole parse, so that no longer matters.
    struct DepthGuard
    {
        explicit DepthGuard(Parser &p)
            : parser(p)
        {
            if (++parser.m_depth > maxDepth)
                parser.fail(QStringLiteral("a shallower expression"));
        }
        ~DepthGuard() { --parser.m_depth; }
        Parser &parser;
    };

    // Inside a tell statement's body the player's own commands are known; outside, as
    // with the language the scripts are written in, they do not compile: a script that
    // forgot its target fails at once instead of acting on the player all the same.
    struct TellScope
    {
        // A counter and not a flag, so the end of an inner `tell` does not switch off the outer
        // one.
        explicit TellScope(Parser &p)
            : parser(p)
        {
            ++parser.m_tellDepth;
        }
        ~TellScope() { --parser.m_tellDepth; }
        TellScope(const TellScope &) = delete;
        TellScope &operator=(const TellScope &) = delete;
        Parser &parser;
    };

    // parseTerm asks this outside a tell. A new player command has to be listed here, or the
    // default lets it compile without a target.
    static bool isPlayerCommand(ScriptTerms::Command command)
    {
        using C = ScriptTerms::Command;
        switch (command) {
        case C::Play:
        case C::Pause:
        case C::PlayPause:
        case C::Stop:
        case C::NextTrack:
        case C::PreviousTrack:
        case C::BackTrack:
        case C::Resume:
        case C::Reveal:
            return true;
        default:
            return false; // AppleScript's own and the standard suite's, known everywhere
        }
    }

    // The end is provisional. Callers fill in the children and then pass the node to finish, which
    // sets the end and the height.
    ExprPtr node(Expr::Kind kind, qsizetype begin)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->begin = begin;
        e->end = begin;
        return e;
    }
    // Completes a node whose children are in place. Operator chains are built in loops,
    // not by recursion, so the height of the tree is bounded here: everything that walks
    // the tree later recurses once per level.
    ExprPtr finish(ExprPtr e)
    {
        // The end is that of the last consumed token, so blanks and comments behind the expression
        // are left out. The maximum keeps the end from lying before the beginning.
        e->end = std::max(e->begin, m_lastEnd);
        // A leaf has height 1. `1 + 2 + 3` leans to the left: the first sum has height 2, the
        // second 3, so a chain of 200 terms just passes and one of 201 fails. The height is worked
        // out anew on each call, so a node may be finished again after it has gained a child. A
        // new child field in Expr must be added to this walk, or its depth goes unbounded.
        int below = 0;
        for (const ExprPtr *child : {&e->first, &e->second, &e->third, &e->container}) {
            if (*child)
                below = std::max(below, (*child)->height);
        }
        for (const ExprPtr &item : e->items)
            below = std::max(below, item->height);
        e->height = below + 1;
        if (e->height > maxDepth)
            fail(QStringLiteral("a shallower expression"));
        return e;
    }

    // ---- Statements ----

    Block parseStatements(std::initializer_list<QLatin1StringView> terminators)
    {
        // Stops in front of a terminator and leaves it to the caller, which knows what it means.
        // The end of the script also returns normally; a block that lacks its `end` is then
        // reported by the caller's expectEnd.
        Block block;
        for (;;) {
            while (peek().type == Token::Type::Newline)
                next();
            if (peek().type == Token::Type::End)
                return block;
            for (const auto word : terminators) {
                if (atWord(word))
                    return block;
            }
            block.push_back(parseStatement(false));
            expectLineEnd();
        }
    }

    void expectEnd(QLatin1StringView kind, QLatin1StringView alternative = {})
    {
        // Takes `end` alone as well as `end tell`. When another block's word follows, as in `end
        // if` where a `repeat` is open, it fails with the name of the block that should be closed.
        // Any other word is left for the line-end check of the enclosing block.
        if (!atWord(QLatin1String("end")))
            fail(QStringLiteral("“end %1”").arg(kind));
        next();
        if (acceptWord(kind) || (!alternative.isEmpty() && acceptWord(alternative)))
            return;
        for (const char *other : {"tell", "if", "repeat", "try"}) {
            if (atWord(QLatin1String(other)))
                fail(QStringLiteral("“end %1”").arg(kind));
        }
    }

    // Lets `return` and `error` stand without a value in front of `else`, as in `if x then return
    // else set y to 1`.
    bool atStatementEnd() const
    {
        return atLineEnd() || atWord(QLatin1String("else")) || atWord(QLatin1String("end"));
    }

    StmtPtr parseStatement(bool inlineOnly)
    {
        // Nested blocks and inline statements come back through here, so the guard bounds them
        // together with the expressions inside them.
        DepthGuard guard(*this);
        auto stmt = std::make_unique<Stmt>();
        // Read before anything is consumed, so it is the line of the statement's first token.
        stmt->line = peek().line;
        if (acceptWord(QLatin1String("tell"))) {
            stmt->kind = Stmt::Kind::Tell;
            stmt->expr = parseExpression();
            // Begins after the target has been parsed: a player command inside the target
            // expression is still judged by the enclosing tells. It lasts to the end of this
            // branch and so covers both the inline and the block form.
            const TellScope scope(*this);
            if (acceptWord(QLatin1String("to"))) {
                stmt->body.push_back(parseStatement(true));
            } else if (!inlineOnly && peek().type == Token::Type::Newline) {
                // The block form needs a line break directly after the target. With inlineOnly set
                // it is refused, since a statement behind `to`, `then` or `else` must fit on one
                // line and has no `end` of its own.
                next();
                stmt->body = parseStatements({QLatin1String("end")});
                expectEnd(QLatin1String("tell"));
            } else {
                fail(inlineOnly ? QStringLiteral("“to”") : QStringLiteral("“to” or end of line"));
            }
        } else if (acceptWord(QLatin1String("if"))) {
            stmt->kind = Stmt::Kind::If;
            stmt->expr = parseExpression();
            expectWord(QLatin1String("then"));
            if (!inlineOnly && peek().type == Token::Type::Newline) {
                next();
                parseIfBlock(*stmt);
            } else {
                // The one-line form takes no `end if`. In `if a then if b then x else y` the inner
                // statement sees the `else` first, so it belongs to `if b`.
                stmt->body.push_back(parseStatement(true));
                if (acceptWord(QLatin1String("else")))
                    stmt->elseBody.push_back(parseStatement(true));
            }
        } else if (!inlineOnly && acceptWord(QLatin1String("repeat"))) {
            parseRepeat(*stmt);
        } else if (!inlineOnly && acceptWord(QLatin1String("try"))) {
            parseTry(*stmt);
        } else if (acceptWord(QLatin1String("set"))) {
            stmt->kind = Stmt::Kind::Set;
            // A reference and not a full expression, so operators are not taken into the target.
            // Whether the result can be assigned to is checked at once, before the value is
            // parsed.
            stmt->target = parseReference(true);
            checkAssignable(*stmt->target);
            expectWord(QLatin1String("to"));
            stmt->expr = parseExpression();
        } else if (acceptWord(QLatin1String("copy"))) {
            stmt->kind = Stmt::Kind::Copy;
            // The value comes first here and the target second, the reverse of `set`; the fields
            // of the statement mean the same in both.
            stmt->expr = parseExpression();
            expectWord(QLatin1String("to"));
            stmt->target = parseReference(true);
            checkAssignable(*stmt->target);
        } else if (acceptWord(QLatin1String("return"))) {
            stmt->kind = Stmt::Kind::Return;
            if (!atStatementEnd())
                stmt->expr = parseExpression();
        } else if (acceptWord(QLatin1String("exit"))) {
            stmt->kind = Stmt::Kind::Exit;
            acceptWord(QLatin1String("repeat"));
        } else if (acceptWord(QLatin1String("error"))) {
            stmt->kind = Stmt::Kind::Error;
            // The message goes into `expr` and the number into `target`, and each may be missing.
            // Without the test for `number`, `error number 5` would try to read that word as the
            // message.
            if (!atStatementEnd() && !atWord(QLatin1String("number")))
                stmt->expr = parseExpression();
            if (acceptWord(QLatin1String("number")))
                stmt->target = parseExpression();
        } else {
            stmt->kind = Stmt::Kind::Expression;
            stmt->expr = parseExpression();
        }
        return stmt;
    }

    void checkAssignable(const Expr &target)
    {
        // Judges by the kind of the node alone. Parentheses leave no node, so `set (x) to 1`
        // passes, while a literal or a list in braces is refused. Whether a property or element
        // can really be changed is left to the run.
        switch (target.kind) {
        case Expr::Kind::Variable:
        case Expr::Kind::Property:
        case Expr::Kind::Element:
        case Expr::Kind::Whose:
            return;
        default:
            throw ScriptFailure(ScriptFailure::syntaxError,
                                QStringLiteral("Expected a variable or a property but found an expression."));
        }
    }

    // Starts behind the line break after `then`. The `else` and `end` that stop the body stay
    // unread until this method looks at them.
    void parseIfBlock(Stmt &stmt)
    {
        stmt.body = parseStatements({QLatin1String("else"), QLatin1String("end")});
        if (acceptWord(QLatin1String("else"))) {
            if (acceptWord(QLatin1String("if"))) {
                // An `else if` becomes an If statement that is the sole content of the else
                // branch. The whole chain has one `end if`, which the innermost call consumes;
                // that is why this branch returns without expecting an `end` of its own.
                auto chained = std::make_unique<Stmt>();
                chained->kind = Stmt::Kind::If;
                chained->line = peek().line;
                chained->expr = parseExpression();
                expectWord(QLatin1String("then"));
                if (peek().type != Token::Type::Newline)
                    fail(QStringLiteral("end of line"));
                next();
                parseIfBlock(*chained);
                stmt.elseBody.push_back(std::move(chained));
                return;
            }
            if (peek().type != Token::Type::Newline)
                fail(QStringLiteral("end of line"));
            next();
            stmt.elseBody = parseStatements({QLatin1String("end")});
        }
        expectEnd(QLatin1String("if"));
    }

    QString parseVariableName()
    {
        const Token &t = peek();
        // Stop words and the terms of the dictionary are refused, because later uses of such a
        // name would be read as the term and not as the variable. In bars any name is allowed.
        // Both forms give lower-case text, so `|Count1|` and `count1` are the same variable.
        const bool plainWord = t.type == Token::Type::Word && !stopWords().contains(t.text) && !termAt();
        if (!plainWord && t.type != Token::Type::QuotedWord)
            fail(QStringLiteral("variable name"));
        return next().text;
    }

    // The `from` field changes its meaning with the kind of loop: the start value for FromTo, the
    // list for In, the condition for While and Until, the count for Times. For an endless loop it
    // stays null.
    void parseRepeat(Stmt &stmt)
    {
        stmt.kind = Stmt::Kind::Repeat;
        if (peek().type == Token::Type::Newline) {
            stmt.repeat = Stmt::RepeatKind::Forever;
        } else if (acceptWord(QLatin1String("with"))) {
            stmt.variable = parseVariableName();
            if (acceptWord(QLatin1String("from"))) {
                stmt.repeat = Stmt::RepeatKind::FromTo;
                stmt.from = parseExpression();
                expectWord(QLatin1String("to"));
                stmt.to = parseExpression();
                // Without `by` the step stays null, which tells the interpreter that none was
                // written.
                if (acceptWord(QLatin1String("by")))
                    stmt.by = parseExpression();
            } else if (acceptWord(QLatin1String("in"))) {
                stmt.repeat = Stmt::RepeatKind::In;
                stmt.from = parseExpression();
            } else {
                fail(QStringLiteral("“from” or “in”"));
            }
        } else if (acceptWord(QLatin1String("while"))) {
            stmt.repeat = Stmt::RepeatKind::While;
            stmt.from = parseExpression();
        } else if (acceptWord(QLatin1String("until"))) {
            stmt.repeat = Stmt::RepeatKind::Until;
            stmt.from = parseExpression();
        } else {
            // Whatever is not one of the loop words is taken as the start of a count. The
            // expression ends by itself at `times`, since no operator begins with that word.
            stmt.repeat = Stmt::RepeatKind::Times;
            stmt.from = parseExpression();
            expectWord(QLatin1String("times"));
        }
        // A loop has no one-line form, so the line break is required after each kind of head.
        if (peek().type != Token::Type::Newline)
            fail(QStringLiteral("end of line"));
        next();
        stmt.body = parseStatements({QLatin1String("end")});
        expectEnd(QLatin1String("repeat"));
    }

    void parseTry(Stmt &stmt)
    {
        stmt.kind = Stmt::Kind::Try;
        if (peek().type != Token::Type::Newline)
            fail(QStringLiteral("end of line"));
        next();
        // `on` ends the guarded statements just as `end` does. The handler goes into `elseBody`,
        // which stays empty when the script has no `on error`.
        stmt.body = parseStatements({QLatin1String("on"), QLatin1String("end")});
        if (acceptWord(QLatin1String("on"))) {
            expectWord(QLatin1String("error"));
            // The names for the message and for the number are both optional, so `on error`, `on
            // error m`, `on error number n` and `on error m number n` all parse. `number` is
            // tested first because it would otherwise be tried as the name for the message.
            if (!atLineEnd() && !atWord(QLatin1String("number")))
                stmt.variable = parseVariableName();
            if (acceptWord(QLatin1String("number")))
                stmt.numberVariable = parseVariableName();
            if (peek().type != Token::Type::Newline)
                fail(QStringLiteral("end of line"));
            next();
            stmt.elseBody = parseStatements({QLatin1String("end")});
        }
        // `end error` closes the block as well as `end try` and a bare `end`.
        expectEnd(QLatin1String("try"), QLatin1String("error"));
    }

    // ---- Expressions, lowest precedence first ----

    ExprPtr parseExpression()
    {
        // Parentheses, list items and operands that may be whole expressions come back to this
        // method, so the guard here counts their nesting.
        DepthGuard guard(*this);
        return parseOr();
    }

    // The levels that loop pass the tree built so far as the left side, which groups from the
    // left: `8 - 3 - 2` is (8 - 3) - 2 = 3. The node begins where its left operand begins, read
    // before that operand is moved away.
    ExprPtr binary(BinaryOp op, ExprPtr left, ExprPtr right)
    {
        auto e = node(Expr::Kind::Binary, left->begin);
        e->binaryOp = op;
        e->first = std::move(left);
        e->second = std::move(right);
        return finish(std::move(e));
    }

    ExprPtr parseOr()
    {
        // Binds loosest of all: `a or b and c` is a or (b and c), because parseAnd takes `b and c`
        // as a whole.
        ExprPtr left = parseAnd();
        while (acceptWord(QLatin1String("or")))
            left = binary(BinaryOp::Or, std::move(left), parseAnd());
        return left;
    }

    ExprPtr parseAnd()
    {
        ExprPtr left = parseNot();
        while (acceptWord(QLatin1String("and")))
            left = binary(BinaryOp::And, std::move(left), parseNot());
        return left;
    }

    ExprPtr parseNot()
    {
        const qsizetype begin = peek().offset;
        // Looser than the comparisons: `not a = b` means not (a = b). A row of `not` recurses
        // without passing parseExpression, so each one has its own guard.
        if (acceptWord(QLatin1String("not"))) {
            DepthGuard guard(*this);
            auto e = node(Expr::Kind::Unary, begin);
            e->unaryOp = UnaryOp::Not;
            e->first = parseNot();
            return finish(std::move(e));
        }
        return parseComparison();
    }

    // Reads one comparison phrase and gives its operator. When the words do not begin one, it
    // returns nothing and leaves the cursor where it was, so the caller's loop ends cleanly. Once
    // a phrase such as `is less` has begun, a missing part is an error.
    std::optional<BinaryOp> acceptComparison()
    {
        const Token &t = peek();
        if (t.type == Token::Type::Symbol) {
            static const QHash<QString, BinaryOp> symbols{
                {QStringLiteral("="), BinaryOp::Equal}, {QStringLiteral("≠"), BinaryOp::NotEqual},
                {QStringLiteral("<"), BinaryOp::Less}, {QStringLiteral(">"), BinaryOp::Greater},
                {QStringLiteral("≤"), BinaryOp::LessEqual}, {QStringLiteral("≥"), BinaryOp::GreaterEqual},
            };
            const auto it = symbols.constFind(t.text);
            if (it == symbols.cend())
                return std::nullopt;
            next();
            return *it;
        }
        if (t.type != Token::Type::Word)
            return std::nullopt;
        // `or` is taken only with `equal` right behind it. `is less than or equal to 5` gives
        // LessEqual, `is less than 5` gives Less; the closing `to` may be left out.
        auto orEqual = [this](BinaryOp strict, BinaryOp orEqualOp) {
            expectWord(QLatin1String("than"));
            if (atWord(QLatin1String("or")) && atWord(QLatin1String("equal"), 1)) {
                next();
                next();
                acceptWord(QLatin1String("to"));
                return orEqualOp;
            }
            return strict;
        };
        if (acceptWord(QLatin1String("is"))) {
            if (acceptWord(QLatin1String("not"))) {
                if (acceptWord(QLatin1String("in")))
                    return BinaryOp::IsNotIn;
                if (acceptWord(QLatin1String("contained"))) {
                    expectWord(QLatin1String("by"));
                    return BinaryOp::IsNotIn;
                }
                // `equal` and `to` are mere filler after `is not`: `is not 3`, `is not equal 3`
                // and `is not equal to 3` give the same operator.
                if (acceptWord(QLatin1String("equal")))
                    acceptWord(QLatin1String("to"));
                return BinaryOp::NotEqual;
            }
            if (acceptWord(QLatin1String("in")))
                return BinaryOp::IsIn;
            if (acceptWord(QLatin1String("contained"))) {
                expectWord(QLatin1String("by"));
                return BinaryOp::IsIn;
            }
            if (acceptWord(QLatin1String("equal"))) {
                acceptWord(QLatin1String("to"));
                return BinaryOp::Equal;
            }
            if (acceptWord(QLatin1String("less")))
                return orEqual(BinaryOp::Less, BinaryOp::LessEqual);
            if (acceptWord(QLatin1String("greater")))
                return orEqual(BinaryOp::Greater, BinaryOp::GreaterEqual);
            // Reached when none of the longer phrases follows; the bare `is` then means equality,
            // and the next word begins the right operand.
            return BinaryOp::Equal;
        }
        if (acceptWord(QLatin1String("equals")))
            return BinaryOp::Equal;
        if (acceptWord(QLatin1String("contains")))
            return BinaryOp::Contains;
        if (atWord(QLatin1String("does")) && atWord(QLatin1String("not"), 1)) {
            next();
            next();
            if (acceptWord(QLatin1String("contain")))
                return BinaryOp::NotContains;
            if (acceptWord(QLatin1String("equal")))
                return BinaryOp::NotEqual;
            fail(QStringLiteral("“contain” or “equal”"));
        }
        // Two words are checked before either is consumed, because `start` and `begin` are not
        // reserved and may be names of the script.
        for (const char *word : {"starts", "begins", "start", "begin"}) {
            if (atWord(QLatin1String(word)) && atWord(QLatin1String("with"), 1)) {
                next();
                next();
                return BinaryOp::StartsWith;
            }
        }
        if (atWord(QLatin1String("ends")) && atWord(QLatin1String("with"), 1)) {
            next();
            next();
            return BinaryOp::EndsWith;
        }
        if (atWord(QLatin1String("comes"))) {
            if (atWord(QLatin1String("before"), 1) || atWord(QLatin1String("after"), 1)) {
                next();
                // `comes before` has no operator of its own: it becomes Less and `comes after`
                // Greater, so they follow the same rules as the signs.
                return next().text == QLatin1String("before") ? BinaryOp::Less : BinaryOp::Greater;
            }
        }
        return std::nullopt;
    }

    ExprPtr parseComparison()
    {
        ExprPtr left = parseCoercion();
        // Comparisons can be chained and group from the left: `1 < 2 = true` compares the outcome
        // of `1 < 2` with true.
        while (const auto op = acceptComparison())
            left = binary(*op, std::move(left), parseCoercion());
        return left;
    }

    ExprPtr parseCoercion()
    {
        ExprPtr left = parseConcatenation();
        // Looser than `&`: `a & b as text` converts the joined value, not `b` alone. Several
        // conversions in a row apply from left to right.
        while (acceptWord(QLatin1String("as"))) {
            const auto term = termAt();
            // A type name from the dictionary must follow; a variable cannot stand here.
            if (!term || term->kind != Term::Kind::TypeName)
                fail(QStringLiteral("class name"));
            consumeTerm(*term);
            auto e = node(Expr::Kind::Coerce, left->begin);
            e->typeName = ScriptValue::TypeName(term->id);
            e->first = std::move(left);
            left = finish(std::move(e));
        }
        return left;
    }

    ExprPtr parseConcatenation()
    {
        // Looser than the arithmetic, so `"a" & 1 + 2` joins "a" with 3.
        ExprPtr left = parseAdditive();
        while (acceptSymbol(QLatin1String("&")))
            left = binary(BinaryOp::Concat, std::move(left), parseAdditive());
        return left;
    }

    ExprPtr parseAdditive()
    {
        ExprPtr left = parseMultiplicative();
        for (;;) {
            if (acceptSymbol(QLatin1String("+")))
                left = binary(BinaryOp::Add, std::move(left), parseMultiplicative());
            else if (acceptSymbol(QLatin1String("-")))
                left = binary(BinaryOp::Subtract, std::move(left), parseMultiplicative());
            else
                return left;
        }
    }

    ExprPtr parseMultiplicative()
    {
        ExprPtr left = parsePower();
        // The four operators share one level and group from the left: `7 div 2 * 2` is (7 div 2) *
        // 2 = 6. The sign ÷ needs no case, as the lexer has turned it into a slash.
        for (;;) {
            if (acceptSymbol(QLatin1String("*")))
                left = binary(BinaryOp::Multiply, std::move(left), parsePower());
            else if (acceptSymbol(QLatin1String("/")))
                left = binary(BinaryOp::Divide, std::move(left), parsePower());
            else if (acceptWord(QLatin1String("div")))
                left = binary(BinaryOp::Div, std::move(left), parsePower());
            else if (acceptWord(QLatin1String("mod")))
                left = binary(BinaryOp::Mod, std::move(left), parsePower());
            else
                return left;
        }
    }

    ExprPtr parsePower()
    {
        ExprPtr base = parseUnary();
        // Groups from the right by recursion: `2 ^ 3 ^ 2` is 2 ^ 9 = 512. The base comes from
        // parseUnary with its sign included, so `-2 ^ 2` is (-2) ^ 2 = 4. The right side passes
        // through parseUnary too, which allows `2 ^ -1`.
        if (acceptSymbol(QLatin1String("^"))) {
            DepthGuard guard(*this);
            return binary(BinaryOp::Power, std::move(base), parsePower());
        }
        return base;
    }

    ExprPtr parseUnary()
    {
        const qsizetype begin = peek().offset;
        // Signs may be stacked, and each one costs a level of depth. Two minus signs need a blank
        // between them, because the lexer reads `--` as a comment.
        for (const auto &[symbol, op] : {std::pair{"-", UnaryOp::Negate}, std::pair{"+", UnaryOp::Plus}}) {
            if (acceptSymbol(QLatin1String(symbol))) {
                DepthGuard guard(*this);
                auto e = node(Expr::Kind::Unary, begin);
                e->unaryOp = op;
                e->first = parseUnary();
                return finish(std::move(e));
            }
        }
        return parseReference(true);
    }

    // A term and its `of` containers; `whose` applies to the outermost element.
    ExprPtr parseReference(bool allowWhose)
    {
        DepthGuard guard(*this);
        ExprPtr head = parsePrimary();
        // Literals, variables and commands take no `of` here. The check for an existing container
        // matters for a head in parentheses: `(name of x)` already has one, and a further `of`
        // must not overwrite it.
        const bool chainable = head->kind == Expr::Kind::Property || head->kind == Expr::Kind::Element;
        if (chainable && !head->container && acceptWord(QLatin1String("of"))) {
            // The recursion nests containers to the right: in `name of track 1 of playlist "x"`
            // the playlist contains the track and the track has the name. With false passed down,
            // the inner calls leave a `whose` to the outermost one, so the clause applies to the
            // full reference. The head was finished once already; finishing it again takes in the
            // new end and height.
            head->container = parseReference(false);
            head = finish(std::move(head));
        }
        if (allowWhose && (atWord(QLatin1String("whose")) || atWord(QLatin1String("where")))) {
            next();
            // Points at the slot whose content the clause will wrap. In `every track of p whose c`
            // that is the head itself; in `name of every track whose c` it is the container of
            // `name`, so the names of the matching tracks are meant. `end of` and `beginning of`
            // are Element nodes too but are refused.
            ExprPtr *target = nullptr;
            if (head->kind == Expr::Kind::Element)
                target = &head;
            else if (head->kind == Expr::Kind::Property && head->container
                     && head->container->kind == Expr::Kind::Element)
                target = &head->container;
            if (!target || (*target)->selector == Selector::End || (*target)->selector == Selector::Beginning)
                throw ScriptFailure(ScriptFailure::syntaxError,
                                    QStringLiteral("Expected an element reference before “whose”."));
            // The beginning is read and the condition parsed while the element is still in its
            // slot; then the element moves into the new node, and the node takes over the slot.
            // The condition is a whole expression, so `whose a and b` takes both tests.
            auto whose = node(Expr::Kind::Whose, (*target)->begin);
            whose->second = parseExpression();
            whose->first = std::move(*target);
            *target = finish(std::move(whose));
            // When a property's container was wrapped, the property's own end and height are out
            // of date until this call. When the head itself was wrapped, it only repeats the
            // result.
            head = finish(std::move(head));
        }
        if (atWord(QLatin1String("exists"))) {
            next();
            auto e = node(Expr::Kind::Command, head->begin);
            e->command = ScriptTerms::Command::Exists;
            e->first = std::move(head);
            head = finish(std::move(e));
        }
        return head;
    }

    bool atSelectorValue() const
    {
        const Token &t = peek();
        switch (t.type) {
        case Token::Type::String:
        case Token::Type::Integer:
        case Token::Type::Real:
        case Token::Type::QuotedWord:
            return true;
        case Token::Type::Symbol:
            // A minus sign counts only directly before a number, as in `track -1`.
            return t.text == QLatin1String("(")
                || (t.text == QLatin1String("-") && (peek(1).type == Token::Type::Integer
                                                     || peek(1).type == Token::Type::Real));
        case Token::Type::Word:
            // A plain word is a variable holding the index or the name, as in `item i`. Reserved
            // words and dictionary terms are refused.
            return !stopWords().contains(t.text) && !termAt();
        default:
            return false;
        }
    }

    // The value after a class name: `track 3`, `user playlist "x"`, `item i`, `track id (…)`.
    ExprPtr parseSelectorValue()
    {
        if (!atSelectorValue())
            fail(QStringLiteral("expression"));
        const qsizetype begin = peek().offset;
        // Anything longer than a single term has to stand in parentheses: `track (i + 1)` selects
        // by the sum, whereas in `track i + 1` the value is `i` and the sum is formed with the
        // track.
        if (acceptSymbol(QLatin1String("("))) {
            ExprPtr inner = parseExpression();
            expectSymbol(QLatin1String(")"));
            return inner;
        }
        if (acceptSymbol(QLatin1String("-"))) {
            auto e = node(Expr::Kind::Unary, begin);
            e->unaryOp = UnaryOp::Negate;
            e->first = parsePrimary();
            return finish(std::move(e));
        }
        // parsePrimary does not take an `of`, so in `track i of p` the container is left for the
        // track and does not go to `i`.
        return parsePrimary();
    }

    // Leaves the node unfinished, so the caller can still set the selector or add a value; the
    // caller must pass it to finish.
    ExprPtr element(ScriptTerms::ElementClass cls, Selector selector, qsizetype begin)
    {
        auto e = node(Expr::Kind::Element, begin);
        e->elementClass = cls;
        e->selector = selector;
        return e;
    }

    ExprPtr parseClassAfter(Selector selector, qsizetype begin)
    {
        const auto term = termAt();
        // Singular and plural are both taken, since the word in front has already settled which
        // elements are meant.
        if (!term || (term->kind != Term::Kind::Element && term->kind != Term::Kind::Elements))
            fail(QStringLiteral("class name"));
        consumeTerm(*term);
        return finish(element(ScriptTerms::ElementClass(term->id), selector, begin));
    }

    // Callers consume the token while they build the argument, so by the time finish runs the end
    // of the last token is the end of this literal.
    ExprPtr literal(ScriptValue value, qsizetype begin)
    {
        auto e = node(Expr::Kind::Literal, begin);
        e->value = std::move(value);
        return finish(std::move(e));
    }

    ExprPtr parsePrimary()
    {
        const Token &t = peek();
        const qsizetype begin = t.offset;
        switch (t.type) {
        case Token::Type::String:
            return literal(ScriptValue::text(next().text), begin);
        case Token::Type::Integer:
            return literal(ScriptValue::integer(next().integer), begin);
        case Token::Type::Real:
            return literal(ScriptValue::real(next().real), begin);
        case Token::Type::QuotedWord: {
            auto e = node(Expr::Kind::Variable, begin);
            e->name = next().text;
            return finish(std::move(e));
        }
        case Token::Type::Symbol:
            if (acceptSymbol(QLatin1String("("))) {
                // Parentheses only steer the grouping and leave no node of their own; the inner
                // tree is returned as it is.
                ExprPtr inner = parseExpression();
                expectSymbol(QLatin1String(")"));
                return inner;
            }
            if (atSymbol(QLatin1String("{")))
                return parseListOrRecord();
            fail(QStringLiteral("expression"));
        case Token::Type::Word:
            return parseWord();
        default:
            fail(QStringLiteral("expression"));
        }
    }

    // The order of the tests matters: fixed words first, then ordinals, then dictionary terms,
    // then the stop words, and what remains is a variable. None of the failed tests moves the
    // cursor, so the first word can be read again each time.
    ExprPtr parseWord()
    {
        const Token &t = peek();
        const qsizetype begin = t.offset;
        if (acceptWord(QLatin1String("true")))
            return literal(ScriptValue::boolean(true), begin);
        if (acceptWord(QLatin1String("false")))
            return literal(ScriptValue::boolean(false), begin);
        if (acceptWord(QLatin1String("it")))
            return finish(node(Expr::Kind::It, begin));
        // `my` adds nothing to the tree; the term behind it stands for the whole.
        if (acceptWord(QLatin1String("my")))
            return parsePrimary();
        if (acceptWord(QLatin1String("every")))
            return parseClassAfter(Selector::Every, begin);
        static const QHash<QString, Selector> ordinals{
            {QStringLiteral("first"), Selector::First}, {QStringLiteral("last"), Selector::Last},
            {QStringLiteral("middle"), Selector::Middle}, {QStringLiteral("some"), Selector::Some},
        };
        if (const auto it = ordinals.constFind(t.text); it != ordinals.cend()) {
            next();
            return parseClassAfter(*it, begin);
        }
        // Without `of` behind it, `end` closes a block and must not be taken here. The `of` itself
        // is left unread, so parseReference attaches the container. The class Item is merely a
        // filler, as the selector tells what is meant.
        if ((t.text == QLatin1String("end") || t.text == QLatin1String("beginning")) && atWord(QLatin1String("of"), 1)) {
            const bool atEnd = next().text == QLatin1String("end");
            return finish(element(ScriptTerms::ElementClass::Item, atEnd ? Selector::End : Selector::Beginning, begin));
        }
        // Stands before the test for stop words, so a dictionary term may begin with a reserved
        // word.
        if (const auto term = termAt())
            return parseTerm(*term, begin);
        if (stopWords().contains(t.text))
            fail(QStringLiteral("expression"));
        // Any other word becomes a variable without a declaration. Whether it has a value is not
        // known before the run.
        auto e = node(Expr::Kind::Variable, begin);
        e->name = next().text;
        return finish(std::move(e));
    }

    ExprPtr parseTerm(const Term &term, qsizetype begin)
    {
        // The id of a term is a plain number whose meaning depends on the kind, so each case below
        // turns it into the enumeration that belongs to its kind.
        consumeTerm(term);
        switch (term.kind) {
        case Term::Kind::Property: {
            auto e = node(Expr::Kind::Property, begin);
            e->property = ScriptTerms::Property(term.id);
            return finish(std::move(e));
        }
        case Term::Kind::Elements:
            // The plural alone means all of them: `tracks of p` gives the same selector as `every
            // track of p`.
            return finish(element(ScriptTerms::ElementClass(term.id), Selector::Every, begin));
        case Term::Kind::Element: {
            auto e = element(ScriptTerms::ElementClass(term.id), Selector::IndexOrName, begin);
            // Tested before the value is parsed, so in `track id 5` the word chooses the selector
            // and 5 is the value.
            if (acceptWord(QLatin1String("id")))
                e->selector = Selector::ID;
            e->first = parseSelectorValue();
            return finish(std::move(e));
        }
        case Term::Kind::Command:
            if (m_tellDepth == 0 && isPlayerCommand(ScriptTerms::Command(term.id))) {
                QStringList words;
                // The term has been consumed already, so its words lie just before the cursor.
                // They are shown as the script spells them, not in lower case.
                for (qsizetype k = m_pos - term.words; k < m_pos; ++k)
                    words.append(m_tokens.at(k).original);
                throw ScriptFailure(ScriptFailure::syntaxError,
                                    QStringLiteral("Expected “tell” but found the player command “%1”.")
                                        .arg(words.join(QLatin1Char(' '))));
            }
            return parseCommand(ScriptTerms::Command(term.id), begin);
        case Term::Kind::Constant:
            return literal(ScriptValue::constant(term.id), begin);
        case Term::Kind::TypeName:
            return literal(ScriptValue::type(ScriptValue::TypeName(term.id)), begin);
        case Term::Kind::MissingValue:
            return literal(ScriptValue::missing(), begin);
        }
        fail(QStringLiteral("expression"));
    }

    // The operands share fixed slots: `first` is what the command acts on, `second` the place
    // given by `to` or `at`, and `third` the properties of a new object. Commands that take
    // nothing fall to the default and leave the slots null.
    ExprPtr parseCommand(ScriptTerms::Command command, qsizetype begin)
    {
        using C = ScriptTerms::Command;
        auto e = node(Expr::Kind::Command, begin);
        e->command = command;
        switch (command) {
        case C::Play:
        case C::Delay:
            if (!atExpressionEnd())
                e->first = parseExpression();
            break;
        case C::Reveal:
        case C::Delete:
            e->first = parseExpression();
            break;
        case C::Duplicate:
            e->first = parseExpression();
            if (acceptWord(QLatin1String("to")))
                e->second = parseExpression();
            break;
        case C::Make: {
            expectWord(QLatin1String("new"));
            const auto term = termAt();
            if (!term || term->kind != Term::Kind::Element)
                fail(QStringLiteral("class name"));
            consumeTerm(*term);
            e->elementClass = ScriptTerms::ElementClass(term->id);
            // `at` and `with properties` may come in either order, and each may be missing. If one
            // is written twice, the later one replaces the earlier.
            for (;;) {
                if (acceptWord(QLatin1String("at"))) {
                    e->second = parseReference(true);
                } else if (atWord(QLatin1String("with")) && atWord(QLatin1String("properties"), 1)) {
                    next();
                    next();
                    e->third = parseReference(true);
                } else {
                    break;
                }
            }
            break;
        }
        case C::Exists:
            // A reference and not an expression, so operators stay outside: `exists track 1 and x`
            // is (exists track 1) and x.
            e->first = parseReference(true);
            break;
        case C::Count:
            // `count tracks` and `count of tracks` are the same. As with `exists`, a comparison
            // behind it applies to the result: `count of tracks > 3` compares the number with 3.
            acceptWord(QLatin1String("of"));
            e->first = parseReference(true);
            break;
        case C::Get:
            e->first = parseExpression();
            break;
        default:
            break;
        }
        return finish(std::move(e));
    }

    ExprPtr parseListOrRecord()
    {
        const qsizetype begin = peek().offset;
        expectSymbol(QLatin1String("{"));
        // Empty braces are an empty list; there is no way to write an empty record.
        if (acceptSymbol(QLatin1String("}")))
            return finish(node(Expr::Kind::List, begin));
        // A record when the first item is a label followed by a colon.
        const auto term = termAt();
        // A property label can be several words long, so the colon is looked for behind the whole
        // term; any other label is one word.
        const bool termLabel = term && term->kind == Term::Kind::Property && peek(term->words).isSymbol(QLatin1String(":"));
        const bool wordLabel = (peek().type == Token::Type::Word || peek().type == Token::Type::QuotedWord)
            && peek(1).isSymbol(QLatin1String(":"));
        // The first item decides for all. In `{1, a: 2}` the list is settled by 1, so the colon
        // after `a` fails; in a record an item without a label fails.
        auto e = node(termLabel || wordLabel ? Expr::Kind::Record : Expr::Kind::List, begin);
        for (;;) {
            if (e->kind == Expr::Kind::Record) {
                const auto label = termAt();
                if (label && label->kind == Term::Kind::Property && peek(label->words).isSymbol(QLatin1String(":"))) {
                    consumeTerm(*label);
                    // The key is the property's own name in lower case, not the words as written,
                    // so a script that spells the label in capitals gets the same key.
                    e->keys.append(ScriptTerms::propertyName(ScriptTerms::Property(label->id)).toLower());
                } else if (peek().type == Token::Type::Word || peek().type == Token::Type::QuotedWord) {
                    e->keys.append(next().text);
                } else {
                    fail(QStringLiteral("label"));
                }
                expectSymbol(QLatin1String(":"));
            }
            // Keys and items grow in step: for `{a:1, b:2}` the first key belongs to 1 and the
            // second to 2. A comma demands another item, so `{1,}` fails at the brace.
            e->items.push_back(parseExpression());
            if (acceptSymbol(QLatin1String(",")))
                continue;
            expectSymbol(QLatin1String("}"));
            return finish(std::move(e));
        }
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    // The offset just behind the last consumed token, in the source text; finish takes the end of
    // a node from it.
    qsizetype m_lastEnd = 0;
    // Levels open at this moment, counted by DepthGuard. It is separate from the height of a tree,
    // which also grows in loops that do not recurse.
    int m_depth = 0;
    // The number of enclosing tells; 0 means that player commands do not compile.
    int m_tellDepth = 0;
};

// Marks the expressions that refer to the tell target or the element a whose clause
// tests without naming it.
bool markImplicit(Expr &e)
{
    // Works from the leaves up: a node is marked when it leans on the unnamed target itself or
    // when a child does. In `name of track 1` the track has no container, so both nodes are
    // marked; in `name of x` with a variable neither is.
    bool uses = false;
    auto visit = [&uses](ExprPtr &child) {
        // The child is visited even when the answer is already true, because the visit also sets
        // the marks inside it.
        if (child && markImplicit(*child))
            uses = true;
    };
    switch (e.kind) {
    case Expr::Kind::Property:
        uses = !e.container;
        break;
    case Expr::Kind::Element:
        // `application` needs no container to be complete, so it does not count as leaning on the
        // target.
        uses = !e.container && e.elementClass != ScriptTerms::ElementClass::Application;
        break;
    case Expr::Kind::It:
        uses = true;
        break;
    default:
        break;
    }
    if (e.kind == Expr::Kind::Whose) {
        visit(e.first);
        // The condition gets its marks, but its result is dropped. In `tracks of x whose name is
        // "y"` the bare `name` means the track under test, so the whole expression does not depend
        // on the tell target.
        if (e.second)
            markImplicit(*e.second); // its own element, not ours
    } else {
        visit(e.first);
        visit(e.second);
    }
    visit(e.third);
    visit(e.container);
    for (auto &item : e.items)
        visit(item);
    e.usesImplicit = uses;
    return uses;
}

void markBlock(Block &block)
{
    for (auto &stmt : block) {
        // Every expression slot of a statement has to be listed here; one left out would keep its
        // default marks. The bodies below are walked in the same way, so nested blocks are
        // covered.
        for (ExprPtr *e : {&stmt->expr, &stmt->target, &stmt->from, &stmt->to, &stmt->by}) {
            if (*e)
                markImplicit(**e);
        }
        markBlock(stmt->body);
        markBlock(stmt->elseBody);
    }
}
} // namespace

std::expected<Program, ScriptError> parse(const QString &source)
{
    auto tokens = ScriptLexer::tokenize(source);
    // Lexer errors come back as a value and not as an exception, so they are passed on before the
    // parser starts.
    if (!tokens)
        return std::unexpected(tokens.error());
    try {
        Parser parser(std::move(*tokens));
        Program program;
        // The program keeps the text because the nodes hold offsets into it, not copies of their
        // words.
        program.source = source;
        program.statements = parser.parseScript();
        // Has to wait until the tree is complete, because containers and clauses are attached
        // after the nodes they belong to have been made.
        markBlock(program.statements);
        return program;
    } catch (const ScriptFailure &failure) {
        // Only ScriptFailure is turned into a returned error; any other exception goes on to the
        // caller.
        return std::unexpected(ScriptError{failure.number(), failure.message()});
    }
}

} // namespace ScriptParser
