/*
 * Decides what a status capsule shows: its identity, colour, symbol, buttons and elapsed time.
 * Statuses arrive either as AppStatus or as the map form used with QVariant; identityOf() and
 * elapsedText() convert the map through fromMap() so both forms follow the same rules. Nothing is
 * stored between calls.
 */
#include "capsulelooks.h"

#include "theme.h"

namespace {

bool busyKind(AppStatus::Kind kind)
{
    return kind == AppStatus::Kind::working || kind == AppStatus::Kind::guru;
}

} // namespace

QString CapsuleLooks::identity(const AppStatus &status)
{
    // Busy statuses share one identity, so going from one to the next does not look like a new
    // capsule; others are told apart by their id.
    return busyKind(status.kind) ? QStringLiteral("busy") : status.id.toString(QUuid::WithoutBraces);
}

std::optional<qint64> CapsuleLooks::elapsedSeconds(const AppStatus &status, const QDateTime &now)
{
    if (!busyKind(status.kind) || !status.started || !status.started->isValid())
        return std::nullopt;
    // A start time in the future reads as 0, and part seconds are dropped: 2900 ms gives 2.
    return std::max<qint64>(0, status.started->msecsTo(now) / 1000);
}

AppStatus CapsuleLooks::fromMap(const QVariantMap &map)
{
    AppStatus status;
    const QString kind = map.value(QStringLiteral("kind")).toString();
    for (auto k : {AppStatus::Kind::info, AppStatus::Kind::success, AppStatus::Kind::working,
                   AppStatus::Kind::warning, AppStatus::Kind::error, AppStatus::Kind::guru}) {
        // A name that matches no kind leaves the default of AppStatus in place.
        if (AppStatus::toRaw(k) == kind)
            status.kind = k;
    }
    status.title = map.value(QStringLiteral("title")).toString();
    const QString detail = map.value(QStringLiteral("detail")).toString();
    if (!detail.isEmpty())
        status.detail = detail;
    const QDateTime started = map.value(QStringLiteral("started")).toDateTime();
    if (started.isValid())
        status.started = started;
    status.addedToLibrary = map.value(QStringLiteral("addedToLibrary")).toStringList();
    // Text that is not a UUID gives a null id.
    status.id = QUuid::fromString(map.value(QStringLiteral("id")).toString());
    return status;
}

QString CapsuleLooks::identityOf(const QVariantMap &status)
{
    // An empty map means no status; without this test it would get the identity of a default one.
    return status.isEmpty() ? QString() : identity(fromMap(status));
}

bool CapsuleLooks::isBusy(const QString &kind)
{
    // The counterpart of busyKind() for kind names; a new busy kind has to be added to both.
    return kind == QLatin1String("working") || kind == QLatin1String("guru");
}

bool CapsuleLooks::showsKeepAndRemove(const QVariantMap &status)
{
    return !status.value(QStringLiteral("addedToLibrary")).toStringList().isEmpty();
}

bool CapsuleLooks::showsDismiss(const QVariantMap &status, bool hasDismiss)
{
    return hasDismiss && !isBusy(status.value(QStringLiteral("kind")).toString());
}

QString CapsuleLooks::elapsedText(const QVariantMap &status)
{
    // Measured at the moment of the call, so the caller must ask again for the count to advance.
    const auto seconds = elapsedSeconds(fromMap(status), QDateTime::currentDateTimeUtc());
    return seconds ? QStringLiteral("%1 s").arg(*seconds) : QString();
}

bool CapsuleLooks::hasSecondLine(const QVariantMap &status)
{
    return !status.value(QStringLiteral("detail")).toString().isEmpty()
        || !elapsedText(status).isEmpty();
}

QColor CapsuleLooks::kindColour(const QString &kind)
{
    if (kind == QLatin1String("success"))
        return Theme::green();
    if (kind == QLatin1String("warning"))
        return Theme::orange();
    if (kind == QLatin1String("error"))
        return Theme::red();
    if (isBusy(kind))
        return Theme::purple();
    // Info and unknown names end up here, as they do in badgeSymbol().
    return Theme::blue();
}

QString CapsuleLooks::badgeSymbol(const QString &kind)
{
    if (kind == QLatin1String("success"))
        return QStringLiteral("checkmark");
    if (kind == QLatin1String("warning"))
        return QStringLiteral("exclamationmark");
    if (kind == QLatin1String("error"))
        return QStringLiteral("xmark");
    // Empty text means no symbol, which keeps busy kinds from falling through to "info".
    if (isBusy(kind))
        return {};
    return QStringLiteral("info");
}
