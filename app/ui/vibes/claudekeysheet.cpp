#include "claudekeysheet.h"

#include "claudeapi.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<KeySheet::Check> checkWithAnthropic(QPointer<ClaudeAPI> api, QString key)
{
    // A text no request header can carry is no key: it goes nowhere.
    if (!ClaudeAPI::isUsableKey(key))
        co_return KeySheet::Check{KeySheet::Check::Outcome::refusedHere,
                                  u"a key holds only letters, digits and punctuation"_s};
    const ClaudeAPI::KeyCheck check = co_await api->checkKey(std::move(key));
    using Outcome = ClaudeAPI::KeyCheck::Outcome;
    co_return KeySheet::Check::of(check.outcome == Outcome::works, check.outcome == Outcome::refused, check.message);
}

QUrl consolePage(const QString &path)
{
    QUrl link;
    link.setScheme(u"https"_s);
    link.setHost(ClaudeAPI::consoleHost());
    link.setPath(path);
    return link;
}

} // namespace

ClaudeKeySheet::ClaudeKeySheet(QObject *parent)
    : KeySheet({u"Anthropic"_s, u"Check that you copied the whole key and that the account has credit."_s,
                u"Saved. The key works: Claude can suggest vibes."_s,
                u"Paste your Anthropic API key ("_s + QLatin1String(keyPrefix) + u"…)"_s, stepList()},
               parent)
{
}

QVariantList ClaudeKeySheet::stepList()
{
    const QString host = ClaudeAPI::consoleHost();
    return {step(1, u"Sign in to the Anthropic Console, or create an account (email and phone)."_s, u"Open "_s + host,
                 consolePage(u"/"_s)),
            step(2,
                 u"Add credit under **Billing**: buy a small amount, for example $5. Without credit every lookup "
                 "fails. You can also set a monthly limit there."_s,
                 u"Open Billing"_s, consolePage(u"/settings/billing"_s)),
            step(3,
                 u"Under **API Keys**, click **Create Key**, name it *Tavorin* and copy it (it starts with *"_s
                     + QLatin1String(keyPrefix) + u"* and is shown only once)."_s,
                 u"Open API Keys"_s, consolePage(u"/settings/keys"_s)),
            step(4, u"Paste it below and click **Save**. Tavorin checks it with Anthropic first."_s)};
}

std::optional<KeySheet::Service> ClaudeKeySheet::service() const
{
    QPointer<ClaudeAPI> api = model() ? model()->claude() : nullptr;
    if (!api)
        return std::nullopt;
    return Service{QPointer<QObject>(api.data()),
                   [api] { return api->storedKey(); },
                   [api](QString key) { return checkWithAnthropic(api, std::move(key)); },
                   [api](QString key) { return api->saveKey(std::move(key)); },
                   [api] { api->deleteKey(); }};
}
