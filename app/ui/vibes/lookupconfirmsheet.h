#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The sheet before a run: how many songs, which model, web search or not, the estimated
// cost against the entered credit and the month's spend. It only turns its fields into
// texts and the warning colour; the window fills it in and starts the run.
struct LookUpConfirmSheet
{
    qint64 count = 0;
    QString modelName;
    bool search = false;
    double fromMemory = 0.0;
    double withWeb = 0.0;
    std::optional<double> balance; // the credit left; absent when none was entered
    double month = 0.0;
    std::optional<double> cap;

    // The run's worst case: with the web when web search is on.
    [[nodiscard]] double worstCase() const { return search ? withWeb : fromMemory; }
    // "Look up 12 songs?" ("Look up 1 song?").
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    // The cost box: {label, value, weight ("bold", "medium"), tone ("primary",
    // "secondary", "amber")}, in order.
    [[nodiscard]] QVariantList rows() const;
    // "Look Up 12 Songs" ("Look Up 1 Song").
    [[nodiscard]] QString startTitle() const;
    // Everything the sheet shows: {title, subtitle, rows, startTitle}.
    [[nodiscard]] QVariantMap toMap() const;
};
