#include "appmodel.h"

#include "clock.h"
#include "featureusage.h"

#include <QPointer>

// Fix Sound: check why nothing is heard, fix what can be fixed, check again and say what
// was found and done.

namespace {
QStringList problems(const SoundCheck &check)
{
    QStringList texts;
    for (const SoundCheck::Finding &finding : check.findings()) {
        if (!finding.ok)
            texts.append(finding.text);
    }
    return texts;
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
        setStatus(AppStatus::make(AppStatus::Kind::warning, QStringLiteral("Still off: ") + left.join(QStringLiteral(" · ")),
                                  QStringLiteral("Found: ") + foundText + QStringLiteral(". Did: ") + didText
                                      + QStringLiteral(". Details in Settings › Log")));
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
