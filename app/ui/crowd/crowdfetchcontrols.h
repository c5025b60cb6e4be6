#pragma once

#include "appmodel.h"
#include "appmodelview.h"
#include "crowdfetcher.h"
#include "crowdfetchresults.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>



// The upper half of the crowd fetch window: which songs to research, how many in one
// batch and whether Apple's genre comes too; the candidates, the estimate and the line
// that describes the batch; the one button the fetcher's state calls for (Fetch, Pause,
// Resume); the key prompt while no Last.fm key is stored. The batch size and the Apple
// setting are user defaults; the rest lives as long as the window's view.
class CrowdFetchControls : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CrowdFetchResults *results READ results WRITE setResults NOTIFY resultsChanged)
    // "unrated", "upNext", "filters" or "library".
    Q_PROPERTY(QString researchScope READ researchScope WRITE setResearchScope NOTIFY researchScopeChanged)
    Q_PROPERTY(QVariantList scopeItems READ scopeItems CONSTANT)
    Q_PROPERTY(int batch READ batch WRITE setBatch NOTIFY batchChanged)
    Q_PROPERTY(QVariantList batchItems READ batchItems CONSTANT)
    Q_PROPERTY(bool includeApple READ includeApple WRITE setIncludeApple NOTIFY includeAppleChanged)
    // "idle", "running", "paused" or "finished".
    Q_PROPERTY(QString fetchState READ fetchState NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int candidateCount READ candidateCount NOTIFY changed)
    Q_PROPERTY(int fetchCount READ fetchCount NOTIFY changed)
    Q_PROPERTY(int calibrationCount READ calibrationCount NOTIFY changed)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // "fetch", "pause" or "resume".
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString fetchTitle READ fetchTitle NOTIFY changed)
    Q_PROPERTY(QString fetchHelp READ fetchHelp NOTIFY changed)
    Q_PROPERTY(bool canFetch READ canFetch NOTIFY changed)
    Q_PROPERTY(bool showsKeyPrompt READ showsKeyPrompt NOTIFY keyChanged)
    Q_PROPERTY(bool showingKey READ showingKey WRITE setShowingKey NOTIFY showingKeyChanged)

public:
    static constexpr int defaultBatch = 10;
    static constexpr std::array<int, 4> batchChoices{10, 100, 1000, 10000};

    // What the description line is made of.
    struct Description
    {
        bool busy = false;
        qsizetype candidates = 0;
        bool includeApple = true;
        qsizetype calibration = 0;
        int batchCalibration = 0;
        int batchSongs = 0;
        bool batchAllUnrated = true; // every song of the running batch is unrated
    };
    [[nodiscard]] static QString describe(const Description &d);
    // "about 45 s", "about 3 min", "about 1.5 h".
    [[nodiscard]] static QString durationText(double seconds);
    [[nodiscard]] static QString toRaw(AppModel::ResearchScope scope);
    [[nodiscard]] static QString label(AppModel::ResearchScope scope);

    explicit CrowdFetchControls(QObject *parent = nullptr);

    [[nodiscard]] CrowdFetchResults *results() const { return m_results; }
    void setResults(CrowdFetchResults *results);
    [[nodiscard]] QString researchScope() const { return toRaw(m_scope); }
    void setResearchScope(const QString &raw);
    [[nodiscard]] static QVariantList scopeItems();
    [[nodiscard]] int batch() const { return m_batch; }
    void setBatch(int batch);
    [[nodiscard]] static QVariantList batchItems();
    [[nodiscard]] bool includeApple() const { return m_includeApple; }
    void setIncludeApple(bool on);
    [[nodiscard]] QString fetchState() const;
    [[nodiscard]] bool busy() const;
    [[nodiscard]] int candidateCount() const { return m_candidates; }
    [[nodiscard]] int fetchCount() const { return m_fetchCount; }
    [[nodiscard]] int calibrationCount() const { return m_calibration; }
    [[nodiscard]] QString estimateText() const { return durationText(m_estimate); }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] QString action() const;
    [[nodiscard]] QString fetchTitle() const;
    [[nodiscard]] QString fetchHelp() const;
    [[nodiscard]] bool canFetch() const { return m_fetchCount > 0; }
    // Only once the keyring has answered that no key is stored.
    [[nodiscard]] bool showsKeyPrompt() const { return m_keyKnown && !m_hasKey; }
    [[nodiscard]] bool showingKey() const { return m_showingKey; }
    void setShowingKey(bool on);

    // The window came on screen: a fresh view state (Unrated, no key sheet, the key read
    // again) with the preferences as last stored.
    Q_INVOKABLE void appeared();
    // The button of the fetcher's state: Fetch, Pause or Resume.
    Q_INVOKABLE void act();
    // Return, the window's default action: Fetch or Resume, never Pause.
    Q_INVOKABLE void defaultAction();
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // The key sheet closed, however: whether a key is stored is read again.
    Q_INVOKABLE void keySheetClosed();

signals:
    void resultsChanged();
    void researchScopeChanged();
    void batchChanged();
    void includeAppleChanged();
    void changed();
    void keyChanged();
    void showingKeyChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void readPreferences();
    QCoro::Task<> readKey();

    QPointer<CrowdFetchResults> m_results;
    AppModel::ResearchScope m_scope = AppModel::ResearchScope::unrated;
    int m_batch = defaultBatch;
    bool m_includeApple = true;
    CrowdFetcher::State m_state = CrowdFetcher::State::idle;
    int m_candidates = 0;
    int m_fetchCount = 0;
    int m_calibration = 0;
    double m_estimate = 0.0;
    QString m_description;
    bool m_hasKey = false;
    bool m_keyKnown = false;
    quint64 m_keyRead = 0; // the latest read; an older answer is dropped
    bool m_showingKey = false;
};
