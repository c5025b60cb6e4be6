/*
 * Presents one help topic at a time as data for a view. setTopic() looks the topic up, and
 * rebuild() turns its parts into maps with styled text, split key combinations and an anchor for
 * each part, then keeps the result in m_parts. The search text is held separately and does not
 * cause a rebuild.
 */
#include "helppagemodel.h"

#include "helptext.h"
#include "helpwindowmodel.h"

namespace {

QString kindName(HelpPart::Kind kind)
{
    switch (kind) {
    case HelpPart::Kind::bullets:
        return QStringLiteral("bullets");
    case HelpPart::Kind::keys:
        return QStringLiteral("keys");
    case HelpPart::Kind::about:
        return QStringLiteral("about");
    case HelpPart::Kind::feedback:
        return QStringLiteral("feedback");
    }
    return {};
}

} // namespace

// HelpTopic::all() has to hold at least one topic, since first() needs an entry.
HelpPageModel::HelpPageModel(QObject *parent) : QObject(parent), m_topic(HelpTopic::all().first())
{
    rebuild();
}

bool HelpPageModel::highlights(const QString &item, const QString &query)
{
    // An empty query has to be ruled out first, because contains() is true for an empty string.
    return !query.isEmpty() && item.toLower().contains(query.toLower());
}

// Splits at spaces and marks the words that merely join keys. "A / B" gives three tokens with the
// slash as connector; "A/B" stays one ordinary token.
QVariantList HelpPageModel::keyTokens(const QString &keys)
{
    QVariantList tokens;
    for (const QString &token : keys.split(u' ', Qt::SkipEmptyParts)) {
        const bool connector = token == u"\u2026" || token == u"/" || token == u"or";
        tokens << QVariantMap{{QStringLiteral("text"), token}, {QStringLiteral("connector"), connector}};
    }
    return tokens;
}

// A heading gives an anchor that survives a change in the order of parts. Other parts fall back on
// their index, so one at index 2 gets "p2".
QString HelpPageModel::anchor(const HelpPart &part, qsizetype index)
{
    const bool headed = part.kind == HelpPart::Kind::keys || part.kind == HelpPart::Kind::bullets;
    if (headed && part.heading)
        return QStringLiteral("h:") + *part.heading;
    return QStringLiteral("p") + QString::number(index);
}

void HelpPageModel::setTopic(const QString &id)
{
    if (id == m_topic.id)
        return;
    m_topic = HelpWindowModel::topicFor(id);
    emit topicChanged();
    rebuild();
}

void HelpPageModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
}

void HelpPageModel::rebuild()
{
    QVariantList parts;
    for (qsizetype i = 0; i < m_topic.parts.size(); ++i) {
        const HelpPart &part = m_topic.parts.at(i);
        QVariantList items;
        for (const QString &item : part.items)
            items << QVariantMap{{QStringLiteral("text"), HelpText::styled(item)}, {QStringLiteral("raw"), item}};
        QVariantList keys;
        for (const auto &[combination, description] : part.keys)
            keys << QVariantMap{{QStringLiteral("tokens"), keyTokens(combination)},
                                {QStringLiteral("description"), description}};
        parts << QVariantMap{{QStringLiteral("kind"), kindName(part.kind)},
                             {QStringLiteral("heading"), part.heading.value_or(QString())},
                             {QStringLiteral("anchor"), anchor(part, i)},
                             {QStringLiteral("items"), items},
                             {QStringLiteral("keys"), keys}};
    }
    m_parts = parts;
    emit partsChanged();
}

QVariantList HelpPageModel::related() const
{
    QVariantList buttons;
    for (const QString &id : m_topic.related) {
        // An id with no matching topic is skipped and gives no button.
        if (const auto topic = HelpTopic::find(id))
            buttons << QVariantMap{{QStringLiteral("id"), topic->id}, {QStringLiteral("title"), topic->title},
                                   {QStringLiteral("icon"), topic->icon}};
    }
    return buttons;
}

QString HelpPageModel::anchorOf(const QString &heading) const
{
    if (heading.isEmpty())
        return {};
    for (qsizetype i = 0; i < m_topic.parts.size(); ++i) {
        const HelpPart &part = m_topic.parts.at(i);
        // Accepts the same two kinds as anchor(), so the result is an "h:" anchor; for a repeated
        // heading the first part is taken.
        if (part.heading == heading && (part.kind == HelpPart::Kind::bullets || part.kind == HelpPart::Kind::keys))
            return anchor(part, i);
    }
    return {};
}
