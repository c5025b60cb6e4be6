#pragma once

#include <QString>

#include <exception>

// A run-time error of a script, with the number and message AppleScript would give.
// Thrown inside the interpreter; a `try` block catches it, otherwise it ends the script.
class ScriptFailure : public std::exception
{
public:
    ScriptFailure(int number, QString message)
        : m_number(number)
        , m_message(std::move(message))
    {
    }
    int number() const { return m_number; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "script error"; }

    // The numbers the interpreter raises.
    static constexpr int coercionFailed = -1700;
    static constexpr int noSuchObject = -1728;
    static constexpr int notAuthorised = -1743;
    static constexpr int divideByZero = -2701;
    static constexpr int stackOverflow = -2706;
    static constexpr int syntaxError = -2741;
    static constexpr int undefinedVariable = -2753;
    static constexpr int cannotSet = -10006;
    static constexpr int applicationNotRunning = -600;
    static constexpr int outOfMemory = -108;

private:
    int m_number;
    QString m_message;
};
