#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AppModel;
class ClaudeAPI;
class LastFm;
class ServiceKeys;

// Fills the app's one answer to "is the Last.fm / Claude key stored" (ServiceKeys), which
// every key-dependent view follows. The keyring answers only asynchronously, so each
// answer is read once at start and then set by every save or removal the key stores
// report, whichever sheet or pane made it. Both answers go back to "no key" when it ends.
class StoredKeys : public QObject
{
    Q_OBJECT
public:
    explicit StoredKeys(AppModel &model, QObject *parent = nullptr);
    ~StoredKeys() override;

    [[nodiscard]] bool lastFMKeyStored() const;
    [[nodiscard]] bool claudeKeyStored() const;
    // Whether both reads at start have answered.
    [[nodiscard]] bool isRead() const { return m_lastFM.read && m_claude.read; }

signals:
    // Both reads at start have answered.
    void read();

private:
    struct Answer
    {
        void (ServiceKeys::*set)(bool) = nullptr;
        bool read = false;
        // Bumped by each save or removal: a read that began before one is out of date.
        int generation = 0;
    };
    template<typename Store>
    QCoro::Task<> readAtStart(QPointer<Store> store, Answer StoredKeys::*answer);
    template<typename Store>
    void follow(Store *store, Answer StoredKeys::*answer);

    Answer m_lastFM;
    Answer m_claude;
};
