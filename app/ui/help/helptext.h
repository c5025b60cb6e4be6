#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// The help's fixed texts as the views draw them, and the one way a help view opens a link.
// Inline Markdown (bold, italic, code spans, [text](address)) becomes Qt's styled text;
// everything else in the text is escaped first, so no markup can come from the text
// itself. Only web addresses (http, https) are ever made links or opened.
class HelpText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static HelpText *create(QQmlEngine *, QJSEngine *);

    // Styled text for a Text item with textFormat StyledText.
    Q_INVOKABLE [[nodiscard]] static QString styled(const QString &markdown);
    // Plain text escaped for a styled Text item (outside texts shown beside styled ones).
    Q_INVOKABLE [[nodiscard]] static QString escaped(const QString &plain);
    [[nodiscard]] static bool isWebAddress(const QUrl &url);
    // Opens a web address in the browser; anything else is refused (false).
    Q_INVOKABLE static bool openLink(const QString &address);

    // Opens an address the app built itself (the feedback mail link, the backups folder).
    static void openOwn(const QUrl &url);

private:
    using QObject::QObject;
};
