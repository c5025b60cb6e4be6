#pragma once

#include "caresheet.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// The Delete 1★ Songs sheet: every library song the user rated one star, ticked for
// deletion except the ones the user unticks (and the playing song); the delete saves a
// list of the songs next to the backups first, asks the player to delete, reads the
// library again and says what the player really removed. A ticked song that is playing
// when the delete starts is skipped, and the summary names it. The list is taken when the
// sheet opens; at the delete only the ticked songs that are still rated one star by the
// user go, so a song re-rated meanwhile is kept: through the app, it is left out at
// once; in the player itself, the player's own rating read just before the delete keeps
// it, and the summary and the list file say so.
class DeleteOneStarSheet : public CareSheet
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY changed)
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmButton READ confirmButton NOTIFY changed)
    Q_PROPERTY(QString busyTitle READ busyTitle NOTIFY changed)
    // The list file saved by the last successful save in this sheet; "" before.
    Q_PROPERTY(QString savedList READ savedList NOTIFY changed)
    Q_PROPERTY(QString playingID READ playingID NOTIFY changed)

public:
    explicit DeleteOneStarSheet(QObject *parent = nullptr);

    // Rated one star by the user (not computed).
    [[nodiscard]] static bool isOneStar(const Track &track);

    [[nodiscard]] const QSet<QString> &keep() const { return m_keep; }
    [[nodiscard]] QList<CareRow> ticked() const;
    [[nodiscard]] int tickedCount() const;
    [[nodiscard]] QString chipText() const;
    [[nodiscard]] QString deleteTitle() const;
    [[nodiscard]] QString confirmTitle() const;
    [[nodiscard]] QString confirmButton() const;
    [[nodiscard]] QString busyTitle() const;
    [[nodiscard]] QString savedList() const { return m_savedList.value_or(QString()); }
    [[nodiscard]] QString playingID() const;

    // The one-star songs of the library, the playing one unticked.
    Q_INVOKABLE void load();
    Q_INVOKABLE void setTicked(const QString &id, bool on);
    Q_INVOKABLE void tickAll();
    Q_INVOKABLE void untickAll();
    // The dialog's destructive button.
    Q_INVOKABLE void startDelete();
    // Shows the saved list in the file manager, or opens its folder when none answers.
    Q_INVOKABLE void showList();
    // How long a file manager has to answer before the folder opens instead.
    static constexpr std::chrono::milliseconds showListTimeout{3000};
    // The "Added" column's date format: year, abbreviated month and day as the locale
    // orders and separates them.
    [[nodiscard]] static QString addedFormat(const QLocale &locale);

    // Writes the list file of these songs into the backups folder; returns its path.
    // Throws JsonFile::WriteError.
    [[nodiscard]] static QString saveList(const QList<Track> &songs, const QDateTime &now);
    // "deleted-1star-2025-01-31T094512.json" for that moment in UTC.
    [[nodiscard]] static QString listFileName(const QDateTime &now);

signals:
    // The delete ran to its end (for tests and the log).
    void deleteFinished();
    // Show List ended: the file manager showed the file (true), or the folder was opened.
    void listShown(bool inFileManager);

protected:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] QVariantMap extraCells(const CareRow &row) const override;

private:
    // `asked`: the songs the player was asked to delete, less those it kept because the
    // user re-rated them there (`reRated` of them); `skipped`: the words on the ticked
    // song left out because it played, "" when none was.
    void finishDelete(QStringList asked, qsizetype reRated, std::optional<QString> failure,
                      std::optional<QString> unread, const QString &skipped);
    // "Skipped “<title>”: it is playing."
    [[nodiscard]] static QString skippedText(const QString &title);

    QSet<QString> m_keep;
    std::optional<QString> m_savedList;
    bool m_loaded = false;
    QString m_playing;
};
