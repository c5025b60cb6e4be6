#pragma once

#include "error.h"

#include <QString>

// What Last.fm itself said went wrong, or that there is no key to ask it with.
class LastFmError : public Error
{
public:
    enum class Kind { api, noKey };

    static LastFmError api(int code, QString message) { return LastFmError(Kind::api, code, std::move(message)); }
    static LastFmError noKey() { return LastFmError(Kind::noKey, 0, {}); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString description() const override;

private:
    LastFmError(Kind kind, int code, QString message) : m_kind(kind), m_code(code), m_message(std::move(message)) {}

    Kind m_kind;
    int m_code;
    QString m_message;
};
