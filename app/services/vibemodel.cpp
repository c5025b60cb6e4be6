/*
 * Maps each model to its id, shown name and prices, and an id back to its model by comparing with
 * toRaw; the conditionals treat whatever is not haiku as sonnet, so a third model would need each
 * of them changed.
 */
#include "vibemodel.h"

QString toRaw(VibeModel model)
{
    return model == VibeModel::haiku ? QStringLiteral("claude-haiku-5-5") : QStringLiteral("claude-sonnet-5-5");
}

std::optional<VibeModel> vibeModelFromRaw(const QString &raw)
{
    for (const VibeModel model : allVibeModels) {
        if (toRaw(model) == raw)
            return model;
    }
    return std::nullopt;
}

QString label(VibeModel model)
{
    return model == VibeModel::haiku ? QStringLiteral("Haiku 5.5") : QStringLiteral("Sonnet 5.5");
}

double inputPricePerMillion(VibeModel model) { return model == VibeModel::haiku ? 0.1 : 2.0; }
double outputPricePerMillion(VibeModel model) { return model == VibeModel::haiku ? 0.5 : 10.0; }
double estimatedCostPerSong(VibeModel model) { return model == VibeModel::haiku ? 0.0004 : 0.0042; }
