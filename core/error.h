#pragma once

#include <QString>

#include <exception>

// The base of every error that reaches a user: each error type words itself through
// description(), which is the text the user sees.
class Error : public std::exception
{
public:
    [[nodiscard]] virtual QString description() const = 0;

    const char *what() const noexcept override
    {
        m_what = description().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};
