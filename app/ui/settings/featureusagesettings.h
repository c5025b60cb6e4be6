#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The Feature Dashboard section: counting on or off, and the reset of every count behind
// a confirmation. It edits the one usage service and follows its log live.
class FeatureUsageSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool canReset READ canReset NOTIFY changed)
    Q_PROPERTY(bool confirmReset READ confirmReset NOTIFY changed)

public:
    explicit FeatureUsageSettings(QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool on);
    // Some use is counted.
    [[nodiscard]] bool canReset() const;
    [[nodiscard]] bool confirmReset() const { return m_confirmReset; }

    // "Reset Counts…": asks first.
    Q_INVOKABLE void askReset();
    // The confirmation's answer: true erases every count, false changes nothing.
    Q_INVOKABLE void answerReset(bool reset);

signals:
    void changed();

private:
    bool m_confirmReset = false;
};
