#pragma once

#include "appmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The Claude key sheet: four steps to an Anthropic key, the pasted key checked with
// Anthropic and kept in the keyring, one status line. A refused key is not stored; one
// that cannot be checked is stored anyway. The key lives only in the keyring and, while
// the sheet is shown, in its masked field; nothing here logs it.
class ClaudeKeySheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool hasSavedKey READ hasSavedKey NOTIFY savedKeyChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY checkingChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY statusChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    // The four steps: {number, text (Markdown), linkTitle, link}.
    Q_PROPERTY(QVariantList steps READ steps CONSTANT)
public:
    enum class Status { savedUnchecked, invalid, failed, none, saved };
    Q_ENUM(Status)

    static constexpr const char *keyPrefix = "sk-ant-";

    explicit ClaudeKeySheet(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    // Reads the stored key for the sheet's first state.
    void setModel(AppModel *model);
    [[nodiscard]] QString key() const { return m_key; }
    void setKey(const QString &key);
    [[nodiscard]] const std::optional<QString> &savedKey() const { return m_savedKey; }
    [[nodiscard]] bool hasSavedKey() const { return m_savedKey.has_value(); }
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] bool canSave() const { return !m_key.trimmed().isEmpty() && !m_checking; }
    [[nodiscard]] QString saveTitle() const;
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString statusSymbol() const;
    // "amber", "red", "green", "secondary" or "dim".
    [[nodiscard]] QString statusTone() const;
    [[nodiscard]] static QString placeholder();
    [[nodiscard]] static QVariantList steps();

    Q_INVOKABLE void save();
    Q_INVOKABLE void removeKey();

signals:
    void modelChanged();
    void keyChanged();
    void savedKeyChanged();
    void checkingChanged();
    void canSaveChanged();
    void statusChanged();

private:
    QCoro::Task<> readSavedKey();
    QCoro::Task<> checkAndSave(QString key);
    void setChecking(bool on);
    void setSavedKey(const std::optional<QString> &key);
    void setStatus(Status status, const QString &message = {});

    QPointer<AppModel> m_model;
    QString m_key;
    std::optional<QString> m_savedKey;
    bool m_checking = false;
    Status m_status = Status::none;
    QString m_message;
};
