/*
 * Answers whether a key is stored by asking a replaceable check kept in a function-local static.
 */
#include "servicekeys.h"

namespace ServiceKeys {

namespace {

std::function<bool()> &lastFMCheck()
{
    static std::function<bool()> check;
    return check;
}

std::function<bool()> &claudeCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

bool lastFMKeyStored()
{
    // Calling an empty std::function would throw, so it is tested first.
    return lastFMCheck() && lastFMCheck()();
}

bool claudeKeyStored()
{
    return claudeCheck() && claudeCheck()();
}

void setChecks(std::function<bool()> lastFM, std::function<bool()> claude)
{
    lastFMCheck() = std::move(lastFM);
    claudeCheck() = std::move(claude);
    // Sent after both are replaced, so listeners asking again reach the new checks.
    emit changes()->changed();
}

ServiceKeyChanges *changes()
{
    static auto *instance = new ServiceKeyChanges;
    return instance;
}

} // namespace ServiceKeys
