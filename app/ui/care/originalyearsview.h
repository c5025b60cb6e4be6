#pragma once

#include "appmodel.h"
#include "caresheet.h"
#include "originalyearfetcher.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The Find Original Years window: which songs to look up and how many, the start, pause
// and resume of the model's year fetcher, its progress, every finding of this session
// (newest first) with Save Selected and Play. The look-up is the fetcher's, so closing
// the window stops nothing. Each finding is its own row: a song found in two runs has two
// rows, which are selected apart, and its year is saved (and played) once. A song that
// left the library since its finding cannot be saved: the result line says so.
class OriginalYearsView : public CareSheet
{
    Q_OBJECT
    QML_ELEMENT
    // The scope's label ("Likely remasters", "Up Next", "Filter matches", "Library").
    Q_PROPERTY(QString scope READ scopeText WRITE setScopeText NOTIFY changed)
    Q_PROPERTY(QStringList scopes READ scopes CONSTANT)
    Q_PROPERTY(int batch READ batch WRITE setBatch NOTIFY changed)
    // Each {value, label} for 10, 100 and 1000, the labels in the locale's digits.
    Q_PROPERTY(QVariantList batches READ batches CONSTANT)
    // "idle", "running", "paused" or "finished".
    Q_PROPERTY(QString fetcherState READ fetcherState NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(int candidates READ candidates NOTIFY changed)
    Q_PROPERTY(int batchCount READ batchCount NOTIFY changed)
    Q_PROPERTY(QString estimate READ estimate NOTIFY changed)
    Q_PROPERTY(QString lookUpTitle READ lookUpTitle NOTIFY changed)
    Q_PROPERTY(QString lookUpHelp READ lookUpHelp NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString lookedUpChip READ lookedUpChip NOTIFY changed)
    Q_PROPERTY(QString savedChip READ savedChip NOTIFY changed)
    Q_PROPERTY(QString notSureChip READ notSureChip NOTIFY changed)
    // "" when nothing is selected.
    Q_PROPERTY(QString selectedChip READ selectedChip NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    // The footer capsule {kind, title}, empty while idle; its tooltip.
    Q_PROPERTY(QVariantMap footerStatus READ footerStatus NOTIFY changed)
    Q_PROPERTY(QString footerHelp READ footerHelp NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(bool savingSelected READ savingSelected NOTIFY changed)

public:
    explicit OriginalYearsView(QObject *parent = nullptr);
    ~OriginalYearsView() override;

    // "about 11 s", "about 1 min" …, from the number of songs.
    [[nodiscard]] static QString estimateText(int songs);

    [[nodiscard]] AppModel::YearScope scope() const { return m_scope; }
    void setScope(AppModel::YearScope scope);
    [[nodiscard]] QString scopeText() const;
    void setScopeText(const QString &label);
    [[nodiscard]] QStringList scopes() const;
    [[nodiscard]] int batch() const { return m_batch; }
    void setBatch(int batch);
    [[nodiscard]] QVariantList batches() const;
    [[nodiscard]] QString fetcherState() const;
    [[nodiscard]] bool isBusy() const;
    [[nodiscard]] int candidates() const { return m_candidates; }
    [[nodiscard]] int batchCount() const { return std::min(m_batch, m_candidates); }
    [[nodiscard]] QString estimate() const { return estimateText(batchCount()); }
    [[nodiscard]] QString lookUpTitle() const;
    [[nodiscard]] QString lookUpHelp() const;
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] QString lookedUpChip() const;
    [[nodiscard]] QString savedChip() const;
    [[nodiscard]] QString notSureChip() const;
    [[nodiscard]] QString selectedChip() const;
    // The selected rows without a saved year, in row order.
    [[nodiscard]] QList<OriginalYearFetcher::Item> selectedUnsure() const;
    [[nodiscard]] QString saveTitle() const;
    [[nodiscard]] bool canSave() const;
    // The songs Play hands to the model: the selected rows' songs (else every row's),
    // in row order, each song once.
    [[nodiscard]] QStringList playIDs() const;
    [[nodiscard]] QString playTitle() const;
    [[nodiscard]] bool canPlay() const { return count() > 0; }
    [[nodiscard]] QVariantMap footerStatus() const;
    [[nodiscard]] QString footerHelp() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] bool progressShown() const;
    [[nodiscard]] QString confirmTitle() const;
    [[nodiscard]] bool savingSelected() const { return m_saving; }

    // The window's own choices as at its first opening (scope, batch, no selection, no
    // question open); the fetcher and its findings are left as they are.
    Q_INVOKABLE void startAfresh();
    // Look Up: asks first (the confirmation); the dialog's button starts the run.
    Q_INVOKABLE void lookUp();
    Q_INVOKABLE void confirmLookUp();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void saveSelected();
    // Plays the songs and asks the window to close.
    Q_INVOKABLE void play();

signals:
    void closeRequested();
    void savedSelected();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] QVariantMap extraCells(const CareRow &row) const override;

private:
    // The fetcher's finding behind a row, by the row's key.
    [[nodiscard]] const OriginalYearFetcher::Item *itemOf(const QString &key) const;
    [[nodiscard]] int unsavedCount() const;
    // The result line of a save whose songs (these titles) left the library.
    [[nodiscard]] static QString leftLibraryText(const QStringList &titles);

    AppModel::YearScope m_scope = AppModel::YearScope::likely;
    int m_batch = 100;
    int m_candidates = 0;
    bool m_saving = false;
    QList<QMetaObject::Connection> m_fetcherConnections;
};
