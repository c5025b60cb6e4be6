/*
 * Reads and writes the backdrop's choices straight through QSettings, without a cached copy, so a
 * getter reflects what is stored at that moment. Setters skip values that are already stored and
 * otherwise announce the write with the one changed() signal that the QML properties share. Steps
 * of -1, 0 or 1 pick a factor from small tables, and menu() issues the action names that perform()
 * understands. The mesh, bounce and title size functions are plain arithmetic, independent of the
 * settings.
 */
#include "backdropsettings.h"

#include "userdefaults.h"

#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// These names are the stored keys: renaming one makes the existing choice read as its default.
constexpr const char *animateKey = "animateBackground";
constexpr const char *yearKey = "backgroundShowsYear";
constexpr const char *titleKey = "backgroundShowsTitle";
constexpr const char *coloursKey = "backgroundShowsColours";
constexpr const char *speedKey = "backgroundSpeed";
constexpr const char *strengthKey = "backgroundStrength";
constexpr const char *sizeKey = "backgroundTitleSize";

// Indexed by step + 1, so the middle entry belongs to step 0. A speed step of -1 gives 0.6, and 1
// gives 1.6.
constexpr std::array<double, 3> speedFactors{0.6, 1.0, 1.6};
constexpr std::array<double, 3> strengthFactors{0.7, 1.0, 1.35};
constexpr std::array<double, 3> sizeFactors{0.85, 1.0, 1.15};

QVariantMap item(const QString &title, const QString &action, bool enabled = true)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("action"), action}, {QStringLiteral("enabled"), enabled}};
}

} // namespace

BackdropSettings::BackdropSettings(QObject *parent) : QObject(parent) {}

BackdropSettings &BackdropSettings::shared()
{
    // Made on first use and never deleted, so references to it stay valid until the process ends.
    static auto *instance = new BackdropSettings;
    return *instance;
}

BackdropSettings *BackdropSettings::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the singleton and delete it on shutdown,
    // while C++ code may still use it.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool BackdropSettings::flag(const char *key) const { return QSettings().value(QLatin1String(key), true).toBool(); }

void BackdropSettings::setFlag(const char *key, bool on)
{
    // A missing key reads as true, so the contains() test lets an explicit true be stored the
    // first time.
    if (flag(key) == on && QSettings().contains(QLatin1String(key)))
        return;
    UserDefaults::set(QSettings(), QLatin1String(key), on);
    emit changed();
}

int BackdropSettings::clampedStep(const QVariant &stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // Text that is no number, infinities and NaN become 0 here, because converting NaN to int is
    // undefined. Past this point 0.6 rounds to 1, and 7 is clamped to 1.
    if (!ok || !std::isfinite(value))
        return 0;
    return int(std::clamp(std::round(value), -1.0, 1.0));
}

int BackdropSettings::step(const char *key) const { return clampedStep(QSettings().value(QLatin1String(key), 0)); }

void BackdropSettings::setStep(const char *key, int value)
{
    value = std::clamp(value, -1, 1);
    const QVariant stored = QSettings().value(QLatin1String(key));
    // Both readings must match before the write is skipped. A stored text "1.4" gives toInt() 0
    // but step 1, so setting 0 still writes; a stored 7 is replaced by 1 even though it already
    // acts as 1.
    if (stored.isValid() && stored.toInt() == value && step(key) == value)
        return;
    UserDefaults::set(QSettings(), QLatin1String(key), value);
    emit changed();
}

bool BackdropSettings::animate() const { return flag(animateKey); }
bool BackdropSettings::showsYear() const { return flag(yearKey); }
bool BackdropSettings::showsTitle() const { return flag(titleKey); }
bool BackdropSettings::showsColours() const { return flag(coloursKey); }
// Stricter than clampedStep(): a stored 7 or 0.6 gives an invalid QVariant, where the clamped
// reading is 1. A missing key gives 0, and NaN fails the comparison with its own rounding.
QVariant BackdropSettings::storedStep(const char *key)
{
    const QVariant stored = QSettings().value(QLatin1String(key), 0);
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || value != std::round(value) || value < -1 || value > 1)
        return {};
    return int(value);
}

