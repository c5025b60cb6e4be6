/*
 * Builds one script that sets the present album details on each song and runs it through the
 * shared script runner.
 */
#include "albumchanges.h"

#include "applescriptrunner.h"
#include "musicwriter.h"
#include "scripttext.h"

QString AlbumChanges::script(const QList<Track> &songs) const
{
    if (isEmpty() || songs.isEmpty())
        return {};
    QStringList statements;
    if (album)
        statements.append(QStringLiteral("set album of t to ") + AppleScriptRunner::quoted(*album));
    if (albumArtist)
        statements.append(QStringLiteral("set album artist of t to ") + AppleScriptRunner::quoted(*albumArtist));
    if (genre)
        statements.append(QStringLiteral("set genre of t to ") + AppleScriptRunner::quoted(*genre));
    // Presence decides, not the value, so a year of 0 is written too.
    if (year)
        statements.append(QStringLiteral("set year of t to ") + QString::number(*year));

    QStringList body;
    for (const Track &song : songs) {
        // The statements name just t, so the same ones serve each song once t is set. Database ID
        // 42 gives "track id 42 of library playlist 1 of source 1"; 0 or less falls back to the
        // persistent ID.
        body.append(QStringLiteral("set t to ")
                    + (song.databaseID > 0 ? QStringLiteral("track id ") + QString::number(song.databaseID)
                                                 + QStringLiteral(" of library playlist 1 of source 1")
                                           : MusicWriter::trackSpecifier(song.id)));
        for (const QString &statement : std::as_const(statements))
            body.append(ScriptText::indented(4, statement));
    }
    return ScriptText::tellMusic(body);
}

QCoro::Task<> AlbumChanges::applyScript(QList<Track> songs) const
{
    const QString source = script(songs);
    if (source.isEmpty())
        co_return;
    co_await AppleScriptRunner::shared().run<void>(source, {});
}
