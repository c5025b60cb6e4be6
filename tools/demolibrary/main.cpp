// demolibrary --songs N --seed S --out FILE
// Writes a made-up library for the Music stand-in (music-standin --library FILE).
#include "demolibrary.h"
#include "libraryfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demolibrary"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a made-up music library for the Music stand-in. The same "
                       "number of songs and seed always give the same library."));
    parser.addHelpOption();
    const QCommandLineOption songsOption(
        QStringLiteral("songs"), QStringLiteral("Number of songs (default %1).").arg(DemoLibrary::defaultSongCount),
        QStringLiteral("N"), QString::number(DemoLibrary::defaultSongCount));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The library file to write."),
                                       QStringLiteral("FILE"));
    parser.addOptions({songsOption, seedOption, outOption});
    parser.process(app);

    QTextStream err(stderr);
    bool songsOk = false, seedOk = false;
    const int songs = parser.value(songsOption).toInt(&songsOk);
    const quint64 seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!songsOk || songs < 0 || songs > DemoLibrary::maximumSongCount) {
        err << "demolibrary: --songs must be a whole number from 0 to " << DemoLibrary::maximumSongCount << '\n';
        return 1;
    }
    if (!seedOk) {
        err << "demolibrary: --seed must be a whole number from 0 to 18446744073709551615\n";
        return 1;
    }
    if (!parser.isSet(outOption) || parser.value(outOption).isEmpty()) {
        err << "demolibrary: --out FILE is required\n";
        return 1;
    }

    const QJsonObject library = DemoLibrary::generate(songs, seed);
    const QString out = parser.value(outOption);
    if (auto written = LibraryFile::write(out, library); !written) {
        err << "demolibrary: cannot write " << out << ": " << written.error() << '\n';
        return 1;
    }
    QTextStream(stdout) << "Wrote " << library.value(QStringLiteral("tracks")).toArray().size()
                        << " items (" << songs << " songs) to " << out << '\n';
    return 0;
}
