#pragma once

#include "appmodelview.h"

#include <QDateTime>
#include <QVariantList>
#include <optional>

// The Library settings page's own rows: backups, recently heard songs, picking up changes
// made in the player, the crowd look-up defaults, original years and the Guru options.
// Every value is the stored preference its reader uses, written at once; the pickers show
// the stored value itself, so a value stored by other means selects nothing.
class LibrarySettings : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString autoBackup READ autoBackup WRITE setAutoBackup NOTIFY changed)
    Q_PROPERTY(QVariant recentHours READ recentHours WRITE setRecentHours NOTIFY changed)
    Q_PROPERTY(bool pickUpChanges READ pickUpChanges WRITE setPickUpChanges NOTIFY changed)
    Q_PROPERTY(bool includeApple READ includeApple WRITE setIncludeApple NOTIFY changed)
    Q_PROPERTY(QVariant batch READ batch WRITE setBatch NOTIFY changed)
    Q_PROPERTY(bool ratingTable READ ratingTable WRITE setRatingTable NOTIFY changed)
    Q_PROPERTY(bool yearsAutoSave READ yearsAutoSave WRITE setYearsAutoSave NOTIFY changed)
    Q_PROPERTY(bool showsGuruButton READ showsGuruButton WRITE setShowsGuruButton NOTIFY changed)
    Q_PROPERTY(bool guruAutoDiscover READ guruAutoDiscover WRITE setGuruAutoDiscover NOTIFY changed)
    Q_PROPERTY(QVariantList autoBackupItems READ autoBackupItems CONSTANT)
    Q_PROPERTY(QVariantList recentHoursItems READ recentHoursItems CONSTANT)
    Q_PROPERTY(QVariantList batchItems READ batchItems CONSTANT)
    Q_PROPERTY(QString lastBackupText READ lastBackupText NOTIFY backupChanged)
    Q_PROPERTY(bool hasLastBackup READ hasLastBackup NOTIFY backupChanged)
    Q_PROPERTY(bool backingUp READ backingUp NOTIFY backupChanged)
    Q_PROPERTY(QString backUpTitle READ backUpTitle NOTIFY backupChanged)

public:
    explicit LibrarySettings(QObject *parent = nullptr);

    [[nodiscard]] QString autoBackup() const;
    void setAutoBackup(const QString &schedule);
    [[nodiscard]] QVariant recentHours() const;
    void setRecentHours(const QVariant &hours);
    [[nodiscard]] bool pickUpChanges() const;
    void setPickUpChanges(bool on);
    [[nodiscard]] bool includeApple() const;
    void setIncludeApple(bool on);
    [[nodiscard]] QVariant batch() const;
    void setBatch(const QVariant &size);
    [[nodiscard]] bool ratingTable() const;
    void setRatingTable(bool on);
    [[nodiscard]] bool yearsAutoSave() const;
    void setYearsAutoSave(bool on);
    [[nodiscard]] bool showsGuruButton() const;
    void setShowsGuruButton(bool on);
    [[nodiscard]] bool guruAutoDiscover() const;
    void setGuruAutoDiscover(bool on);

    [[nodiscard]] static QVariantList autoBackupItems();
    [[nodiscard]] static QVariantList recentHoursItems();
    [[nodiscard]] static QVariantList batchItems();

    // "None yet", or the newest backup's date and time in the locale's short form.
    [[nodiscard]] QString lastBackupText() const;
    [[nodiscard]] bool hasLastBackup() const { return m_lastBackup.has_value(); }
    [[nodiscard]] bool backingUp() const { return m_backingUp; }
    [[nodiscard]] QString backUpTitle() const;
    [[nodiscard]] static QString lastBackupText(const std::optional<QDateTime> &date);

    // One backup now; the button waits for it. Counted as a use of backing up.
    Q_INVOKABLE void backUpNow();
    // Reads the newest backup's date again (the page shows again, a backup ran meanwhile).
    Q_INVOKABLE void rereadLastBackup();
    // Opens the backups folder in the file manager (nothing when there is none yet).
    Q_INVOKABLE void showInFolder();

signals:
    void changed();
    void backupChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override {}

private:
    std::optional<QDateTime> m_lastBackup;
    bool m_backingUp = false;
};
