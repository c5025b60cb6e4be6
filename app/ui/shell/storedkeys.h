#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AppModel;
class ClaudeAPI;
class LastFm;

// Whether the Last.fm and Claude keys are stored, answered at once for the views that
// depend on a key (ServiceKeys). The keyring answers only asynchronously, so each answer
// is read once at start and then set by every save or removal the key stores report.
// Installs its checks while it lives.
class StoredKeys : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool lastFMKeyStored READ lastFMKeyStored NOTIFY changed)
    Q_PROPERTY(bool claudeKeyStored READ claudeKeyStored NOTIFY changed)
public:
    explicit StoredKeys(AppModel &model, QObject *parent = nullptr);
    ~StoredKeys() override;

    [[nodiscard]] bool lastFMKeyStored() const { return m_lastFM.stored; }
    [[nodiscard]] bool claudeKeyStored() const { return m_claude.stored; }
    // Whether both reads at start have answered.
    [[nodiscard]] bool isRead() const { return m_lastFM.read && m_claude.read; }

signals:
    // An answer changed (also passed on to ServiceKeys::changes()).
    void changed();

private:
    struct Answer
    {
        bool stored = false;
        bool read = false;
        // Bumped by each save or removal: a read that began before one is out of date.
        int generation = 0;
    };
    template<typename Store>
    QCoro::Task<> readAtStart(QPointer<Store> store, Answer StoredKeys::*answer);
    template<typename Store>
    void follow(Store *store, Answer StoredKeys::*answer);
    void setStored(Answer &answer, bool stored);

    Answer m_lastFM;
    Answer m_claude;
};
