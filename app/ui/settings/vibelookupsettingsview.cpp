/*
 * Turns the look-up settings into named values for the page's controls, and the controls' edits
 * back into settings. An edit enters through set(), which lets with() change one field in a copy,
 * applies the key rule, stores the result if it differs and then wakes the look-ahead. No settings
 * are held here: the getters read the shared store, the keys and the model on each call, and
 * changed tells QML to read them again. Field names are plain strings shared by values(), with()
 * and items(), so a renamed field must change in all of them.
 */
#include "vibelookupsettingsview.h"

#include "appmodel.h"
#include "plural.h"
#include "preferences.h"
#include "scenes.h"
#include "servicekeys.h"
#include "vibelookahead.h"
#include "vibelookupsettings.h"
#include "vibemodel.h"
#include "vibesettingsstore.h"
#include "vibestore.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

using Settings = VibeLookupSettings;


// Rounds first, then clamps: with a range of 1 to 3, 2.5 gives 3, 7 gives 3 and 0.4 rounds to 0
// and gives 1. Text that is no number, infinity and not-a-number give the lower bound. The finite
// test must come before the cast, because not-a-number passes through std::clamp and converting it
// to an integer is undefined.
qint64 clampedCount(const QVariant &value, qint64 lower, qint64 upper)
{
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    if (!ok || !std::isfinite(wanted))
        return lower;
    return qint64(std::clamp(std::round(wanted), double(lower), double(upper)));
}

} // namespace

VibeLookupSettingsView::VibeLookupSettingsView(QObject *parent) : AppModelView(parent)
{
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &VibeLookupSettingsView::changed);
}

void VibeLookupSettingsView::attach(AppModel &model)
{
    // One signal serves all three sources: the month's lines depend on the vibe store, hasKey on
    // the stored key and namesText on the tag definitions.
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &VibeLookupSettingsView::changed);
    connect(&ServiceKeys::shared(), &ServiceKeys::claudeKeyStoredChanged, this, &VibeLookupSettingsView::changed);
    connect(&model, &AppModel::tagDefinitionsChanged, this, &VibeLookupSettingsView::changed);
}

QString VibeLookupSettingsView::formatDollars(double amount)
{
    // Two decimals would show 0.004 as "$0.00", as if it were free, so it is written "$0.0040".
    // Zero is tested by itself to stay "$0.00".
    if (amount == 0 || (std::isfinite(amount) && amount >= 0.01))
        return QStringLiteral("$") + QString::number(amount, 'f', 2);
    return QStringLiteral("$") + QString::number(amount, 'f', 4);
}

QVariantMap VibeLookupSettingsView::values(const Settings &s)
{
    // An unset monthly cap goes out as -1.0, the value of the "None" choice in items(), and with()
    // turns it back into no cap. A shareMine not yet decided shows as off.
    return {
        {QStringLiteral("model"), toRaw(s.model)},
        {QStringLiteral("effort"), toRaw(s.effort)},
        {QStringLiteral("sendGenreAndYear"), s.sendGenreAndYear},
        {QStringLiteral("sendSongTags"), s.sendSongTags},
        {QStringLiteral("sendArtistTags"), s.sendArtistTags},
        {QStringLiteral("sendPlayCounts"), s.sendPlayCounts},
        {QStringLiteral("webSearch"), toRaw(s.webSearch)},
        {QStringLiteral("maxSearches"), s.maxSearches},
        {QStringLiteral("suggestionsPerSong"), s.suggestionsPerSong},
        {QStringLiteral("minimumConfidence"), toRaw(s.minimumConfidence)},
        {QStringLiteral("lookUpWhilePlaying"), s.lookUpWhilePlaying},
        {QStringLiteral("whichSongs"), toRaw(s.whichSongs)},
        {QStringLiteral("playMode"), toRaw(s.playMode)},
        {QStringLiteral("autoAdd"), s.autoAdd},
        {QStringLiteral("autoAddLimit"), s.autoAddLimit},
        {QStringLiteral("monthlyCap"), s.monthlyCap ? QVariant(*s.monthlyCap) : QVariant(-1.0)},
        {QStringLiteral("confirmOver"), s.confirmOver},
        {QStringLiteral("useShared"), s.useShared},
        {QStringLiteral("shareMine"), s.shareMine.value_or(false)},
    };
}

