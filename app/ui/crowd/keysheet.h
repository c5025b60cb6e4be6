#pragma once

#include "appmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// A web service's key sheet: steps to a key, the pasted key checked with the service and
// kept in the keyring, one status line. A key the service refuses is not stored; one it
// cannot check is stored anyway. The key lives only in the keyring and, while the sheet
// is shown, in its masked field; nothing here logs it. Each service's sheet gives its
// client and its texts.
class KeySheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each service has its own key sheet.")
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
    // The steps to a key: {number, text (Markdown), linkTitle, link}.
    Q_PROPERTY(QVariantList steps READ steps CONSTANT)

public:
    // storing: the key is with the keyring, which may first ask the desktop's password.
    // refusedHere: the sheet's own check refused the key; nothing was sent to the service.
    enum class Status { none, storing, saved, savedUnchecked, invalid, refusedHere, failed };
    Q_ENUM(Status)

    // What the service answered to the key.
    struct Check
    {
        // refusedHere: the client would not send the key at all (it can't be one).
        enum class Outcome { works, refused, unchecked, refusedHere };
        Outcome outcome = Outcome::unchecked;
        QString message; // refused and unchecked; refusedHere: why, without a full stop

        // A client's own answer: it took the key, refused it, or neither (unchecked).
        [[nodiscard]] static Check of(bool works, bool refused, QString message)
        {
            return {works ? Outcome::works : refused ? Outcome::refused : Outcome::unchecked, std::move(message)};
        }
    };
    // The service's side of the sheet. The calls keep no reference to the sheet, so a
    // check or a store goes on when the sheet is gone; each is made only while `client`
    // lives.
    struct Service
    {
        QPointer<QObject> client;
        std::function<QCoro::Task<std::optional<QString>>()> read;
        std::function<QCoro::Task<Check>(QString)> check;
        // Throws Error with a readable description when the keyring refuses the write.
        std::function<QCoro::Task<>(QString)> store;
        std::function<void()> remove;
    };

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
    [[nodiscard]] QString placeholder() const { return m_texts.placeholder; }
    [[nodiscard]] QVariantList steps() const { return m_texts.steps; }

    // Checks the trimmed key, then stores it unless the service refused it. Runs to its
    // end when the sheet goes away meanwhile: a key that may work is still stored.
    Q_INVOKABLE void save();
    // The stored key goes; the text in the field stays.
    Q_INVOKABLE void removeKey();

signals:
    void modelChanged();
    void keyChanged();
    void savedKeyChanged();
    void checkingChanged();
    void canSaveChanged();
    void statusChanged();

protected:
    struct Texts
    {
        QString service;       // "Anthropic"
        QString invalidAdvice; // after "… doesn't accept this key: <reason>. "
        QString saved;         // the line after a checked key was stored
        QString placeholder;
        QVariantList steps;
    };
    // One step of `steps`; a link only with a title.
    [[nodiscard]] static QVariantMap step(int number, const QString &text, const QString &linkTitle = {},
                                          const QUrl &link = {});

    KeySheet(Texts texts, QObject *parent);
    // The client of the model the sheet works with; nothing without a model.
    [[nodiscard]] virtual std::optional<Service> service() const = 0;

private:
    QCoro::Task<> readSavedKey();
    QCoro::Task<> checkAndSave(QString key);
    void setChecking(bool on);
    void setSavedKey(const std::optional<QString> &key);
    void setStatus(Status status, const QString &message = {});

    const Texts m_texts;
    QPointer<AppModel> m_model;
    QString m_key;
    std::optional<QString> m_savedKey;
    bool m_checking = false;
    Status m_status = Status::none;
    QString m_message;
};
