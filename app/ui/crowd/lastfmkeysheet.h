#pragma once

#include "keysheet.h"

// The Last.fm key sheet: four steps to a free Last.fm key, the key checked with Last.fm
// and kept in the keyring through the crowd fetcher's Last.fm client.
class LastFmKeySheet : public KeySheet
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LastFmKeySheet(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList stepList();

private:
    [[nodiscard]] std::optional<Service> service() const override;
};
