#pragma once

#include "keyedlistmodel.h"

#include <QColor>
#include <QHash>
#include "appmodelview.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;
struct PaletteName;

// The palette names as pill groups, one per section: open sections are rows (title, then
// a wrapping flow of pills, the hidden-genre part, the trailing pill, the sort cycler and
// the folded sections that follow), folded sections shrink to inline units that keep only
// the pills in use. Fold state and the all-genres mode live in the user defaults
// "collapsedSections" and "allGenresShown", shared by every instance (each keeps its own
// keys under its fold scope).
//
// `blocks` lists, in order: a flow of the leading folded units, the open rows, or one flow
// of every unit when nothing is open. Each block's `items` are the parts of its flow:
// "pill", "noVibe", "header" (a folded unit's inline title), "marker", "more", "cycler".
class NameGroupsModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString foldScope READ foldScope WRITE setFoldScope NOTIFY settingsChanged)
    Q_PROPERTY(bool collapsible READ collapsible WRITE setCollapsible NOTIFY settingsChanged)
    // The What-to-play panel's trailing "No Vibe" pill at the end of the Vibe section.
    Q_PROPERTY(bool noVibePill READ noVibePill WRITE setNoVibePill NOTIFY settingsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY settingsChanged)
    Q_PROPERTY(KeyedListModel *blocks READ blocks CONSTANT)

public:
    explicit NameGroupsModel(QObject *parent = nullptr);

    [[nodiscard]] QString foldScope() const { return m_foldScope; }
    void setFoldScope(const QString &scope);
    [[nodiscard]] bool collapsible() const { return m_collapsible; }
    void setCollapsible(bool on);
    [[nodiscard]] bool noVibePill() const { return m_noVibePill; }
    void setNoVibePill(bool on);
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] KeyedListModel *blocks() const { return m_blocks; }

    // The items model of a block.
    Q_INVOKABLE [[nodiscard]] KeyedListModel *itemsOf(const QString &blockKey) const;

    [[nodiscard]] QString trimmedSearch() const;
    [[nodiscard]] QSet<QString> collapsedKeys() const;
    [[nodiscard]] bool isFolded(const QString &section) const;
    [[nodiscard]] bool showsAllGenres() const;
    [[nodiscard]] bool isActive(const QString &key) const;
    [[nodiscard]] QList<PaletteName> hiddenGenres(const QList<PaletteName> &besides) const;

    Q_INVOKABLE void toggleFold(const QString &section);
    Q_INVOKABLE void toggleAllGenres();
    // The pill's click: cycles the name in the filter (the What-to-play panel's pills).
    Q_INVOKABLE void cycleName(const QString &key);
    Q_INVOKABLE void cycleNoVibe();
    // The context menu's Hide / Show.
    Q_INVOKABLE void toggleShown(const QString &key);
    // The sort cycler's click.
    Q_INVOKABLE void cycleSort(const QString &section);

    // Reads and writes a set of keys kept in one user default as "a,b,c".
    [[nodiscard]] static QSet<QString> readKeySet(const QString &defaultsKey);
    static void writeKeySet(const QString &defaultsKey, const QSet<QString> &keys);

signals:
    void settingsChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] QVariantMap pillItem(const PaletteName &name, const QString &section, double opacity) const;
    [[nodiscard]] QVariantMap headerItem(const QString &section, bool inlineUnit, bool first) const;
    [[nodiscard]] QList<QVariantMap> foldedUnit(const QString &section, const QList<PaletteName> &names,
                                                bool first) const;
    [[nodiscard]] int pillStateOf(const QString &key) const;
    [[nodiscard]] bool isShownKey(const QString &key) const;
    KeyedListModel *itemsFor(const QString &blockKey);

    QString m_foldScope;
    bool m_collapsible = true;
    bool m_noVibePill = false;
    KeyedListModel *m_blocks = nullptr;
    QHash<QString, KeyedListModel *> m_items;
    // Counting songs without a vibe walks the whole library: done again only when the
    // library or the sections change, not on every click.
    std::optional<int> m_noVibeCount;
};
