#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One running app per data folder: two would write the same state files over each other.
// The first start holds a lock file in the folder and listens for later starts; a later
// start on the same folder asks it to bring its window forward and ends, or, when the
// running one does not answer, is told why it cannot start.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        first,          // no other app runs on the folder: this one goes on
        broughtForward, // the running app brought its window forward
        refused,        // another app holds the folder and did not answer, or something that is
                        // not a lock file is where the lock goes; see heading() and message()
    };

    explicit InstanceGuard(QString dataFolder, QObject *parent = nullptr);
    ~InstanceGuard() override;

    // Claims the folder, or asks the app that holds it to bring its window forward. A
    // folder where no lock can be made (read-only, say) is not guarded: the start goes on.
    Outcome claim();
    // Why this start cannot go on (after Outcome::refused), as the user reads it: a heading
    // and the message under it.
    [[nodiscard]] QString heading() const { return m_heading; }
    [[nodiscard]] QString message() const { return m_message; }
    // Gives the folder up before the process ends without its destructors: no later start
    // is answered, and the lock is gone.
    void release();
    // What the first app does when a later start asks it to come forward.
    void setBringForward(std::function<void()> bringForward) { m_bringForward = std::move(bringForward); }

    // The answer a later start waits for at most.
    static constexpr int answerTimeoutMs = 5000;

    // The name of the socket the app that holds the folder listens on for later starts: the
    // same for every path that leads to the folder; empty when there is no such folder.
    [[nodiscard]] static QString socketNameFor(const QString &folder);

private:
    bool askToComeForward();
    void listen();

    QString m_folder;
    QLockFile m_lock;
    QString m_socketName;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_bringForward;
    QString m_heading;
    QString m_message;
};
