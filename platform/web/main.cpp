// web-standin: the web services of the demo on this computer's loopback interface.
//
//   web-standin [--library FILE] [--port N] [--port-file FILE] [--token-file FILE]
//
// Prints its base address (http://127.0.0.1:<port>/) on the first line of its output and
// writes the port to the port file when one is named. With a token file, the catalogue
// accepts only a developer token and a user token made afresh for this run, and writes
// them to that file (developer token, then user token, one a line) for the demo to hand
// to the app; without one it accepts any tokens that are not empty. Exit codes: 0 after a
// normal stop, 1 when it cannot listen, 2 when the library file cannot be read. A stop
// signal ends it at once: it keeps no state.
#include "artworkmodule.h"
#include "catalogmodule.h"
#include "clock.h"
#include "itunesmodule.h"
#include "lastfmmodule.h"
#include "musicbrainzmodule.h"
#include "webstandin.h"
#include "llmmodule.h"
#include "weblibrary.h"

#include <QCommandLineParser>
#include <QRandomGenerator>
#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("web-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavorin's web services stand-in, on the loopback interface."));
    parser.addHelpOption();
    const QCommandLineOption libraryOption(QStringLiteral("library"),
        QStringLiteral("The Music stand-in's library file the services' data is derived from (default: the demo library)."),
        QStringLiteral("FILE"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The port (default: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("A file to write the port to once listening."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption tokenFileOption(QStringLiteral("token-file"),
                                             QStringLiteral("A file to write this run's catalogue tokens to."),
                                             QStringLiteral("FILE"));
    parser.addOptions({libraryOption, portOption, portFileOption, tokenFileOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portIsNumber = false;
    const uint port = parser.value(portOption).toUInt(&portIsNumber);
    if (!portIsNumber || port > 65535) {
        err << "web-standin: --port takes a number from 0 to 65535\n";
        return 1;
    }
    const QString libraryPath = parser.value(libraryOption);
    const auto library = WebLibrary::load(libraryPath);
    if (!library) {
        err << "web-standin: cannot read the library file " << libraryPath << ": " << library.error() << '\n';
        return 2;
    }

    WebStandIn standIn;
    // One line per service module.
    standIn.addModule(new MusicBrainzModule(*library));
    standIn.addModule(new LastFmModule(*library));
    standIn.addModule(new ItunesModule(*library));
    standIn.addModule(new ArtworkModule);
    standIn.addModule(new LlmModule);
    auto *catalog = new CatalogModule(*library, new SystemClock(&standIn));
    catalog->setCloudDelivery(CatalogModule::sessionBusDelivery());
    standIn.addModule(catalog);
    if (parser.isSet(tokenFileOption)) {
        const auto token = [] {
            QByteArray bytes(24, Qt::Uninitialized);
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            return QString::fromLatin1(bytes.toHex());
        };
        const QString developer = token();
        const QString user = token();
        catalog->setAcceptedTokens(developer, user);
        // The demo makes the file's folder for the owner alone.
        QSaveFile file(parser.value(tokenFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QString(developer + u'\n' + user + u'\n').toLatin1()) < 0
            || !file.commit()) {
            err << "web-standin: cannot write the token file " << parser.value(tokenFileOption) << '\n';
            return 1;
        }
    }
    Q_UNUSED(library)

    const quint16 listening = standIn.listen(quint16(port));
    if (listening == 0) {
        err << "web-standin: cannot listen on 127.0.0.1 port " << port << '\n';
        return 1;
    }
    out << standIn.baseUrl().toString() << Qt::endl;
    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(listening) + '\n') < 0 || !file.commit()) {
            err << "web-standin: cannot write the port file " << parser.value(portFileOption) << '\n';
            return 1;
        }
    }
    return app.exec();
}
