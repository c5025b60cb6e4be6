#pragma once

#include "error.h"
#include "webreply.h"

// A catalogue request that brought no usable answer. The description never holds the
// request's address or a token.
class CatalogError : public Error
{
public:
    enum class Kind {
        notAuthorised, // no developer or user token stored, or the service refused them
        noSubscription, // the account may not use the catalogue
        transport, // no answer (time-out, connection, …)
        refused, // the service answered with an error status
        badReply, // the answer could not be read
        badID, // a catalogue ID that is not digits
    };

    CatalogError(Kind kind, int status = 0, WebReply::ErrorKind transport = WebReply::ErrorKind::none)
        : m_kind(kind), m_status(status), m_transport(transport) {}
    // The error of a reply that was not a success.
    [[nodiscard]] static CatalogError fromReply(const WebReply &reply);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    // Why a transport failure brought no answer.
    [[nodiscard]] WebReply::ErrorKind transport() const { return m_transport; }
    [[nodiscard]] QString description() const override;

private:
    Kind m_kind;
    int m_status;
    WebReply::ErrorKind m_transport;
};
