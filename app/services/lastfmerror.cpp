/*
 * Words a Last.fm error as one line of text, chosen by its kind.
 */
#include "lastfmerror.h"

QString LastFmError::description() const
{
    if (m_kind == Kind::noKey)
        return QStringLiteral("No Last.fm API key yet. Add one in Settings › Accounts");
    return QStringLiteral("Last.fm error ") + QString::number(m_code) + QStringLiteral(": ") + m_message;
}
