#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

// One line of the status capsule. Every post builds a new status with a new id, so two
// posts of the same text are different statuses; a clearing timer removes only the
// status it was started for.
struct AppStatus
{
    enum class Kind { info, success, working, warning, error, guru };

    Kind kind = Kind::info;
    QString title;
    std::optional<QString> detail;
    std::optional<QDateTime> started;
    QStringList addedToLibrary; // songs the player added to the library meanwhile
    QUuid id = QUuid::createUuid();

    friend bool operator==(const AppStatus &, const AppStatus &) = default;

    [[nodiscard]] static AppStatus make(Kind kind, QString title, std::optional<QString> detail = std::nullopt);

    // Work in progress, or a list of added songs that waits for the user: minor notices
    // leave such a status alone.
    [[nodiscard]] bool isBusy() const;

    // The kind's name: "info", "success", "working", "warning", "error", "guru".
    [[nodiscard]] static QString toRaw(Kind kind);

    // For views: kind, title, detail ("" when none), started (invalid when none),
    // addedToLibrary and id (text).
    [[nodiscard]] QVariantMap toVariant() const;
};
