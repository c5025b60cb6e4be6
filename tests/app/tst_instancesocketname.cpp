// The name of the socket a running app listens on for later starts on its data folder: every
// path that leads to the folder (a link, a link in the path above it, a bind mount, a
// relative path) gives the same name, as they share the folder's lock; another folder, also
// one made where the first was, gives another, whatever its path.
#include "instanceguard.h"
#include "bindmount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The name a process sees for `target`/Tavorin with `source` bound over `target`: the mount
// is made in a child of its own, which says the name (or what failed) on a pipe and ends.
struct SeenThroughMount
{
    QString name;
    QByteArray failure;
    bool forbidden = false;
};

SeenThroughMount nameThroughBindMount(const QString &source, const QString &target)
{
    const BindMount::Plan plan = BindMount::plan(source, target);
    const QByteArray targetPath = QFile::encodeName(target + u"/Tavorin"_s);
    int ends[2];
    if (::pipe(ends) != 0)
        return {{}, "no pipe", false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const BindMount::Failure failure = BindMount::enter(plan);
        if (failure.step) {
            BindMount::tell(ends[1], failure);
            ::_exit(failure.forbidden() ? 3 : 2);
        }
        const QByteArray name = InstanceGuard::socketNameFor(QFile::decodeName(targetPath)).toUtf8();
        (void)!::write(ends[1], name.constData(), size_t(name.size()));
        ::_exit(0);
    }
    ::close(ends[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {QString::fromUtf8(said), {}, false};
    return {{}, said.trimmed(), WIFEXITED(status) && WEXITSTATUS(status) == 3};
}

} // namespace

class TestInstanceSocketName : public QObject
{
    Q_OBJECT

private slots:
    void samePlaceSameNameOtherFolderOtherName_data()
    {
        QTest::addColumn<QString>("way"); // how the second path reaches a folder
        QTest::addColumn<bool>("same");   // whether it is the first folder
        QTest::newRow("the same path") << u"same path"_s << true;
        QTest::newRow("a link to the folder") << u"link"_s << true;
        QTest::newRow("a link to the folder above it") << u"link above"_s << true;
        QTest::newRow("a relative path") << u"relative"_s << true;
        QTest::newRow("a path with . and ..") << u"dots"_s << true;
        QTest::newRow("a bind mount of the folder above it") << u"bind mount"_s << true;
        QTest::newRow("another folder beside it") << u"other"_s << false;
        QTest::newRow("a new folder where the first was") << u"replaced"_s << false;
        QTest::newRow("a bind mount of another folder") << u"bind other"_s << false;
    }
    void samePlaceSameNameOtherFolderOtherName()
    {
        QFETCH(QString, way);
        QFETCH(bool, same);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString data = top.filePath(u"data"_s);
        const QString folder = data + u"/Tavorin"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString first = InstanceGuard::socketNameFor(folder);
        QVERIFY(!first.isEmpty());

        QString second;
        if (way == u"same path") {
            second = InstanceGuard::socketNameFor(folder);
        } else if (way == u"link") {
            QVERIFY(QFile::link(folder, top.filePath(u"link"_s)));
            second = InstanceGuard::socketNameFor(top.filePath(u"link"_s));
        } else if (way == u"link above") {
            QVERIFY(QFile::link(data, top.filePath(u"link"_s)));
            second = InstanceGuard::socketNameFor(top.filePath(u"link/Tavorin"_s));
        } else if (way == u"relative" || way == u"dots") {
            const QString before = QDir::currentPath();
            QVERIFY(QDir::setCurrent(data));
            second = InstanceGuard::socketNameFor(way == u"relative" ? u"Tavorin"_s : u"./Tavorin/../Tavorin/."_s);
            QVERIFY(QDir::setCurrent(before));
        } else if (way == u"other") {
            QVERIFY(QDir().mkpath(data + u"/Other"_s));
            second = InstanceGuard::socketNameFor(data + u"/Other"_s);
        } else if (way == u"replaced") {
            QVERIFY(QDir().rename(folder, data + u"/Moved"_s));
            QVERIFY(QDir().mkpath(folder));
            second = InstanceGuard::socketNameFor(folder);
        } else {
            const QString mountPoint = top.filePath(u"mount"_s);
            QVERIFY(QDir().mkpath(mountPoint));
            QString source = data;
            if (way == u"bind other") {
                source = top.filePath(u"other"_s);
                QVERIFY(QDir().mkpath(source + u"/Tavorin"_s));
            }
            const SeenThroughMount seen = nameThroughBindMount(source, mountPoint);
            if (seen.forbidden)
                QSKIP(qPrintable(u"this machine lets no bind mount be made here: "_s + QString::fromUtf8(seen.failure)));
            QVERIFY2(seen.failure.isEmpty(), seen.failure.constData());
            second = seen.name;
            QVERIFY(!second.isEmpty());
            // The mount went with the child.
            QVERIFY(QDir(mountPoint).isEmpty());
        }
        QVERIFY(!second.isEmpty());
        if (same)
            QCOMPARE(second, first);
        else
            QVERIFY2(second != first, qPrintable(second));
    }

    // The name says nothing of the folder's path, so no path can be chosen to reach another
    // folder's; it is a name in the abstract namespace used as it is (it starts with a
    // slash, so the temporary folder of the start is not put before it), and a short one.
    void theNameHoldsNoPathAndIsShort()
    {
        QTemporaryDir top;
        const QString folder = top.filePath(u"a folder named /tavorin/user-0/folder-1-2"_s.replace(u'/', u'_'));
        QVERIFY(QDir().mkpath(folder));
        const QString name = InstanceGuard::socketNameFor(folder);
        QVERIFY(name.startsWith(u"/tavorin/user-%1/folder-"_s.arg(::getuid())));
        QVERIFY2(!name.contains(u"named"_s), qPrintable(name));
        QVERIFY(name.size() < 100);
    }

    // No folder there (it could not be made): no name, so no start listens or asks on one.
    void noFolderNoName()
    {
        QTemporaryDir top;
        QCOMPARE(InstanceGuard::socketNameFor(top.filePath(u"missing"_s)), QString());
        QFile file(top.filePath(u"a file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(InstanceGuard::socketNameFor(file.fileName()), QString());
    }
};

QTEST_GUILESS_MAIN(TestInstanceSocketName)
#include "tst_instancesocketname.moc"
