#pragma once

#include "appmodelview.h"
#include "lookupconfirmsheet.h"
#include "lookupvibesrunner.h"
#include "spacedrefresh.h"
#include "vibeselection.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

// The upper half of the Look Up Vibes window: the key gate, the song choice, the batch,
// the model and web search, the estimate and the summary line, the Look Up and Stop
// buttons and the run confirmation. It owns the window's runner. Everything lives as
// long as the window's view; nothing is stored.
class LookUpVibesControls : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LookUpVibesRunner *runner READ runner CONSTANT)
    Q_PROPERTY(QString newness READ newness WRITE setNewness NOTIFY choiceChanged)
    Q_PROPERTY(QString rating READ rating WRITE setRating NOTIFY choiceChanged)
    Q_PROPERTY(bool withoutVibe READ withoutVibe WRITE setWithoutVibe NOTIFY choiceChanged)
    Q_PROPERTY(bool skipLookedUp READ skipLookedUp WRITE setSkipLookedUp NOTIFY choiceChanged)
    Q_PROPERTY(int batch READ batch WRITE setBatch NOTIFY choiceChanged)
    Q_PROPERTY(QString vibeModel READ vibeModel WRITE setVibeModel NOTIFY choiceChanged)
    Q_PROPERTY(bool search READ search WRITE setSearch NOTIFY choiceChanged)
    Q_PROPERTY(QString newnessTitle READ newnessTitle NOTIFY choiceChanged)
    Q_PROPERTY(QString ratingTitle READ ratingTitle NOTIFY choiceChanged)
    // Each {value, label}.
    Q_PROPERTY(QVariantList newnessItems READ newnessItems CONSTANT)
    Q_PROPERTY(QVariantList ratingItems READ ratingItems CONSTANT)
    Q_PROPERTY(QVariantList batchItems READ batchItems CONSTANT)
    Q_PROPERTY(QVariantList modelItems READ modelItems CONSTANT)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY changed)
    Q_PROPERTY(int thisRun READ thisRun NOTIFY changed)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString searchHelp READ searchHelp NOTIFY changed)
    Q_PROPERTY(QString lookUpTitle READ lookUpTitle NOTIFY changed)
    Q_PROPERTY(QString lookUpHelp READ lookUpHelp NOTIFY changed)
    Q_PROPERTY(bool canLookUp READ canLookUp NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // Stop was pressed: the run ends once the songs being asked have answered.
    Q_PROPERTY(bool stopping READ stopping NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(bool showingKeySheet READ showingKeySheet WRITE setShowingKeySheet NOTIFY showingKeySheetChanged)
    Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY confirmingChanged)
    // {title, subtitle, rows, startTitle}: the confirmation as it stands.
    Q_PROPERTY(QVariantMap confirmSheet READ confirmSheet NOTIFY changed)

public:
    static constexpr int defaultBatch = 50;

    // What the estimate and the sentence are made of.
    struct Estimate
    {
        qint64 count = 0;
        VibeModel model = VibeModel::haiku;
        bool search = true;
        qint64 maxSearches = 1; // the setting
        std::optional<double> balanceLeft;
        [[nodiscard]] qint64 searches() const { return std::max<qint64>(1, maxSearches); }
        [[nodiscard]] double fromMemory() const;
        [[nodiscard]] double withWeb() const;
        // "≈ $0.02 from memory, up to $0.54 if every song needs the web. Balance ≈ $4.38."
        [[nodiscard]] QString text() const;
    };
    [[nodiscard]] static QString label(VibeSelection::Newness newness);
    [[nodiscard]] static QString label(VibeSelection::MinRating rating);
    [[nodiscard]] static QString lookUpTitle(qint64 count);
    [[nodiscard]] static QString searchHelp(qint64 maxSearches);

    explicit LookUpVibesControls(QObject *parent = nullptr);

    [[nodiscard]] LookUpVibesRunner *runner() const { return m_runner; }
    [[nodiscard]] const VibeSelection &selection() const { return m_selection; }
    [[nodiscard]] QString newness() const { return toRaw(m_selection.newness); }
    void setNewness(const QString &raw);
    [[nodiscard]] QString rating() const { return toRaw(m_selection.rating); }
    void setRating(const QString &raw);
    [[nodiscard]] bool withoutVibe() const { return m_selection.withoutVibe; }
    void setWithoutVibe(bool on);
    [[nodiscard]] bool skipLookedUp() const { return m_selection.skipLookedUp; }
    void setSkipLookedUp(bool on);
    [[nodiscard]] int batch() const { return m_batch; }
    void setBatch(int batch);
    // "haiku" or "sonnet".
    [[nodiscard]] QString vibeModel() const;
    void setVibeModel(const QString &raw);
    [[nodiscard]] bool search() const { return m_search; }
    void setSearch(bool on);
    [[nodiscard]] QString newnessTitle() const { return label(m_selection.newness); }
    [[nodiscard]] QString ratingTitle() const { return label(m_selection.rating); }
    [[nodiscard]] static QVariantList newnessItems();
    [[nodiscard]] static QVariantList ratingItems();
    [[nodiscard]] static QVariantList batchItems();
    [[nodiscard]] static QVariantList modelItems();
    [[nodiscard]] int matchCount() const { return int(m_matching.size()); }
    [[nodiscard]] int thisRun() const { return int(std::min<qsizetype>(m_matching.size(), m_batch)); }
    [[nodiscard]] Estimate estimate() const;
    [[nodiscard]] QString estimateText() const { return estimate().text(); }
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString searchHelp() const;
    [[nodiscard]] QString lookUpTitle() const { return lookUpTitle(thisRun()); }
    [[nodiscard]] QString lookUpHelp() const;
    [[nodiscard]] bool canLookUp() const { return thisRun() > 0 && m_hasKey && !running(); }
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool hasKey() const { return m_hasKey; }
    [[nodiscard]] bool stopping() const { return running() && m_runner->cancelled(); }
    [[nodiscard]] bool showingKeySheet() const { return m_showingKeySheet; }
    void setShowingKeySheet(bool on);
    [[nodiscard]] bool confirming() const { return m_confirming; }
    void setConfirming(bool on);
    [[nodiscard]] LookUpConfirmSheet confirmValues() const;
    [[nodiscard]] QVariantMap confirmSheet() const { return confirmValues().toMap(); }

    // The Look Up button: starts at once when web search is off and the estimate is
    // within the confirmation threshold; otherwise asks first.
    Q_INVOKABLE void beginLookUp();
    // The confirmation's start button.
    Q_INVOKABLE void confirmStart();
    Q_INVOKABLE void stop();
    // The window opens again: the choice, the confirmation and the key sheet start from
    // their first values, and a finished run is put away. A run still under way goes on.
    Q_INVOKABLE void startAfresh();
    // The key sheet closed: the app's key answer is looked at again (a run that found no
    // key in the keyring put the gate up on its own).
    Q_INVOKABLE void keySheetClosed();

signals:
    void choiceChanged();
    void changed();
    void showingKeySheetChanged();
    void confirmingChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void startRun(QList<Track> tracks);
    QCoro::Task<> startRunBody(QList<Track> tracks);
    void readKey();
    void setHasKey(bool on);
    void choose();

    LookUpVibesRunner *m_runner;
    VibeSelection m_selection;
    int m_batch = defaultBatch;
    VibeModel m_vibeModel;
    bool m_search = true;
    bool m_hasKey = false;
    bool m_showingKeySheet = false;
    bool m_confirming = false;
    QList<Track> m_matching;
    // The matching songs are worked out over the whole library: while the library or the
    // store changes in a burst (a run, a thousand accepts), at most a few times a second.
    SpacedRefresh m_dataRefresh;
};
