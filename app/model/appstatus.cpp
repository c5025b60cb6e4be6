/*
 * Builds the statuses shown in the capsule, tells which of them minor notices should leave alone,
 * and turns them into a map for views.
 */
#include "appstatus.h"

AppStatus AppStatus::make(Kind kind, QString title, std::optional<QString> detail)
{
    AppStatus status;
    status.kind = kind;
    status.title = std::move(title);
    status.detail = std::move(detail);
    return status;
}

bool AppStatus::isBusy() const
{
    // A finished status, such as a success, is still busy while it lists added songs.
    return kind == Kind::working || kind == Kind::guru || !addedToLibrary.isEmpty();
}

QString AppStatus::toRaw(Kind kind)
{
    switch (kind) {
    case Kind::info: return QStringLiteral("info");
    case Kind::success: return QStringLiteral("success");
    case Kind::working: return QStringLiteral("working");
    case Kind::warning: return QStringLiteral("warning");
    case Kind::error: return QStringLiteral("error");
    case Kind::guru: return QStringLiteral("guru");
    }
    // Reached only by a value outside the enum, which gives an empty name.
    return {};
}

QVariantMap AppStatus::toVariant() const
{
    return {
        {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("detail"), detail.value_or(QString())},
        {QStringLiteral("started"), started.value_or(QDateTime())},
        {QStringLiteral("addedToLibrary"), addedToLibrary},
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces)},
    };
}
