#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppModel;

// What the desktop can do with a song: copy "title — artist" with the song's link, or
// hand the same text to the desktop's mail program. The link is looked up once per song
// by the model (a song without one is shared as text alone); `busy` covers the look-up.
class ShareSong : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *appModel READ appModelObject WRITE setAppModel NOTIFY appModelChanged)
    Q_PROPERTY(QString songID READ songID WRITE setSongID NOTIFY songIDChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ShareSong(QObject *parent = nullptr);

    [[nodiscard]] QObject *appModelObject() const;
    void setAppModel(QObject *model);
    [[nodiscard]] QString songID() const { return m_songID; }
    void setSongID(const QString &id);
    [[nodiscard]] bool busy() const { return m_busy; }

    // "title — artist", then the link on its own line when there is one.
    [[nodiscard]] static QString text(const QString &title, const QString &artist, const QUrl &link);
    // mailto: with the title and artist as subject and the text as body.
    [[nodiscard]] static QUrl mailAddress(const QString &title, const QString &artist, const QUrl &link);

    Q_INVOKABLE void copy();
    Q_INVOKABLE void email();

signals:
    void appModelChanged();
    void songIDChanged();
    void busyChanged();
    // The text went to the clipboard or the mail program.
    void shared(const QString &text);

private:
    void share(bool byMail);
    void setBusy(bool on);

    QPointer<AppModel> m_model;
    QString m_songID;
    bool m_busy = false;
};
