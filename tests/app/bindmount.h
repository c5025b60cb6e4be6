#pragma once

// A folder bound at another place (a bind mount) for one child process and what it starts:
// the child makes a mount namespace of its own (inside a user namespace of its own when it
// is not root, its user ID kept as it is), binds the folder there, and nothing outside it
// sees the mount, which goes with the child. Everything run in the child between fork and
// exec is a plain system call: a multi-threaded parent may have forked it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace BindMount {

// What the child needs, made before the fork.
struct Plan
{
    QByteArray source;
    QByteArray target;
    QByteArray uidMap; // "<uid> <uid> 1": the user is itself inside its own namespace
    QByteArray gidMap;
    bool root = false;
};

inline Plan plan(const QString &source, const QString &target)
{
    Plan made;
    made.source = QFile::encodeName(source);
    made.target = QFile::encodeName(target);
    made.uidMap = QByteArray::number(::getuid()) + ' ' + QByteArray::number(::getuid()) + " 1";
    made.gidMap = QByteArray::number(::getgid()) + ' ' + QByteArray::number(::getgid()) + " 1";
    made.root = ::geteuid() == 0;
    return made;
}

// What went wrong in the child: the step and the system's error number.
struct Failure
{
    const char *step = nullptr;
    int error = 0;
    // Whether the system refused the namespaces or the mount in them as such (a policy of
    // the machine: no user namespaces for this user, no mounts in them), as against a
    // fault of the mount asked for.
    [[nodiscard]] bool forbidden() const
    {
        return step && (error == EPERM || error == EACCES || error == ENOSPC || error == ENOSYS
                        || (error == EINVAL && std::strcmp(step, "make the namespaces") == 0));
    }
};

namespace detail {
inline bool writeTo(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    const int error = errno;
    ::close(fd);
    errno = error;
    return written;
}
} // namespace detail

// In the child: the namespaces made and the folder bound. Failure::step is null when the
// mount is made.
inline Failure enter(const Plan &plan)
{
    // Root makes a mount namespace of its own; a user that is not root (and root where a
    // container keeps it from that) makes a user namespace, where it may mount, with it.
    bool made = plan.root && ::unshare(CLONE_NEWNS) == 0;
    if (!made) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return {"make the namespaces", errno};
        if (!detail::writeTo("/proc/self/setgroups", "deny"))
            return {"deny setgroups", errno};
        if (!detail::writeTo("/proc/self/uid_map", plan.uidMap))
            return {"map the user ID", errno};
        if (!detail::writeTo("/proc/self/gid_map", plan.gidMap))
            return {"map the group ID", errno};
    }
    // Mounts made here are not passed back to the namespace the child came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return {"keep the mounts private", errno};
    if (::mount(plan.source.constData(), plan.target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return {"bind the folder", errno};
    return {};
}

// Says, on the given descriptor, what failed; for the child that ends after it.
inline void tell(int fd, const Failure &failure)
{
    const char *lead = "bind mount: could not ";
    const char *reason = ::strerrordesc_np(failure.error); // no locale, no allocation
    if (!reason)
        reason = "unknown error";
    (void)!::write(fd, lead, std::strlen(lead));
    (void)!::write(fd, failure.step, std::strlen(failure.step));
    (void)!::write(fd, ": ", 2);
    (void)!::write(fd, reason, std::strlen(reason));
    (void)!::write(fd, failure.forbidden() ? " (forbidden here)\n" : "\n", failure.forbidden() ? 18 : 1);
}

} // namespace BindMount
