/*
 * Runs AtomicWrite on real files, links, pipes, sockets and devices in a temporary folder, then
 * looks at the disk with QFile, QDir and stat(). The write tests compare the bytes and the full
 * list of names in a folder, so a temporary left behind shows up as an extra name. The read test
 * works in a second thread with a time limit, because a read that waits on a pipe would otherwise
 * hold up the run. One test installs a failure hook that stays set between calls and has to be
 * taken out again before later writes.
 */
#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Gives an empty array for an empty file and also for one that cannot be opened. The tests compare
// it with bytes that are not empty, so a missing file fails there too.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the folder, hidden files too.
QStringList namesIn(const QString &folder)
{
    // QDir::System is needed to list pipes and links that lead nowhere. The names come sorted, so
    // the lists they are compared with have to be in the same order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A failed check in here returns from this helper only: the test is marked as failed, but its
// caller goes on.
void makeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Uses stat(), so a link gives the mode of the file it leads to. The mask drops the file type and
// keeps the permissions: a plain file's 0100640 becomes 0640. A result of 0 also stands for a
// failed stat().
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

class TestAtomicWrite : public QObject
{
    Q_OBJECT
private slots:
    // The target gets the new bytes whole; nothing else is left in the folder; a file that
    // was there keeps its permissions, a new one gets the usual ones; a link stays a link.
    void writeReplacesTheFileWhole_data()
    {
        QTest::addColumn<QString>("before"); // "none", "file" or "link"
        // Given to the old file before the write. Not used for "none", where the expected mode is
        // worked out from the umask.
        QTest::addColumn<int>("mode");
        QTest::newRow("a new file") << u"none"_s << 0;
        QTest::newRow("over a file only its owner reads") << u"file"_s << 0600;
        QTest::newRow("over a file the group reads") << u"file"_s << 0640;
        QTest::newRow("through a link to the file") << u"link"_s << 0644;
    }
    void writeReplacesTheFileWhole()
    {
        QFETCH(QString, before);
        QFETCH(int, mode);
        QTemporaryDir dir;
        // False when the folder could not be made. The folder and its contents are deleted when
        // the function returns, also after a failed check.
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"state.json"_s);
        const QString real = dir.filePath(u"elsewhere.json"_s);
        // The file that really holds the bytes; for "link" it lies beside the link, and its mode
        // is the one that must be kept.
        const QString written = before == u"link" ? real : path;
        if (before != u"none") {
            QFile old(written);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Longer than the new bytes, so writing over the file without shortening it would
            // leave a tail and fail the comparison below.
            old.write("old bytes, rather more of them than the new ones");
            old.close();
            // Sets the mode exactly, whereas the mode asked for when a file is created is cut down
            // by the umask.
            QCOMPARE(::chmod(QFile::encodeName(written).constData(), mode_t(mode)), 0);
        }
        if (before == u"link")
            QVERIFY(QFile::link(u"elsewhere.json"_s, path));

        const QByteArray bytes("{\"new\":true}");
        const auto result = AtomicWrite::write(path, bytes);
        // The message may be evaluated even when the check holds, so error() is asked for only on
        // a failed result.
        QVERIFY2(result, result ? "" : qPrintable(result.error()));

        QCOMPARE(bytesOf(path), bytes);
        QStringList expected{u"state.json"_s};
        if (before == u"link") {
            QVERIFY(QFileInfo(path).isSymLink());
            expected << u"elsewhere.json"_s;
            // "elsewhere.json" comes before "state.json" in the sorted list from namesIn().
            expected.sort();
        }
        QCOMPARE(namesIn(dir.path()), expected);
        if (before == u"none") {
            // The umask can only be read by setting it, so it is set to 0 and put back at once.
            // With a mask of 022 a new file gets 0666 & ~022, which is 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(modeOf(path), mode_t(0666 & ~mask));
        } else {
            QCOMPARE(modeOf(written), mode_t(mode));
        }
    }

    // A chain of links is followed to its end, which gets the bytes; every link stays a
    // link pointing where it did, relative links read from their own folders.
    void writeFollowsAChainOfLinks_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("absolute links to a file") << false << true;
        QTest::newRow("relative links to a file") << true << true;
        QTest::newRow("links to a file not made yet") << true << false;
    }
    void writeFollowsAChainOfLinks()
    {
        QFETCH(bool, relative);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(u"data"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"outside"_s));
        const QString path = dir.filePath(u"data/settings.json"_s);
        const QString middle = dir.filePath(u"outside/middle.json"_s);
        const QString real = dir.filePath(u"outside/real.json"_s);
        if (targetExists) {
            QFile old(real);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        }
        // The chain is data/settings.json to outside/middle.json to outside/real.json. In relative
        // form the first link has to climb out of data, while the second names its neighbour in
        // outside.
        QVERIFY(QFile::link(relative ? u"real.json"_s : real, middle));
        QVERIFY(QFile::link(relative ? u"../outside/middle.json"_s : middle, path));
        // Asked before the write, so in the last row it has to name a file that does not exist
        // yet.
        QCOMPARE(AtomicWrite::finalTarget(path), real);

        const QByteArray bytes("{\"through\":\"links\"}");
        const auto result = AtomicWrite::write(path, bytes);
        QVERIFY2(result, result ? "" : qPrintable(result.error()));
        QCOMPARE(bytesOf(real), bytes);
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo(middle).isSymLink());
        // symLinkTarget() gives an absolute path, so one comparison serves relative and absolute
        // links.
        QCOMPARE(QFile::symLinkTarget(middle), real);
        // Both folders are listed, as a temporary could be left beside the links or beside the
        // real file.
        QCOMPARE(namesIn(dir.filePath(u"outside"_s)), (QStringList{u"middle.json"_s, u"real.json"_s}));
        QCOMPARE(namesIn(dir.filePath(u"data"_s)), QStringList{u"settings.json"_s});
        if (targetExists)
            QCOMPARE(modeOf(real), mode_t(0640));
    }

    // Each link is followed as the system follows it: a "..", after a link to a folder,
    // leads out of the folder the link leads to, and a relative link in a linked folder
    // is read from the folder it really is in. Nothing is made beside the links.
    //   root/data/lnk -> ../elsewhere/sub
    //   root/elsewhere/sub/inner.json -> ../real.json
    void writeFollowsLinksAsTheSystemDoes_data()
    {
        QTest::addColumn<QString>("link");    // settings.json's link; empty: none
        QTest::addColumn<QString>("written"); // the path written, in root
        QTest::addColumn<QString>("real");    // the file that gets the bytes, in root
        // data/lnk leads to elsewhere/sub, so the ".." after it is elsewhere. Shortening the path
        // as text would give data/my-settings.json instead.
        QTest::newRow("a link through .. of a linked folder")
            << u"lnk/../my-settings.json"_s << u"data/settings.json"_s << u"elsewhere/my-settings.json"_s;
        // Two links in a row: inner.json's "../real.json" is read from elsewhere/sub, which gives
        // elsewhere/real.json and not data/real.json.
        QTest::newRow("a relative link in a linked folder")
            << u"lnk/inner.json"_s << u"data/settings.json"_s << u"elsewhere/real.json"_s;
        // No settings.json is made here; the path handed to write() itself goes through the linked
        // folder.
        QTest::newRow("a path through .. of a linked folder")
            << QString() << u"data/lnk/../direct.json"_s << u"elsewhere/direct.json"_s;
        QTest::newRow("an absolute link through ..")
            << u"@/data/lnk/../abs.json"_s << u"data/settings.json"_s << u"elsewhere/abs.json"_s;
    }
    void writeFollowsLinksAsTheSystemDoes()
    {
        QFETCH(QString, link);
        QFETCH(QString, written);
        QFETCH(QString, real);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        QVERIFY(root.mkpath(u"data"_s));
        QVERIFY(root.mkpath(u"elsewhere/sub"_s));
        QVERIFY(QFile::link(u"../elsewhere/sub"_s, root.filePath(u"data/lnk"_s)));
        QVERIFY(QFile::link(u"../real.json"_s, root.filePath(u"elsewhere/sub/inner.json"_s)));
        if (!link.isEmpty()) {
            // The temporary folder's path is known only now, so the row holds "@" in its place.
            link.replace(u"@"_s, dir.path());
            // symlink() stores the text exactly as given, with its "..", and that text is what the
            // row tests.
            QCOMPARE(::symlink(QFile::encodeName(link).constData(),
                               QFile::encodeName(root.filePath(u"data/settings.json"_s)).constData()),
                     0);
        }
        const QString path = root.filePath(written);
        // Compared as text, so the answer must have no link and no ".." left in it.
        QCOMPARE(AtomicWrite::finalTarget(path), root.filePath(real));

        const QByteArray bytes("{\"where\":\"the system says\"}");
        const auto result = AtomicWrite::write(path, bytes);
        QVERIFY2(result, result ? "" : qPrintable(result.error()));
        QCOMPARE(bytesOf(root.filePath(real)), bytes);
        // Opening the written path lets the system follow the links, which confirms that it ends
        // at the same file.
        QCOMPARE(bytesOf(path), bytes);
        // A ".." resolved as text would put the file in data, where it would be one name too many.
        const QStringList data = link.isEmpty() ? QStringList{u"lnk"_s} : QStringList{u"lnk"_s, u"settings.json"_s};
        QCOMPARE(namesIn(root.filePath(u"data"_s)), data);
        if (!link.isEmpty())
            QVERIFY(QFileInfo(root.filePath(u"data/settings.json"_s)).isSymLink());
        QCOMPARE(namesIn(root.filePath(u"elsewhere/sub"_s)), QStringList{u"inner.json"_s});
        // Each of the four real names sorts before "sub", so this order fits every row.
        QCOMPARE(namesIn(root.filePath(u"elsewhere"_s)), (QStringList{QFileInfo(real).fileName(), u"sub"_s}));
    }

    // Reading takes a plain file only, through its links, and never waits on anything
    // else under the name: a pipe nobody writes to is refused at once and said as a pipe.
    void readTakesOnlyAPlainFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("code"); // 0: read
        QTest::addColumn<QString>("text");
        QTest::newRow("a file") << u"file"_s << 0 << QString();
        QTest::newRow("an empty file") << u"empty"_s << 0 << QString();
        QTest::newRow("a file larger than one piece") << u"large"_s << 0 << QString();
        QTest::newRow("a link to a file") << u"link to file"_s << 0 << QString();
        // Pipes, devices and sockets share EINVAL, so the text is what tells them apart. The
        // folder, the missing file and the loop carry the system's own code and message.
        QTest::newRow("a pipe") << u"pipe"_s << EINVAL << u"Is a pipe, not a file"_s;
        QTest::newRow("a link to a pipe") << u"link to pipe"_s << EINVAL << u"Is a pipe, not a file"_s;
        QTest::newRow("a link to a device") << u"link to device"_s << EINVAL << u"Is a device, not a file"_s;
        QTest::newRow("a socket") << u"socket"_s << EINVAL << u"Is a socket, not a file"_s;
        QTest::newRow("a folder") << u"folder"_s << EISDIR << QString::fromLocal8Bit(std::strerror(EISDIR));
        QTest::newRow("nothing") << u"nothing"_s << ENOENT << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("a loop of links") << u"loop"_s << ELOOP << QString::fromLocal8Bit(std::strerror(ELOOP));
    }
    void readTakesOnlyAPlainFile()
    {
        QFETCH(QString, what);
        QFETCH(int, code);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"state.json"_s);
        const QString pipe = dir.filePath(u"pipe"_s);
        QByteArray bytes("{\"read\":true}");
        if (what == u"empty")
            bytes.clear();
        // This is 204817 bytes. The number is odd, so whatever even size the pieces have, the last
        // one is only partly filled.
        if (what == u"large")
            bytes = QByteArray(200 * 1024 + 17, 'x');
        if (what == u"file" || what == u"empty" || what == u"large")
            makeFile(path, bytes);
        if (what == u"link to file") {
            makeFile(dir.filePath(u"real.json"_s), bytes);
            QVERIFY(QFile::link(u"real.json"_s, path));
        }
        // Matches "pipe" and "link to pipe". The first makes the pipe at the path being read, the
        // second beside it for the link to lead to.
        if (what.endsWith(u"pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(what == u"pipe" ? path : pipe).constData(), 0600), 0);
        if (what == u"link to pipe")
            QVERIFY(QFile::link(u"pipe"_s, path));
        if (what == u"link to device")
            QVERIFY(QFile::link(u"/dev/null"_s, path));
        if (what == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(u"state.json"_s));
        int socket = -1;
        // Captures by reference because the socket is opened only further down; in the other rows
        // it stays -1 and there is nothing to close.
        const auto closeSocket = qScopeGuard([&socket] {
            if (socket >= 0)
                ::close(socket);
        });
        if (what == u"socket") {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            // sun_path is a short fixed array, 108 bytes on Linux, so a long temporary path has to
            // fail here before the copy. Being strictly smaller leaves room for the closing zero,
            // which address {} has already put there.
            QVERIFY(name.size() < qsizetype(sizeof address.sun_path));
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            // Binding is what creates the socket's name in the folder.
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        }
        if (what == u"loop") {
            QVERIFY(QFile::link(u"other.json"_s, path));
            QVERIFY(QFile::link(u"state.json"_s, dir.filePath(u"other.json"_s)));
        }

        // The read runs aside so a read that waits fails here instead of holding the test;
        // a writer opened on the pipe then lets it go.
        auto reading = std::async(std::launch::async, [path] { return AtomicWrite::read(path); });
        // A future from std::async waits for its thread when it is destroyed, so a read stuck on
        // the pipe would hang the test even after the check below has failed. This guard is
        // declared after the future and so runs before it is destroyed. After get() the future is
        // no longer valid and the guard does nothing.
        const auto release = qScopeGuard([&] {
            if (reading.valid() && reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                // With O_NONBLOCK the open fails at once if nobody is reading, so the guard cannot
                // get stuck itself. Opening the write end and closing it again gives a waiting
                // reader its end of file.
                const int writer = ::open(QFile::encodeName(what == u"pipe" ? path : pipe).constData(),
                                          O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        });
        QVERIFY2(reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the read waited");
        const auto result = reading.get();
        if (code == 0) {
            QVERIFY2(result, result ? "" : qPrintable(result.error()));
            // An empty file has to give a result that holds no bytes, not an error.
            QCOMPARE(*result, bytes);
        } else {
            QVERIFY(!result);
            QCOMPARE(result.error().code, code);
            QCOMPARE(result.error().text, text);
        }
        // Whatever was there stays as it was.
        if (what.endsWith(u"pipe")) {
            // stat() follows the link, so both pipe rows look at the pipe itself.
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
    }

    // Adding to the end of a file takes a plain file only, made when missing, and never
    // waits: a pipe, read or not, is refused at once and said as a pipe.
    void appendTakesOnlyAPlainFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("code"); // 0: added to
        QTest::newRow("a file") << u"file"_s << 0;
        QTest::newRow("no file yet") << u"nothing"_s << 0;
        QTest::newRow("a link to a file") << u"link to file"_s << 0;
        // Without a reader, a non-blocking open for writing fails with ENXIO. The caller must
        // still get EINVAL, the same as for the other things that are not files.
        QTest::newRow("a link to a pipe nobody reads") << u"pipe"_s << EINVAL;
        // With a reader the same open succeeds, so a failing open cannot be what gives the pipe
        // away.
        QTest::newRow("a link to a pipe being read") << u"pipe being read"_s << EINVAL;
        QTest::newRow("a link to a device") << u"device"_s << EINVAL;
    }
    void appendTakesOnlyAPlainFile()
    {
        QFETCH(QString, what);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"journal"_s);
        const QString real = dir.filePath(u"real"_s);
        const QString pipe = dir.filePath(u"pipe"_s);
        // Stays empty for "no file yet", so the file should end as "two\n" there and as
        // "one\ntwo\n" in the other rows that succeed.
        QByteArray before;
        if (what == u"file" || what == u"link to file") {
            before = "one\n";
            makeFile(what == u"file" ? path : real, before);
        }
        if (what == u"link to file")
            QVERIFY(QFile::link(real, path));
        int reader = -1;
        if (what.startsWith(u"pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, path));
            // O_NONBLOCK lets the read end open without a writer; a plain open would wait here.
            if (what == u"pipe being read")
                QVERIFY((reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        }
        // Captures the descriptor by value, so it has to come after the open above.
        const auto closeReader = qScopeGuard([reader] {
            if (reader >= 0)
                ::close(reader);
        });
        if (what == u"device")
            QVERIFY(QFile::link(u"/dev/null"_s, path));

        const auto opened = AtomicWrite::openToAppend(path);
        if (code != 0) {
            QVERIFY(!opened);
            QCOMPARE(opened.error().code, code);
            // The part of the text shared by the pipe and the device rows.
            QVERIFY2(opened.error().text.endsWith(u", not a file"), qPrintable(opened.error()));
            return;
        }
        QVERIFY2(opened, opened ? "" : qPrintable(opened.error()));
        // The descriptor belongs to the caller, who writes to it directly and has to close it.
        QCOMPARE(::write(*opened, "two\n", 4), ssize_t(4));
        QCOMPARE(::close(*opened), 0);
        QCOMPARE(bytesOf(path), before + "two\n");
    }

    // Links that go round in a circle are refused, and nothing is written.
    void aLoopOfLinksIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::link(u"b.json"_s, dir.filePath(u"a.json"_s)));
        QVERIFY(QFile::link(u"a.json"_s, dir.filePath(u"b.json"_s)));
        // An empty string means that the links have no end; write() reports the same case as
        // ELOOP.
        QCOMPARE(AtomicWrite::finalTarget(dir.filePath(u"a.json"_s)), QString());
        const auto result = AtomicWrite::write(dir.filePath(u"a.json"_s), "{}");
        QVERIFY(!result);
        QCOMPARE(result.error().code, ELOOP);
        QCOMPARE(namesIn(dir.path()), (QStringList{u"a.json"_s, u"b.json"_s}));
    }

    // Only a file is ever replaced: a link to a pipe or a device leaves it where it is.
    void onlyAFileIsReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pipe = dir.filePath(u"pipe"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, dir.filePath(u"state.json"_s)));
        QVERIFY(QFile::link(u"/dev/null"_s, dir.filePath(u"device.json"_s)));
        QVERIFY(!AtomicWrite::write(dir.filePath(u"state.json"_s), "{}"));
        QVERIFY(!AtomicWrite::write(dir.filePath(u"device.json"_s), "{}"));
        struct stat info {};
        // Checks the pipe and not just the link: replacing it by a rename would leave a plain file
        // under its name.
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(::stat("/dev/null", &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
        QCOMPARE(namesIn(dir.path()), (QStringList{u"device.json"_s, u"pipe"_s, u"state.json"_s}));
    }

    // A write that fails part-way (here made to fail as a full disk does) says why with the
    // system's error number, keeps the old file and leaves no temporary behind.
    void aFailedWriteSaysWhyAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"state.json"_s);
        // Made before the hook is set, so there is an old file to keep.
        QVERIFY(AtomicWrite::write(path, "old"));
        // The hook gets the final path and returns the error number to fail with, or 0 to let the
        // write go on. Here state.json fails with ENOSPC, while other.json, written with the hook
        // still set, goes through.
        AtomicWrite::setFailureForTests([](const QString &finalPath) {
            return finalPath.endsWith(u"/state.json") ? ENOSPC : 0;
        });
        const auto failed = AtomicWrite::write(path, "new");
        const auto other = AtomicWrite::write(dir.filePath(u"other.json"_s), "other");
        // Taken out before the first check, because a failed QVERIFY returns at once and would
        // leave the hook set for later tests.
        AtomicWrite::setFailureForTests({});
        QVERIFY(!failed);
        QCOMPARE(failed.error().code, ENOSPC);
        QCOMPARE(failed.error().text, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QVERIFY(other);
        QCOMPARE(bytesOf(path), QByteArray("old"));
        QCOMPARE(namesIn(dir.path()), (QStringList{u"other.json"_s, u"state.json"_s}));
        // The earlier failure must not get in the way of a new write to the same path.
        QVERIFY(AtomicWrite::write(path, "new"));
        QCOMPARE(bytesOf(path), QByteArray("new"));
    }

    // A write that cannot replace its target leaves the target and no temporary behind.
    void failedWriteLeavesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"state.json"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"state.json"_s)); // a folder under the name
        // Shows at the end that the folder's contents were left alone.
        QFile inside(dir.filePath(u"state.json/inside"_s));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        const auto result = AtomicWrite::write(path, "{}");
        QVERIFY(!result);
        QVERIFY(!result.error().text.isEmpty());
        // The text is for people to read and must not hold the folder's path.
        QVERIFY2(!result.error().text.contains(dir.path()), qPrintable(result.error()));
        QCOMPARE(namesIn(dir.path()), QStringList{u"state.json"_s});
        QCOMPARE(namesIn(path), QStringList{u"inside"_s});

        // write() does not make a missing parent folder, so "missing" must not turn up in the
        // list.
        const auto noFolder = AtomicWrite::write(dir.filePath(u"missing/state.json"_s), "{}");
        QVERIFY(!noFolder);
        QCOMPARE(namesIn(dir.path()), QStringList{u"state.json"_s});
    }

    // Only the temporaries of the targets asked for go, known by the name a write gives
    // them; files of the same name otherwise, other targets' and folders stay.
    void temporariesAreRemovedAndNothingElse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // The form that is recognised: a dot, the target's name, ".tavorin-save-" and exactly six
        // letters or digits.
        QTest::newRow("a write's temporary") << u".state.json.tavorin-save-aB3dE9"_s << true;
        QTest::newRow("another of the same file") << u".state.json.tavorin-save-ZZZZZZ"_s << true;
        QTest::newRow("the user's backup copy") << u"state.json.backup"_s << false;
        // A looser pattern, the name followed by a dot and six letters, would delete this file.
        QTest::newRow("the user's copy with six letters") << u"state.json.Backup"_s << false;
        QTest::newRow("the file itself") << u"state.json"_s << false;
        // The form is right, but the target in it is other.json, which the test's function turns
        // down.
        QTest::newRow("another file's temporary") << u".other.json.tavorin-save-aB3dE9"_s << false;
        QTest::newRow("five letters") << u".state.json.tavorin-save-aB3dE"_s << false;
        QTest::newRow("seven letters") << u".state.json.tavorin-save-aB3dE9x"_s << false;
        QTest::newRow("not a letter") << u".state.json.tavorin-save-aB3-E9"_s << false;
        QTest::newRow("not hidden") << u"state.json.tavorin-save-aB3dE9"_s << false;
        QTest::newRow("more after it") << u".state.json.tavorin-save-aB3dE9.bak"_s << false;
    }
    void temporariesAreRemovedAndNothingElse()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"half\":");
        file.close();
        // The function is given the target's name as taken from the temporary's name:
        // ".state.json.tavorin-save-aB3dE9" is asked about as "state.json". The names removed come
        // back without their folder.
        const QStringList gone =
            AtomicWrite::removeTemporaries(dir.path(), [](const QString &target) { return target == u"state.json"; });
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(dir.filePath(name)), !removed);
    }

    // Both names have the right form and a target that isOwn accepts, so only the kind of entry
    // can keep them from being removed.
    void foldersAndLinksAreNeverRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = u".state.json.tavorin-save-QQQQQQ"_s;
        const QString link = u".state.json.tavorin-save-LLLLLL"_s;
        QVERIFY(QDir(dir.path()).mkdir(folder));
        // The link leads nowhere, so QFileInfo::exists() would call it missing even while it is
        // there; isSymLink() below looks at the link itself.
        QVERIFY(QFile::link(u"elsewhere"_s, dir.filePath(link)));
        const auto isOwn = [](const QString &target) { return target == u"state.json"; };
        QCOMPARE(AtomicWrite::removeTemporaries(dir.path(), isOwn), QStringList());
        QVERIFY(QFileInfo(dir.filePath(folder)).isDir());
        QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
    }
};

// Builds a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "tst_atomicwrite.moc"
