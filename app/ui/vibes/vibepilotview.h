#pragma once

#include "appmodelview.h"
#include "keyedlistmodel.h"
#include "vibelookupsettings.h"
#include "vibepilot.h"
#include "vibepilotrunner.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The Test Vibe Lookup window: the test songs (the user's tagged songs and a few recent
// releases), the options with the estimate, the results table per model, the per-vibe
// breakdown and each song's answers. It owns the window's pilot runner; nothing is
// written to the library.
class VibePilotView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VibePilotRunner *runner READ runner CONSTANT)
    Q_PROPERTY(bool useHaiku READ useHaiku WRITE setUseHaiku NOTIFY optionsChanged)
    Q_PROPERTY(bool useSonnet READ useSonnet WRITE setUseSonnet NOTIFY optionsChanged)
    Q_PROPERTY(QString effort READ effort WRITE setEffort NOTIFY optionsChanged)
    Q_PROPERTY(bool search READ search WRITE setSearch NOTIFY optionsChanged)
    Q_PROPERTY(QString detailModel READ detailModel WRITE setDetailModel NOTIFY optionsChanged)
    Q_PROPERTY(QString taggedLine READ taggedLine NOTIFY changed)
    Q_PROPERTY(QString recentLine READ recentLine NOTIFY changed)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY changed)
    Q_PROPERTY(bool noKey READ noKey NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
    // Each {cells: [8 texts]}; empty while there are no results.
    Q_PROPERTY(QVariantList tableRows READ tableRows NOTIFY changed)
    Q_PROPERTY(bool showsBreakdown READ showsBreakdown NOTIFY changed)
    // Each {name, counts}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // Each {key (the song's ID), title, artist, vibes, vibesTone, cells: [{text, tone, help}]
    // per model}, keyed by song, so an answer changes its row in place and the list keeps
    // the place it was scrolled to.
    Q_PROPERTY(KeyedListModel *songRows READ songRows CONSTANT)
    // {kind ("idle", "running", "done", "stopped"), text}.
    Q_PROPERTY(QVariantMap status READ status NOTIFY changed)

public:
    // The estimate of a run, in dollars.
    [[nodiscard]] static double estimate(const QList<VibeModel> &models, VibeLookupSettings::Effort effort, bool search,
                                         qint64 maxSearches, qsizetype songs);
    // A ratio as a whole percentage, halves away from zero; "–" for none.
    [[nodiscard]] static QString percent(std::optional<double> ratio);
    // The eight cells of one model's row in the results table.
    [[nodiscard]] static QStringList tableCells(VibeModel model, const VibePilot::Report &report);

    explicit VibePilotView(QObject *parent = nullptr);

    [[nodiscard]] VibePilotRunner *runner() const { return m_runner; }
    [[nodiscard]] bool useHaiku() const { return m_useHaiku; }
    void setUseHaiku(bool on);
    [[nodiscard]] bool useSonnet() const { return m_useSonnet; }
    void setUseSonnet(bool on);
    [[nodiscard]] QString effort() const { return toRaw(m_effort); }
    void setEffort(const QString &raw);
    [[nodiscard]] bool search() const { return m_search; }
    void setSearch(bool on);
    [[nodiscard]] QString detailModel() const;
    void setDetailModel(const QString &raw);
    [[nodiscard]] QList<VibeModel> models() const;
    [[nodiscard]] qsizetype taggedCount() const;
    [[nodiscard]] QString taggedLine() const;
    [[nodiscard]] QString recentLine() const;
    [[nodiscard]] double estimate() const;
    [[nodiscard]] QString estimateText() const;
    [[nodiscard]] bool noKey() const { return !m_hasKey; }
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool canRun() const;
    [[nodiscard]] bool confirming() const { return m_confirming; }
    void setConfirming(bool on);
    [[nodiscard]] QString confirmMessage() const;
    [[nodiscard]] std::optional<VibePilot::Report> report(VibeModel model) const;
    [[nodiscard]] QVariantList tableRows() const;
    [[nodiscard]] bool showsBreakdown() const { return !m_runner->results().isEmpty(); }
    [[nodiscard]] QVariantList chips() const;
    [[nodiscard]] KeyedListModel *songRows() const { return m_songRows; }
    [[nodiscard]] QVariantMap status() const;

    // The window's content came on screen: a new pick of songs (ignored while a run goes on).
    Q_INVOKABLE void appeared();
    // The confirmation's Run Test.
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();

signals:
    void optionsChanged();
    void changed();
    void confirmingChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void readKey();
    void option();
    [[nodiscard]] QList<QVariantMap> songRowList() const;

    VibePilotRunner *m_runner;
    KeyedListModel *m_songRows;
    bool m_newPick = false; // the songs were picked anew since the last rebuild
    bool m_useHaiku = true;
    bool m_useSonnet = true;
    VibeLookupSettings::Effort m_effort;
    bool m_search = true;
    VibeModel m_detailModel = VibeModel::haiku;
    bool m_hasKey = true;
    bool m_confirming = false;
};
