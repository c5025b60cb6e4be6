#pragma once

#include "appmodelview.h"
#include "songmetadata.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The Song Info popover: one library song as the player holds it when the view opens,
// its editable fields (text tags, numbers as typed, favourite and dislike, the Comments
// without the tag block), its read-only facts and the star rating. Save writes only what
// changed through the model, which registers the "Song Info" undo step; a rating takes
// effect at once. The state lives as long as the popover.
class SongInfoView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString songID READ songID WRITE setSongID NOTIFY songIDChanged)
    // "notInLibrary", "loading", "loadFailed" or "editing" (saving is a flag of editing).
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool inLibrary READ inLibrary NOTIFY changed)
    // 0…5 (a computed rating shows none), undefined for a song outside the library.
    Q_PROPERTY(QVariant stars READ stars NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Every field by name ("title" … "commentText" as texts, "favorited", "disliked").
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY fieldsChanged)
    // The fields differ from the values as loaded.
    Q_PROPERTY(bool edited READ edited NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    // Each {label, value}, in the player's order.
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString tagBlock READ tagBlock NOTIFY changed)
    // The genre menu: the first 60 of the palette's genres.
    Q_PROPERTY(QStringList genreMenu READ genreMenu NOTIFY changed)

public:
    static constexpr int genreMenuSize = 60;

    explicit SongInfoView(QObject *parent = nullptr);

    [[nodiscard]] const QString &songID() const { return m_songID; }
    // A new song starts over: its values are read again from the player.
    void setSongID(const QString &songID);

    [[nodiscard]] QString state() const;
    [[nodiscard]] bool inLibrary() const;
    [[nodiscard]] QVariant stars() const;
    [[nodiscard]] QString loadError() const { return m_loadError.value_or(QString()); }
    [[nodiscard]] QString saveError() const { return m_saveError.value_or(QString()); }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QVariantMap fields() const;
    [[nodiscard]] bool edited() const { return m_details && m_edit != m_details->edit; }
    [[nodiscard]] bool canSave() const { return edited() && !m_saving; }
    [[nodiscard]] QString saveTitle() const;
    [[nodiscard]] QVariantList facts() const;
    [[nodiscard]] QString tagBlock() const { return m_details ? m_details->tagBlock : QString(); }
    [[nodiscard]] QStringList genreMenu() const;

    [[nodiscard]] const SongMetadata::SongEdit &edit() const { return m_edit; }
    [[nodiscard]] const std::optional<SongMetadata::SongDetails> &details() const { return m_details; }

    // A text field by name; line breaks are kept only in the Comments, the one field of
    // the player that holds several lines. Unknown names change nothing.
    Q_INVOKABLE void setField(const QString &name, const QVariant &value);
    // The star control: a click on the current stars clears them; counts the use.
    Q_INVOKABLE void rate(int stars);
    // Saves the edit (Return); closes the view when it worked, else shows why.
    Q_INVOKABLE void save();
    // Cancel or Escape: closes; nothing is written.
    Q_INVOKABLE void cancel();

signals:
    void songIDChanged();
    void changed();
    void fieldsChanged();
    // The view has done its work: the popover closes.
    void dismissRequested();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void load();
    void loaded(quint64 generation, const std::optional<SongMetadata::SongDetails> &details, const QString &error);
    void saved(const std::optional<QString> &error);

    QString m_songID;
    quint64 m_generation = 0;
    bool m_loadStarted = false;
    std::optional<SongMetadata::SongDetails> m_details;
    SongMetadata::SongEdit m_edit;
    std::optional<QString> m_loadError;
    std::optional<QString> m_saveError;
    bool m_saving = false;
};
