#pragma once

#include "appstatus.h"
#include "tagentry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// The one place a failed save of a state file or of the preferences reaches the user.
// Every state file is written through JsonFile, which keeps the bytes of a failed write (the
// preferences, their store's way to write them again); this object hears of it, tells the
// user once, in a lasting notice, what could not be saved, why and what happens now, writes
// the waiting files again every minute until they are on disk, and then says they are
// saved. Main thread.
class SaveNotice : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 retryMs = 60'000;

    // The topics of the lasting notices this posts: the files waiting now (their failure,
    // then that they are saved), and what the last quit could not save.
    static inline const QString unsavedTopic = QStringLiteral("unsaved");
    static inline const QString lastQuitTopic = QStringLiteral("lastQuit");
    using Post = std::function<void(const QString &topic, const AppStatus &notice)>;

    // Notices go to `post` with their topic; the retries sleep on the clock, which must
    // outlive this.
    SaveNotice(Clock *clock, Post post, QObject *parent = nullptr);
    ~SaveNotice() override;

    // What the user is told, for the files waiting now: what could not be saved and
    // why, in the user's words. Empty when nothing waits.
    [[nodiscard]] QString failureTitle() const;
    [[nodiscard]] QString failureDetail() const;

    // The words for a state file ("your settings"), from its name.
    [[nodiscard]] static QString whatIs(const QString &path);
    // Why, and what happens now: "The disk is full. Tavorin keeps your changes and saves
    // them once there is room."
    [[nodiscard]] static QString whyAndWhatNow(int code, const QString &reason);

    // Quitting: a last write of whatever waits. What still fails is logged, and noted so
    // that the next start tells it. Returns the files not saved.
    QStringList saveBeforeQuit();
    // Starting: tells what the last quit could not save, once.
    void tellWhatTheLastQuitLeft();

    // A tag edit the quit could not get to the player: the song as the user knows it, the
    // whole set of entries meant for it, and why (in the user's words, no final stop).
    struct UnsavedTags
    {
        QString songID;
        QString title;
        QString artist;
        QList<TagEntry> entries;
        QString why;
    };
    // Their notice's topic, apart from the files' so that each is closed on its own.
    static inline const QString lastQuitTagsTopic = QStringLiteral("lastQuitTags");
    // Quitting: notes the tag edits for the next start (beside any still untold).
    static void noteTagsNotSavedAtQuit(const QList<UnsavedTags> &tags);
    // Starting, once the library is read: tells, once, the noted tag edits that the
    // player's songs do not hold. `comment` gives a song's Comments as read now (nothing:
    // not read, and the edit is told). An edit that reached the player after all (a write
    // that ended after the quit stopped waiting for it) is not told.
    void tellTagsTheLastQuitLeft(const std::function<std::optional<QString>(const QString &songID)> &comment);
    // The notice's detail for such edits.
    [[nodiscard]] static QString unsavedTagsDetail(const QList<UnsavedTags> &tags);

private:
    void refresh();
    QCoro::Task<> retryLoop();

    QPointer<Clock> m_clock;
    Post m_post;
    QStringList m_told; // the files told of since the last time everything was saved
    bool m_retrying = false;
    QStringList m_loggedAtQuit; // the files the quit logged as not saved
};
