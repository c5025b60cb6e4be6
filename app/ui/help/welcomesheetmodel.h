#pragma once

#include "appmodelview.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The welcome sheet of one presentation: the four steps, the five setup rows with their
// texts, the backup row's state, the Apple Music row's control, the key and Settings
// buttons and the "Don't show this again" box ("welcomeShown"). A new presentation makes
// a new one, so the backup row starts afresh each time.
class WelcomeSheetModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList steps READ steps CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY libraryTextChanged)
    Q_PROPERTY(QString libraryText READ libraryText NOTIFY libraryTextChanged)
    Q_PROPERTY(QString backup READ backup NOTIFY backupChanged)
    Q_PROPERTY(QString backupText READ backupText NOTIFY backupChanged)
    Q_PROPERTY(bool canGetStarted READ canGetStarted NOTIFY backupChanged)
    Q_PROPERTY(QString appleMusic READ appleMusic NOTIFY appleMusicChanged)
    Q_PROPERTY(bool canOpenAccounts READ canOpenAccounts CONSTANT)
    Q_PROPERTY(QString accountsTip READ accountsTip CONSTANT)
    Q_PROPERTY(bool canSetUpKey READ canSetUpKey CONSTANT)
    Q_PROPERTY(bool dontShowAgain READ dontShowAgain WRITE setDontShowAgain NOTIFY dontShowAgainChanged)

public:
    explicit WelcomeSheetModel(QObject *parent = nullptr);

    static inline const QString shownKey = QStringLiteral("welcomeShown");

    // The height of the sheet for a screen of that usable height: 60 less, at most 900;
    // 840 without a screen.
    Q_INVOKABLE [[nodiscard]] static int sheetHeight(int availableHeight);
    // Row 5's text: the base text, and the library's size when it is small or empty.
    [[nodiscard]] static QString libraryText(std::optional<int> smallLibraryCount);
    // "check", "on", "offer" or "none", from what the catalogue access knows.
    [[nodiscard]] static QString appleMusicState(std::optional<bool> canPlayCatalog, bool canBecomeSubscriber);

    [[nodiscard]] static QVariantList steps();
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString libraryText() const;
    // "none", "running", "done" or "failed".
    [[nodiscard]] QString backup() const { return m_backup; }
    // The done text ("Saved 12,345 songs") or the failure's description.
    [[nodiscard]] QString backupText() const { return m_backupText; }
    [[nodiscard]] bool canGetStarted() const { return m_backup != QLatin1String("running"); }
    [[nodiscard]] QString appleMusic() const;
    [[nodiscard]] static bool canOpenAccounts();
    [[nodiscard]] static QString accountsTip();
    [[nodiscard]] static bool canSetUpKey();
    [[nodiscard]] bool dontShowAgain() const;
    void setDontShowAgain(bool on);

    Q_INVOKABLE void backUp();
    Q_INVOKABLE void showBackups();
    Q_INVOKABLE void setUpLastFmKey();
    Q_INVOKABLE void openAccounts();
    Q_INVOKABLE void checkAppleMusic();
    Q_INVOKABLE void tryAppleMusic();
    // Help at "start"; the sheet closes itself first.
    Q_INVOKABLE void openHelp();

signals:
    void libraryTextChanged();
    void backupChanged();
    void appleMusicChanged();
    void dontShowAgainChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void setBackup(const QString &state, const QString &text);

    QString m_backup = QStringLiteral("none");
    QString m_backupText;
    QString m_libraryText;
};
