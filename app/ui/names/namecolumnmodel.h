#pragma once

#include "keyedlistmodel.h"

#include "appmodelview.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppModel;
class NameKey;
struct PaletteName;

// One column of the Edit Names sheet: a section's names split into the shown ones (in
// their pill order, draggable) and the hidden ones (sorted), both narrowed by the sheet's
// search; ticking, sorting, dragging, adding, moving and deleting go to the model, and
// the outcome of an add or a move is kept as the column's note.
class NameColumnModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // Whether the column is on screen. An inactive column does not follow the library: it
    // builds its rows again when it becomes active (a closed sheet costs nothing while
    // the library loads or changes), and drops the note of its last opening.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(KeyedListModel *shownRows READ shownRows CONSTANT)
    Q_PROPERTY(KeyedListModel *hiddenRows READ hiddenRows CONSTANT)
    Q_PROPERTY(QString shownCountText READ shownCountText NOTIFY rowsChanged)
    Q_PROPERTY(QString sortMode READ sortMode NOTIFY rowsChanged)
    Q_PROPERTY(QString hiddenHeader READ hiddenHeader NOTIFY rowsChanged)
    Q_PROPERTY(QString addPrompt READ addPrompt NOTIFY sectionChanged)
    Q_PROPERTY(QStringList moveTargets READ moveTargets NOTIFY sectionChanged)
    Q_PROPERTY(bool dragEnabled READ dragEnabled NOTIFY searchChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool noteIsError READ noteIsError NOTIFY noteChanged)

public:
    explicit NameColumnModel(QObject *parent = nullptr);

    [[nodiscard]] QString section() const { return m_section; }
    void setSection(const QString &section);
    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString &search);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] KeyedListModel *shownRows() const { return m_shown; }
    [[nodiscard]] KeyedListModel *hiddenRows() const { return m_hidden; }
    [[nodiscard]] QString shownCountText() const;
    [[nodiscard]] QString sortMode() const;
    [[nodiscard]] QString hiddenHeader() const;
    [[nodiscard]] QString addPrompt() const;
    [[nodiscard]] QStringList moveTargets() const;
    [[nodiscard]] bool dragEnabled() const { return m_search.isEmpty(); }
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] bool noteIsError() const { return m_noteIsError; }

    // The group written beside a tag's name.
    [[nodiscard]] QString groupOf(const QString &key) const;

    Q_INVOKABLE void setShown(const QString &key, bool on);
    Q_INVOKABLE void chooseSortMode(const QString &raw);
    // A drop of a shown name before another one (empty: at the end). The name is moved by
    // its key: a sorted section first switches to Custom, which may bring back an older
    // custom order, and the places are then found in the order that holds after it.
    Q_INVOKABLE void moveShown(const QString &draggedKey, const QString &beforeKey);
    // Adds the typed name; true when the field and the sheet's search should be emptied.
    Q_INVOKABLE bool add(const QString &typed);
    Q_INVOKABLE void moveTo(const QString &key, const QString &targetSection);
    Q_INVOKABLE void deleteName(const QString &key);

signals:
    void sectionChanged();
    void searchChanged();
    void activeChanged();
    void rowsChanged();
    void noteChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void setNote(const QString &text, bool isError);
    [[nodiscard]] bool passes(const PaletteName &name) const;
    [[nodiscard]] QVariantMap row(const PaletteName &name, bool shown, const QSet<NameKey> &inUse) const;

    QString m_section;
    QString m_search;
    KeyedListModel *m_shown = nullptr;
    KeyedListModel *m_hidden = nullptr;
    QString m_note;
    bool m_noteIsError = false;
    bool m_active = true;
    // Rows not built while inactive.
    bool m_stale = false;
};
