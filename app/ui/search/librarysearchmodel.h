#pragma once

#include "keyedlistmodel.h"

#include "appmodelview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppModel;
struct Track;

// The library search popover's side: the typed text, the model's best matches as rows
// (title, a details line, the cover's stand-in text), "No songs found", and the row
// actions: its buttons and its menu, the song menus' own entries and rules.
class LibrarySearchModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(KeyedListModel *results READ results CONSTANT)
    Q_PROPERTY(bool noSongsFound READ noSongsFound NOTIFY resultsChanged)
    Q_PROPERTY(bool canPlayNext READ canPlayNext NOTIFY canPlayNextChanged)

public:
    explicit LibrarySearchModel(QObject *parent = nullptr);

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] KeyedListModel *results() const { return m_results; }
    // At least two characters typed (not trimmed) and nothing found.
    [[nodiscard]] bool noSongsFound() const;
    // Play Next needs the queue running.
    [[nodiscard]] bool canPlayNext() const;

    // "artist · album · genre" without the empty ones, then one ★ per star.
    [[nodiscard]] static QString detailsLine(const Track &track);
    // "Play the album next", with ": " and the album when there is one.
    [[nodiscard]] static QString albumHelp(const QString &album);

    Q_INVOKABLE void playNext(const QString &songID);
    Q_INVOKABLE void playAlbumNext(const QString &songID);
    // Makes the song Guru Discover's only seed (the caller opens the window); no search.
    Q_INVOKABLE void guruDiscover(const QString &songID);
    Q_INVOKABLE void openInMusic(const QString &songID);
    // A row's context menu, and a menu action run for its song: the identifier of a window
    // to open, else "".
    Q_INVOKABLE [[nodiscard]] QVariantList rowMenu(const QString &songID) const;
    Q_INVOKABLE QString run(const QString &action, const QString &songID);

signals:
    void queryChanged();
    void resultsChanged();
    void canPlayNextChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    QString m_query;
    KeyedListModel *m_results = nullptr;
};