QVariant BackdropSettings::speedChoice() const { return storedStep(speedKey); }
QVariant BackdropSettings::strengthChoice() const { return storedStep(strengthKey); }
QVariant BackdropSettings::sizeChoice() const { return storedStep(sizeKey); }
int BackdropSettings::speedStep() const { return step(speedKey); }
int BackdropSettings::strengthStep() const { return step(strengthKey); }
int BackdropSettings::sizeStep() const { return step(sizeKey); }
void BackdropSettings::setAnimate(bool on) { setFlag(animateKey, on); }
void BackdropSettings::setShowsYear(bool on) { setFlag(yearKey, on); }
void BackdropSettings::setShowsTitle(bool on) { setFlag(titleKey, on); }
void BackdropSettings::setShowsColours(bool on) { setFlag(coloursKey, on); }
void BackdropSettings::setSpeedStep(int s) { setStep(speedKey, s); }
void BackdropSettings::setStrengthStep(int s) { setStep(strengthKey, s); }
void BackdropSettings::setSizeStep(int s) { setStep(sizeKey, s); }

double BackdropSettings::speed() const { return speedFactors[std::size_t(speedStep() + 1)]; }
// Gives 0.0504, 0.072 or 0.0972 for the three steps.
double BackdropSettings::textOpacity() const { return strengthFactors[std::size_t(strengthStep() + 1)] * 0.072; }
double BackdropSettings::colourOpacity() const
{
    // The strongest step gives 0.7425, so the cap matters only if the factors are raised.
    return std::min(1.0, strengthFactors[std::size_t(strengthStep() + 1)] * 0.55);
}
double BackdropSettings::scale() const { return sizeFactors[std::size_t(sizeStep() + 1)]; }

bool BackdropSettings::isDefault() const
{
    return animate() && showsYear() && showsTitle() && showsColours() && speedStep() == 0 && strengthStep() == 0
        && sizeStep() == 0;
}

QVariantList BackdropSettings::menu() const
{
    QVariantList items{
        item(animate() ? QStringLiteral("Animation Off") : QStringLiteral("Animation On"), QStringLiteral("animate")),
        item(showsTitle() ? QStringLiteral("Title Off") : QStringLiteral("Title On"), QStringLiteral("title")),
        item(showsYear() ? QStringLiteral("Hide Year") : QStringLiteral("Show Year"), QStringLiteral("year")),
        item(showsColours() ? QStringLiteral("Colours Off") : QStringLiteral("Colours On"), QStringLiteral("colours")),
        item({}, {}),
    };
    // Offers just the directions that still have room: step 0 lists both entries, -1 only the "+"
    // one and 1 only the "-" one. A divider closes the group.
    const auto pair = [&items](int step, const QString &down, const QString &up, const QString &name) {
        if (step >= 0)
            items << item(down, name + QStringLiteral("-"));
        if (step <= 0)
            items << item(up, name + QStringLiteral("+"));
        items << item({}, {});
    };
    pair(speedStep(), QStringLiteral("Slower"), QStringLiteral("Faster"), QStringLiteral("speed"));
    pair(strengthStep(), QStringLiteral("Fainter"), QStringLiteral("Brighter"), QStringLiteral("strength"));
    pair(sizeStep(), QStringLiteral("Smaller Title"), QStringLiteral("Bigger Title"), QStringLiteral("size"));
    items << item(QStringLiteral("Reset to Default"), QStringLiteral("reset"), !isDefault());
    return items;
}

