#pragma once

#include "appmodelview.h"
#include "keyedlistmodel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct PaletteName;

// The shown song's names as pills by section, for the this-song panel: the names the
// name panels show plus the song's own names they hide (marked purple, "Hidden in your
// shown list, but this song has it"), each in the state the song gives it. Folding and
// the all-genres list are kept under the fold scope "song:" in the user defaults the
// What-to-play panel uses too, so the two panels fold independently.
//
// `sections` rows: {key, section, title, help, folded}; each section's items (itemsOf):
// {key, kind ("pill"/"marker"/"more"), nameKey, title, pillState, help, accent, opacity}.
class SongNamesModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KeyedListModel *sections READ sections CONSTANT)

public:
    explicit SongNamesModel(QObject *parent = nullptr);

    [[nodiscard]] KeyedListModel *sections() const { return m_sections; }
    Q_INVOKABLE [[nodiscard]] KeyedListModel *itemsOf(const QString &section) const;

    // The keys of the shown song's hidden names that get the purple accent.
    [[nodiscard]] QSet<QString> hiddenKeys() const;
    [[nodiscard]] bool isFolded(const QString &section) const;
    [[nodiscard]] bool showsAllGenres() const;
    // The tip of a name that can't be written as a tag: why not, as the name rule says.
    [[nodiscard]] static QString untaggableHelp(const QString &name);
    // The tip of a name Claude suggested: "Suggested by Claude: " and its reason, a sentence
    // of its own, then " Click to make it your tag."; without a reason, no colon.
    [[nodiscard]] static QString claudeHelp(const QString &reason);

    // A pill's click: moves the mark of the song the pills were drawn for, and only while
    // the model still shows that song (a click never lands on the next one).
    Q_INVOKABLE void toggle(const QString &nameKey);
    Q_INVOKABLE void toggleFold(const QString &section);
    Q_INVOKABLE void toggleAllGenres();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] QVariantMap pill(const PaletteName &name, const QSet<QString> &hidden, bool searching) const;
    KeyedListModel *itemsFor(const QString &section);

    KeyedListModel *m_sections = nullptr;
    QString m_songID; // the song the pills are drawn for
    QHash<QString, KeyedListModel *> m_items;
};
