/*
 * Maps a pill state to the colours, icon and line styles it is drawn with. QML calls triPill(),
 * which turns its loosely typed arguments into a valid state and colour for look(); there the
 * state fills in the look first and a valid accent then overrides part of it.
 */
#include "pilllooks.h"

#include "theme.h"

TriPillLook PillLooks::look(PillState::Value state, const QColor &accent)
{
    // Cases set only what differs, so icon, strike and dash keep the struct's defaults where a
    // case leaves them out.
    TriPillLook l;
    l.titleColor = Theme::text();
    switch (state) {
    case PillState::Off:
        l.fill = Theme::control();
        l.border = Theme::controlBorder();
        break;
    case PillState::Include:
        l.icon = QStringLiteral("checkmark");
        l.iconHeavy = true;
        l.iconColor = Theme::green();
        l.fill = Theme::alpha(Theme::green(), 0.16);
        l.border = Theme::green();
        break;
    case PillState::Exclude:
        l.icon = QStringLiteral("minus");
        l.iconHeavy = true;
        l.iconColor = Theme::red();
        l.titleColor = Theme::textSecondary();
        l.struck = true;
        l.strikeColor = Theme::alpha(Theme::red(), 0.8);
        l.fill = Theme::alpha(Theme::red(), 0.12);
        l.border = Theme::red();
        break;
    case PillState::Library:
        l.icon = QStringLiteral("checkmark");
        l.iconHeavy = true;
        l.iconColor = Theme::green();
        l.fill = Theme::alpha(Theme::green(), 0.06);
        l.border = Theme::green();
        l.dashed = true;
        break;
    case PillState::Suggested:
        l.icon = QStringLiteral("sparkles");
        l.iconColor = Theme::orange();
        l.fill = Theme::alpha(Theme::orange(), 0.16);
        l.border = Theme::orange();
        break;
    case PillState::Claude:
        l.icon = QStringLiteral("wand.and.sparkles");
        l.iconColor = Theme::orange();
        l.titleColor = Theme::orange();
        l.fill = Qt::transparent;
        l.border = Theme::orange();
        l.dashed = true;
        break;
    }
    // The accent replaces fill and border only; icon and title colours still tell the state.
    // Exclude gets the fainter fill, 0.10 against 0.18, as it also does without an accent.
    if (accent.isValid()) {
        l.fill = Theme::alpha(accent, state == PillState::Exclude ? 0.10 : 0.18);
        l.border = accent;
    }
    return l;
}

TriPillLook PillLooks::triPill(int state, const QVariant &accent) const
{
    // Unknown numbers from QML become Off. The check relies on Off being the lowest and Claude the
    // highest value, so a state added outside that range would be drawn as Off.
    if (state < PillState::Off || state > PillState::Claude)
        state = PillState::Off;
    // Only a variant holding exactly a QColor counts. An undefined value or a colour name in a
    // string gives an invalid colour, which look() takes as no accent.
    const QColor color = accent.metaType() == QMetaType::fromType<QColor>() ? accent.value<QColor>() : QColor();
    return look(PillState::Value(state), color);
}
