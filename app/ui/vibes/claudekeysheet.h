#pragma once

#include "keysheet.h"

// The Claude key sheet: four steps to an Anthropic key, the key checked with Anthropic
// and kept in the keyring through the model's language-model client.
class ClaudeKeySheet : public KeySheet
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr const char *keyPrefix = "sk-ant-";

    explicit ClaudeKeySheet(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList stepList();

private:
    [[nodiscard]] std::optional<Service> service() const override;
};