// Works on its own copy, so the caller's settings stay as they were. A field name or choice text
// that is not recognised leaves the copy unchanged, and set() then has nothing to store; counts
// out of range are moved to the nearest bound instead.
Settings VibeLookupSettingsView::with(Settings s, const QString &field, const QVariant &value)
{
    const QString text = value.toString();
    if (field == u"model") {
        if (const auto m = vibeModelFromRaw(text))
            s.model = *m;
    } else if (field == u"effort") {
        if (const auto e = effortFromRaw(text))
            s.effort = *e;
    } else if (field == u"sendGenreAndYear") {
        s.sendGenreAndYear = value.toBool();
    } else if (field == u"sendSongTags") {
        s.sendSongTags = value.toBool();
    } else if (field == u"sendArtistTags") {
        s.sendArtistTags = value.toBool();
    } else if (field == u"sendPlayCounts") {
        s.sendPlayCounts = value.toBool();
    } else if (field == u"webSearch") {
        if (const auto w = webSearchFromRaw(text))
            s.webSearch = *w;
    } else if (field == u"maxSearches") {
        s.maxSearches = clampedCount(value, 1, 3);
    } else if (field == u"suggestionsPerSong") {
        s.suggestionsPerSong = clampedCount(value, 1, 5);
    } else if (field == u"minimumConfidence") {
        if (text == u"high")
            s.minimumConfidence = VibeConfidence::high;
        else if (text == u"medium")
            s.minimumConfidence = VibeConfidence::medium;
    } else if (field == u"lookUpWhilePlaying") {
        s.lookUpWhilePlaying = value.toBool();
    } else if (field == u"whichSongs") {
        if (const auto w = whichSongsFromRaw(text))
            s.whichSongs = *w;
    } else if (field == u"monthlyCap") {
        const double cap = value.toDouble();
        // Any negative number means no cap, while 0 is kept as a real cap of zero dollars.
        s.monthlyCap = cap < 0 ? std::nullopt : std::optional<double>(cap);
    } else if (field == u"confirmOver") {
        // Negative amounts become 0, the "Always ask" choice. With 0.0 as the first argument,
        // std::max also returns 0 for not-a-number.
        s.confirmOver = std::max(0.0, value.toDouble());
    }
    // "How", "Adding tags" and the iCloud sharing switches are not offered yet.
    return s;
}

QVariantMap VibeLookupSettingsView::values() const { return values(VibeSettingsStore::shared().value()); }

bool VibeLookupSettingsView::hasKey() const { return ServiceKeys::shared().claudeKeyStored(); }

QVariantList VibeLookupSettingsView::modelItems()
{
    QVariantList list;
    // The price is scaled to 100 songs to be readable: an estimate of 0.002 per song shows as
    // "~$0.20 per 100 songs".
    for (VibeModel m : allVibeModels)
        list << Preferences::choice(toRaw(m), label(m) + QStringLiteral("  \u00B7  ~") + formatDollars(100 * estimatedCostPerSong(m))
                                   + QStringLiteral(" per 100 songs"));
    return list;
}

// The first part of each choice is what the control hands to set(), so it must be a value with()
// accepts and must equal what values() reports, or the control cannot find its current choice. An
// unknown field gives an empty list.
QVariantList VibeLookupSettingsView::items(const QString &field)
{
    if (field == u"effort")
        return {Preferences::choice(QStringLiteral("low"), QStringLiteral("Low")), Preferences::choice(QStringLiteral("medium"), QStringLiteral("Medium"))};
    if (field == u"webSearch")
        return {Preferences::choice(toRaw(Settings::WebSearch::off), QStringLiteral("Off")),
                Preferences::choice(toRaw(Settings::WebSearch::onLookUpAgain), QStringLiteral("Only when I choose Look Up Again")),
                Preferences::choice(toRaw(Settings::WebSearch::everyUnknown), QStringLiteral("For every unknown song"))};
    if (field == u"minimumConfidence")
        return {Preferences::choice(QStringLiteral("high"), QStringLiteral("High")), Preferences::choice(QStringLiteral("medium"), QStringLiteral("Medium"))};
    if (field == u"whichSongs")
        return {Preferences::choice(toRaw(Settings::WhichSongs::withoutVibe), QStringLiteral("Without a Vibe tag")),
                Preferences::choice(toRaw(Settings::WhichSongs::fourStarsWithoutVibe), QStringLiteral("Rated 4\u2605+ without a Vibe tag")),
                Preferences::choice(toRaw(Settings::WhichSongs::all), QStringLiteral("All"))};
    if (field == u"playMode")
        return {Preferences::choice(toRaw(Settings::PlayMode::ahead), QStringLiteral("Ahead (immediate)")),
                Preferences::choice(toRaw(Settings::PlayMode::collectAndBatch), QStringLiteral("Collect and batch (half price, later)"))};
    if (field == u"monthlyCap") {
        QVariantList list;
        for (double cap : {0.5, 1.0, 2.0, 5.0, 10.0})
            list << Preferences::choice(cap, formatDollars(cap));
        // Stands for the unset cap, which values() reports as the same -1.0.
        return list << Preferences::choice(-1.0, QStringLiteral("None"));
    }
    if (field == u"confirmOver") {
        QVariantList list{Preferences::choice(0.0, QStringLiteral("Always ask"))};
        for (double amount : {0.05, 0.25, 1.0})
            list << Preferences::choice(amount, formatDollars(amount));
        return list;
    }
    return {};
}

