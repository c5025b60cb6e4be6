#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One part of a Help topic: a list of bullets (inline Markdown) under an optional heading,
// a table of keyboard shortcuts, or the place of the About or feedback card.
struct HelpPart
{
    enum class Kind { bullets, keys, about, feedback };

    Kind kind = Kind::bullets;
    std::optional<QString> heading;
    QStringList items; // bullets
    QList<QPair<QString, QString>> keys; // (keys as shown, what they do)

    [[nodiscard]] static HelpPart bullets(std::optional<QString> heading, QStringList items);
    [[nodiscard]] static HelpPart keyTable(QString heading, QList<QPair<QString, QString>> keys);
    [[nodiscard]] static HelpPart about();
    [[nodiscard]] static HelpPart feedback();
    friend bool operator==(const HelpPart &, const HelpPart &) = default;
};

// One page of the Help window, identified by its id. The content is fixed text, built once
// on first use.
struct HelpTopic
{
    QString id;
    QString title;
    QString icon; // symbol name
    QColor color;
    QString summary;
    QList<HelpPart> parts;
    QStringList related; // topic ids under "See also"

    // The 15 topics, group after group: "welcome" first, "shortcuts" last.
    [[nodiscard]] static const QList<HelpTopic> &all();
    // The topic with exactly this id; nothing for any other text (also "dashboard").
    [[nodiscard]] static std::optional<HelpTopic> find(const QString &id);
    // What the Help window's search looks in: title, summary, each part's heading (empty
    // when it has none) and bullets or key descriptions, joined by single blanks, lowercased.
    [[nodiscard]] QString searchText() const;
};

// A group of topics in the Help window's sidebar.
struct HelpGroup
{
    QString title;
    QList<HelpTopic> topics;

    // The five groups in sidebar order.
    [[nodiscard]] static const QList<HelpGroup> &all();
};
