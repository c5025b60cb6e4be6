#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The small "Data from Last.fm" link and the opening of a song's Last.fm page.
class LastFmLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl homePage READ homePage CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QUrl homePage();
    // https://www.last.fm/music/<artist>/_/<title>, each part percent-encoded except
    // letters, digits, "-._~" and spaces, which become "+"; empty when either is empty.
    [[nodiscard]] static QUrl songUrl(const QString &artist, const QString &title);
    // The tooltip of a link with or without a song page.
    Q_INVOKABLE [[nodiscard]] static QString help(bool hasSongPage);

    // Opens the song's page, or the home page when there is none, in the browser.
    Q_INVOKABLE static void open(const QString &artist, const QString &title);
    // Opens the given page, or the home page for an empty address.
    Q_INVOKABLE static void openUrl(const QUrl &url);
};
