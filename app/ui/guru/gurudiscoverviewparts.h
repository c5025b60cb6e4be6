#pragma once

// What the source files of GuruDiscoverView share: how it opens web pages, how it lets a
// task run on past the window, and the raw names of its actions.

#include "desktopopener.h"
#include "gurudiscoverview.h"

#include <QCoreApplication>

#include <optional>

namespace GuruDiscoverViewParts {

using namespace Qt::StringLiterals;

inline GuruDiscoverView::Opener &opener()
{
    static GuruDiscoverView::Opener open = [](const QUrl &url) { DesktopOpener::open(url); };
    return open;
}

// Runs a task to its end without tying it to a view: the engine's runs, the save and the
// removal go on when the window closes.
inline void detachTask(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

inline QString actionRaw(GuruDiscoverView::Action action)
{
    switch (action) {
    case GuruDiscoverView::Action::save:
        return u"save"_s;
    case GuruDiscoverView::Action::play:
        return u"play"_s;
    case GuruDiscoverView::Action::playAndClose:
        return u"playAndClose"_s;
    }
    return {};
}

inline std::optional<GuruDiscoverView::Action> actionFromRaw(const QString &raw)
{
    for (auto a : {GuruDiscoverView::Action::save, GuruDiscoverView::Action::play, GuruDiscoverView::Action::playAndClose})
        if (actionRaw(a) == raw)
            return a;
    return std::nullopt;
}

} // namespace GuruDiscoverViewParts


