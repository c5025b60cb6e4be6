#pragma once

// For a test of a reader that must never wait on a pipe: while the work it watches runs, a
// writer is opened on the pipe once the work has taken far too long, which lets a read
// that waits on the pipe go on, so the test fails instead of hanging. Says whether it had
// to.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class PipeWatch
{
public:
    explicit PipeWatch(const QString &pipe, std::chrono::seconds patience = std::chrono::seconds(20))
        : m_pipe(QFile::encodeName(pipe))
        , m_thread([this, patience] {
            std::unique_lock lock(m_mutex);
            if (m_ended.wait_for(lock, patience, [this] { return m_done; }))
                return;
            m_waited = true;
            while (!m_done) {
                const int writer = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                m_ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
            }
        })
    {
    }
    ~PipeWatch() { (void)end(); }
    PipeWatch(const PipeWatch &) = delete;
    PipeWatch &operator=(const PipeWatch &) = delete;

    // Stops watching; true when something waited on the pipe.
    bool end()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_waited;
    }

private:
    QByteArray m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_waited = false;
    std::thread m_thread;
};