// The names must match those built in menu(). An unknown name, or a divider's empty one, does
// nothing, and a step past the end is clamped by setStep().
void BackdropSettings::perform(const QString &action)
{
    if (action == QLatin1String("animate"))
        setAnimate(!animate());
    else if (action == QLatin1String("title"))
        setShowsTitle(!showsTitle());
    else if (action == QLatin1String("year"))
        setShowsYear(!showsYear());
    else if (action == QLatin1String("colours"))
        setShowsColours(!showsColours());
    else if (action == QLatin1String("speed-"))
        setSpeedStep(speedStep() - 1);
    else if (action == QLatin1String("speed+"))
        setSpeedStep(speedStep() + 1);
    else if (action == QLatin1String("strength-"))
        setStrengthStep(strengthStep() - 1);
    else if (action == QLatin1String("strength+"))
        setStrengthStep(strengthStep() + 1);
    else if (action == QLatin1String("size-"))
        setSizeStep(sizeStep() - 1);
    else if (action == QLatin1String("size+"))
        setSizeStep(sizeStep() + 1);
    else if (action == QLatin1String("reset"))
        resetToDefault();
}

void BackdropSettings::resetToDefault()
{
    if (isDefault())
        return;
    // Writes directly instead of calling the setters, so listeners get one changed() after all
    // seven values are in place rather than one per value.
    QSettings settings;
    for (const char *key : {animateKey, yearKey, titleKey, coloursKey})
        UserDefaults::set(settings, QLatin1String(key), true);
    for (const char *key : {speedKey, strengthKey, sizeKey})
        UserDefaults::set(settings, QLatin1String(key), 0);
    emit changed();
}

QList<QPointF> BackdropSettings::meshPoints(double t)
{
    constexpr double tau = 2 * std::numbers::pi;
    const auto f = [](double v) { return double(float(v)); }; // kept in single precision
    // Corners stay fixed, edge points slide along their own edge between 0.2 and 0.8, and the
    // centre moves both ways between 0.16 and 0.84, so no point leaves the unit square. The
    // differing periods (6, 28/3, 22/3, 26/3, 20/3 and 10) bring the whole pattern back only after
    // 60060 units of t.
    const double x1 = f(0.5 + 0.3 * std::sin(tau * t / 6));
    const double y3 = f(0.5 + 0.3 * std::sin(tau * t / (28.0 / 3) + 1));
    const double x4 = f(0.5 + 0.34 * std::sin(tau * t / (22.0 / 3) + 2));
    const double y4 = f(0.5 + 0.34 * std::sin(tau * t / (26.0 / 3)));
    const double y5 = f(0.5 + 0.3 * std::sin(tau * t / (20.0 / 3) + 3));
    const double x7 = f(0.5 + 0.3 * std::sin(tau * t / 10 + 4));
    return {{0, 0}, {x1, 0}, {1, 0}, {0, y3}, {x4, y4}, {1, y5}, {0, 1}, {x7, 1}, {1, 1}};
}

QVariantList BackdropSettings::meshPointList(double t) const
{
    QVariantList list;
    for (const QPointF &p : meshPoints(t))
        list << p;
    return list;
}

double BackdropSettings::bounce(double v, double r)
{
    // Written as a negation so that NaN is caught along with zero and negative ranges, for which
    // fmod() would be useless.
    if (!(r > 0))
        return 0;
    // One round trip is 2r long. With r = 10, a v of 13 gives 7 on the way back, and 25 gives 5 on
    // the next way out.
    const double q = std::fmod(v, 2 * r);
    return q <= r ? q : 2 * r - q;
}

double BackdropSettings::titleBase(const QString &title, double width)
{
    const double c = double(title.size()) * 0.58;
    const double w = 0.8 * width;
    // The limit of 8 falls between 13 characters (7.54) and 14 (8.12). Both formulas agree at
    // exactly 8, so the size does not jump there, and an empty title never divides by zero. At
    // width 400, 20 characters give 320 / 11.6, about 27.6, and a short title gives 40.
    const double base = c >= 8 ? w / c : w * 0.125;
    return std::clamp(base, 22.0, 64.0);
}