QString VibeLookupSettingsView::namesText() const
{
    // Without a model the text counts 0 names.
    const qsizetype n = m_model ? m_model->vibeDefinitions().size() : 0;
    return QStringLiteral("Vibe (") + Plural::count(n, QStringLiteral("name")) + QStringLiteral(": Feel, Character, Occasion)");
}

QString VibeLookupSettingsView::whilePlayingFooter() const
{
    if (VibeSettingsStore::shared().value().playMode == Settings::PlayMode::collectAndBatch)
        return QStringLiteral("Collect and batch comes in a later build.");
    return QStringLiteral("At each song change, looks up the playing song and the next 3 in Up Next (one at a time) so "
                          "suggestions are ready as amber pills in This song. Web search follows the setting above: "
                          "choose \"For every unknown song\" to research new releases (about 1\u00A2 each).");
}

QStringList VibeLookupSettingsView::monthLines() const
{
    if (!m_model)
        return {};
    const VibeMonth &month = m_model->vibeStore()->data().month;
    const QLocale locale;
    const VibeUsage &u = month.usage;
    // The cap is added only when one is set: a cost of 0.42 with a cap of 2 reads "≈ $0.42 of
    // $2.00", and without a cap just "≈ $0.42".
    QString third = QStringLiteral("\u2248 ") + formatDollars(month.cost);
    if (const auto cap = VibeSettingsStore::shared().value().monthlyCap)
        third += QStringLiteral(" of ") + formatDollars(*cap);
    // Tokens in are the plain input plus both cache counts: 1000, 200 and 50 make 1250, written
    // with the user's own digit grouping.
    return {Plural::count(month.songsOwn, QStringLiteral("song")) + QStringLiteral(" looked up \u00B7 ") + QString::number(month.songsShared)
                + QStringLiteral(" shared"),
            locale.toString(u.inputTokens + u.cacheReadTokens + u.cacheWriteTokens) + QStringLiteral(" tokens in \u00B7 ")
                + locale.toString(u.outputTokens) + QStringLiteral(" out \u00B7 ") + QString::number(u.webSearches)
                + QStringLiteral(" searches"),
            third};
}

bool VibeLookupSettingsView::canTestModels() { return Scenes::has(QStringLiteral("vibePilot")); }

void VibeLookupSettingsView::set(const QString &field, const QVariant &value)
{
    const Settings old = VibeSettingsStore::shared().value();
    Settings next = with(old, field, value);
    // Without a key the look-ups while playing can be turned off but not on.
    if (next.lookUpWhilePlaying && !old.lookUpWhilePlaying && !hasKey())
        next.lookUpWhilePlaying = false;
    // A refused switch-on ends here too when nothing else changed, as does an edit to the value
    // already held: nothing is stored and the look-ahead keeps its pause and failures.
    if (next == old)
        return;
    // Stored before the look-ahead is touched, so whatever it reads from the store is already the
    // new value. The resume comes before songChanged(), so that the playing song is not considered
    // while a pause still stands.
    VibeSettingsStore::shared().setValue(next);
    if (m_model) {
        m_model->lookAhead()->resume();
        if (next.lookUpWhilePlaying)
            m_model->lookAhead()->songChanged(m_model->vibeHost());
    }
}

void VibeLookupSettingsView::resetMonth()
{
    // Nothing is emitted here: the month's lines follow the store's dataChanged, connected in
    // attach().
    if (m_model)
        m_model->vibeStore()->resetMonth();
}

void VibeLookupSettingsView::testModels()
{
    // Asked again here because QML can call this whether or not it hides the button.
    if (canTestModels())
        Scenes::shared().open(QStringLiteral("vibePilot"));
}
