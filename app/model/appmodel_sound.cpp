#include "appmodel.h"

#include "clock.h"
#include "featureusage.h"

#include <QPointer>

#include <array>
#include <memory>

// Fix Sound: check why nothing is heard, fix what can be fixed, check again and say what
// was found and done.

namespace {
// What looks wrong; without the player's state (always the first finding) when asked.
QStringList problems(const SoundCheck &check, bool withPlayerState = true)
{
    QStringList texts;
    const QList<SoundCheck::Finding> findings = check.findings();
    for (qsizetype i = withPlayerState ? 0 : 1; i < findings.size(); ++i) {
        if (!findings.at(i).ok)
            texts.append(findings.at(i).text);
    }
    return texts;
}

QString stillOffTitle(const QStringList &left) { return QStringLiteral("Still off: ") + left.join(QStringLiteral(" · ")); }

// The "Still off" status says what the last check saw. Of that, the app hears only the
// player's state as it changes: once Music plays, "Music is paused" (or stopped) no longer
// holds, so the status keeps what else is still off, or goes when nothing else is.
// Watching ends with the status (dismissed or replaced) or once Music plays.
void followPlayerState(AppModel &model, const QUuid &id, const QStringList &othersOff)
{
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const auto check = [&model, id, othersOff, connections] {
        const bool shown = model.status() && model.status()->id == id;
        if (shown && !model.isPlaying())
            return;
        for (const QMetaObject::Connection &connection : *connections)
            QObject::disconnect(connection);
        if (!shown)
            return;
        if (othersOff.isEmpty()) {
            model.setStatus(std::nullopt);
        } else {
            AppStatus still = *model.status();
            still.title = stillOffTitle(othersOff);
            model.setStatus(still);
        }
    };
    (*connections)[0] = QObject::connect(&model, &AppModel::isPlayingChanged, &model, check);
    (*connections)[1] = QObject::connect(&model, &AppModel::statusChanged, &model, check);
}
} // namespace

QCoro::Task<SoundCheck> AppModel::fixSound()
{
    QPointer<AppModel> self(this);
    FeatureUsage::shared().record(FeatureID::fixSound);
    setStatus(AppStatus::make(AppStatus::Kind::working, QStringLiteral("Checking the sound…")));
    const SoundCheck first = co_await SoundCheck::run();
    if (!self)
        co_return first;
    m_engine->log(QStringLiteral("Sound check: ") + first.reportLines());
    const QStringList found = problems(first);
    const QStringList done = co_await first.fix();
    if (!self)
        co_return first;
    const QString foundText = found.isEmpty() ? QStringLiteral("nothing looked off") : found.join(QStringLiteral(" · "));
    const QString didText = done.isEmpty() ? QStringLiteral("nothing to do") : done.join(QStringLiteral(", "));
    m_engine->log(QStringLiteral("Fix Sound: found ") + foundText + QStringLiteral("; did: ") + didText);
    co_await m_clock->sleep(800); // let the player settle after the fixes
    if (!self)
        co_return first;
    const SoundCheck second = co_await SoundCheck::run();
    if (!self)
        co_return second;
    m_engine->log(QStringLiteral("Sound check: ") + second.reportLines());
    const QStringList left = problems(second);
    if (!left.isEmpty()) {
        const AppStatus status = AppStatus::make(AppStatus::Kind::warning, stillOffTitle(left),
                                                 QStringLiteral("Found: ") + foundText + QStringLiteral(". Did: ")
                                                     + didText + QStringLiteral(". Details in Settings › Log"));
        setStatus(status);
        // A player that did not answer the probe (empty state) may play and still not answer.
        if (!second.state.isEmpty() && second.state != u"playing")
            followPlayerState(*this, status.id, problems(second, false));
    } else {
        const QString title = found.isEmpty() ? QStringLiteral("Sound: nothing looked off")
                                              : QStringLiteral("Sound fixed. Found: ") + foundText;
        const AppStatus status = AppStatus::make(AppStatus::Kind::success, title, QStringLiteral("Did: ") + didText);
        setStatus(status);
        clearStatus(status.id, 8.0);
    }
    co_return second;
}

void AppModel::fixSoundNow() { fixSound(); }
