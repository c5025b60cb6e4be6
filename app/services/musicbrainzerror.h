#pragma once

#include "error.h"

#include <QString>

// Why a MusicBrainz look-up brought no answer. The texts never hold the request address.
class MusicBrainzError : public Error
{
public:
    enum class Kind {
        transport, // no answer: no network, time-out, refused, secure connection
        notJSON, // an answer that cannot be read as JSON
        status, // an HTTP status other than 2xx and 503
        busy, // still 503 after the bounded number of waits
        cancelled, // the caller cancelled the look-up
    };

    MusicBrainzError(Kind kind, QString detail = {}, int status = 0)
        : m_kind(kind), m_detail(std::move(detail)), m_status(status)
    {
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString description() const override;

private:
    Kind m_kind;
    QString m_detail; // transport: the client's words; notJSON: the reader's
    int m_status;
};
