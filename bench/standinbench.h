#pragma once

// What the benchmarks of the Music stand-in share: the process's application object, the
// demo library they run against, and the 23-column read of the whole library.

#include "demolibrary.h"
#include "musicstandin.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace StandInBench {

// The process's application object, made on first use.
inline QCoreApplication &application(const char *programName)
{
    static int argc = 1;
    static QByteArray name(programName);
    static char *argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The demo library of `songs` songs, the same on every run.
inline QJsonObject demoLibrary(int songs) { return DemoLibrary::generate(songs, 20260601); }

// Loads the demo library into the stand-in; when that fails, marks the benchmark skipped
// and returns false.
inline bool loadDemoLibrary(benchmark::State &state, MusicStandIn &standIn, int songs)
{
    QString error;
    if (standIn.loadJson(demoLibrary(songs), &error))
        return true;
    state.SkipWithError(qPrintable(error));
    return false;
}

// The read of 23 columns of every song, as the app's library reader sends it.
inline QString libraryReadScript()
{
    static const char *const columns[]
        = {"persistent ID", "name",     "artist",      "album artist", "album",       "genre",
           "year",          "rating",   "rating kind", "comment",      "date added",  "disc number",
           "track number",  "duration", "enabled",     "cloud status", "media kind",  "id",
           "favorited",     "disliked", "compilation", "played date",  "skipped date"};
    QStringList parts;
    for (const char *column : columns)
        parts << QString::fromLatin1(column) + QStringLiteral(" of every track");
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return {")
        + parts.join(QStringLiteral(", ")) + u'}';
}

} // namespace StandInBench
