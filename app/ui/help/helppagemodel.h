#pragma once

#include "helptopic.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What one help page draws for its topic: the header, one block per part (bullets as
// styled text, the search highlight asked per bullet, key rows split into key caps, the cards), the
// "See also" row and the place a heading request scrolls to.
class HelpPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString title READ title NOTIFY topicChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY topicChanged)
    Q_PROPERTY(QColor color READ color NOTIFY topicChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY topicChanged)
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(bool hasRelated READ hasRelated NOTIFY topicChanged)
    Q_PROPERTY(QVariantList related READ related NOTIFY topicChanged)

public:
    explicit HelpPageModel(QObject *parent = nullptr);

    // A bullet is highlighted when the query, as typed, is in it (both lowercased, the
    // Markdown markers included). The page asks per bullet, so typing rebuilds nothing.
    Q_INVOKABLE [[nodiscard]] static bool highlights(const QString &item, const QString &query);
    // The tokens of a key combination: each {text, connector}; "…", "/" and "or" join keys.
    [[nodiscard]] static QVariantList keyTokens(const QString &keys);
    // The scroll anchor of a part: "h:" and its heading, else "p" and its position.
    [[nodiscard]] static QString anchor(const HelpPart &part, qsizetype index);

    [[nodiscard]] QString topic() const { return m_topic.id; }
    void setTopic(const QString &id);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] QString title() const { return m_topic.title; }
    [[nodiscard]] QString icon() const { return m_topic.icon; }
    [[nodiscard]] QColor color() const { return m_topic.color; }
    [[nodiscard]] QString summary() const { return m_topic.summary; }
    [[nodiscard]] QVariantList parts() const { return m_parts; }
    [[nodiscard]] bool hasRelated() const { return !m_topic.related.isEmpty(); }
    [[nodiscard]] QVariantList related() const;

    // The anchor a heading request scrolls to; empty when no part has that heading.
    Q_INVOKABLE [[nodiscard]] QString anchorOf(const QString &heading) const;

signals:
    void topicChanged();
    void queryChanged();
    void partsChanged();

private:
    void rebuild();

    HelpTopic m_topic;
    QString m_query;
    QVariantList m_parts;
};
