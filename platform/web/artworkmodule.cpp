/*
 * Draws a cover on request from the id in the path, so one id keeps its colours without any stored
 * image.
 */
#include "artworkmodule.h"

#include "demolibrary.h"
#include "weblibrary.h"

#include <QRegularExpression>

ArtworkModule::ArtworkModule(QObject *parent)
    : WebModule(QStringLiteral("artwork"), parent)
{
}

void ArtworkModule::setFailure(Failure failure, int times)
{
    switch (failure) {
    case Failure::notAnImage:
        return failWith(WebAnswer::notJson(200), times);
    case Failure::notFound:
        return failWith(WebAnswer::notJson(404), times);
    case Failure::huge:
        return failWith(WebAnswer::bytes(QByteArray(20 * 1024 * 1024, '\x7f'), "image/png"), times);
    }
}

WebAnswer ArtworkModule::answer(const WebRequest &request)
{
    static const QRegularExpression pattern(QStringLiteral("^([^/]+)/(\\d+)x(\\d+)bb\\.(png|jpg)$"));
    const QRegularExpressionMatch match = pattern.match(request.path);
    if (!match.hasMatch())
        return WebAnswer::notJson(404);
    // Only the width sets the size: 600x300 gives 600, and 0 or a number too large for an int
    // becomes 1.
    const int size = qBound(1, match.captured(2).toInt(), 1200);
    const quint64 seed = WebLibrary::seeded(match.captured(1), 5);
    // Two 24-bit colours come from one number: 0x112233445566 gives 0x445566 and 0x112233.
    return WebAnswer::bytes(DemoLibrary::artworkPng(quint32(seed & 0xFFFFFF), quint32((seed >> 24) & 0xFFFFFF), size), "image/png");
}
