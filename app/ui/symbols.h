#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The one table from the symbol names the views use to glyphs of the Material Icons font,
// which is embedded in the binary. Views draw a symbol with SymbolIcon { name: "…" }.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString family READ family CONSTANT)

public:
    explicit Symbols(QObject *parent = nullptr);

    // The font family of the icons; loads the embedded fonts on first use.
    [[nodiscard]] static QString family();
    // The glyph of a symbol name; nothing for a name the table does not know.
    [[nodiscard]] static std::optional<QChar> glyphOf(const QString &symbol);
    // Every symbol name of the table, for the check that the font holds each glyph.
    [[nodiscard]] static QStringList names();

    // The glyph as text; an unknown name logs a warning (a test then fails) and gives "".
    Q_INVOKABLE [[nodiscard]] QString glyph(const QString &symbol) const;
};
