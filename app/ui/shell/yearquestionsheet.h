#pragma once

#include "appmodel.h"
#include "appmodelview.h"

#include <QColor>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The sheet of original years to confirm: one question as a card, several as a table with
// tick boxes (medium and high ticked when the table first shows). Accepting writes the
// years through the model; rejecting drops the questions unwritten.
class YearQuestionSheet : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(bool isCard READ isCard NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(QStringList ticked READ tickedList NOTIFY changed)
    Q_PROPERTY(int tableHeight READ tableHeight NOTIFY changed)
    Q_PROPERTY(QString selectAllTitle READ selectAllTitle NOTIFY changed)
    Q_PROPERTY(QString acceptSelectedTitle READ acceptSelectedTitle NOTIFY changed)
    Q_PROPERTY(bool selectionActionsEnabled READ selectionActionsEnabled NOTIFY changed)

public:
    explicit YearQuestionSheet(QObject *parent = nullptr);

    // 30 per question + 230, within 340...620.
    [[nodiscard]] static int tableHeightFor(int questions);
    [[nodiscard]] static QString levelName(YearConfidence confidence);
    [[nodiscard]] static QColor cardColour(YearConfidence confidence);
    // The card's sentence under the field box.
    [[nodiscard]] static QString explanation(const AppModel::YearQuestion &q);

    [[nodiscard]] bool showing() const { return !m_questions.isEmpty(); }
    [[nodiscard]] bool isCard() const { return m_questions.size() == 1; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QVariantMap card() const;
    [[nodiscard]] QStringList tickedList() const;
    [[nodiscard]] int tableHeight() const { return tableHeightFor(int(m_questions.size())); }
    [[nodiscard]] QString selectAllTitle() const;
    [[nodiscard]] QString acceptSelectedTitle() const;
    [[nodiscard]] bool selectionActionsEnabled() const { return !m_ticked.isEmpty(); }

    Q_INVOKABLE void setTicked(const QString &id, bool on);
    Q_INVOKABLE void selectAllOrNone();
    Q_INVOKABLE void rejectSelected();
    Q_INVOKABLE void acceptSelected();
    Q_INVOKABLE void acceptAll();
    // Close, Skip, Escape and any other dismissal: drops every remaining question unsaved.
    Q_INVOKABLE void close();
    // The card's Save.
    Q_INVOKABLE void save();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] QStringList allIDs() const;

    QList<AppModel::YearQuestion> m_questions;
    QSet<QString> m_ticked;
    bool m_defaultTicksApplied = false;
};
