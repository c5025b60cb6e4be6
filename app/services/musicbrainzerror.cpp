/*
 * Turns the kind of a MusicBrainz failure into a sentence to show, with the stored detail or HTTP
 * status where the sentence uses it.
 */
#include "musicbrainzerror.h"

QString MusicBrainzError::description() const
{
    switch (m_kind) {
    case Kind::transport:
        // An empty detail falls back to the fixed sentence.
        return m_detail.isEmpty() ? QStringLiteral("MusicBrainz could not be reached.") : m_detail;
    case Kind::notJSON:
        return QStringLiteral("MusicBrainz sent an answer that could not be read (") + m_detail
            + QStringLiteral(").");
    case Kind::status:
        return QStringLiteral("MusicBrainz answered with an error (HTTP %1). Try again later.").arg(m_status);
    case Kind::busy:
        return QStringLiteral("MusicBrainz is busy. Try again in a few minutes.");
    case Kind::cancelled:
        return QStringLiteral("The look-up was cancelled.");
    }
    return {};
}
