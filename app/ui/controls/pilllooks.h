#pragma once

#include "pillstate.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// How a name pill draws one state: icon, colours, strike-through and border.
struct TriPillLook
{
    Q_GADGET
    QML_VALUE_TYPE(triPillLook)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool iconHeavy MEMBER iconHeavy)
    Q_PROPERTY(QColor iconColor MEMBER iconColor)
    Q_PROPERTY(QColor titleColor MEMBER titleColor)
    Q_PROPERTY(bool struck MEMBER struck)
    Q_PROPERTY(QColor strikeColor MEMBER strikeColor)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(bool dashed MEMBER dashed)

public:
    QString icon;           // symbol name; empty: no icon
    bool iconHeavy = false; // heavy (checkmark, minus) rather than bold
    QColor iconColor;
    QColor titleColor;
    bool struck = false;
    QColor strikeColor;
    QColor fill;            // transparent for none
    QColor border;
    bool dashed = false;    // 4 drawn, 3 gap

    friend bool operator==(const TriPillLook &, const TriPillLook &) = default;
};

// The look tables of the shared pills.
class PillLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The look of a name pill in a state; a valid accent replaces fill (10 % for exclude,
    // 18 % otherwise) and border colour, nothing else.
    [[nodiscard]] static TriPillLook look(PillState::Value state, const QColor &accent = {});
    // accent: a colour, or anything else (undefined) for none.
    Q_INVOKABLE [[nodiscard]] TriPillLook triPill(int state, const QVariant &accent) const;
};
