#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The one formatting of each kind of value the views show.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A song count with the user's locale grouping: 1,234.
    Q_INVOKABLE [[nodiscard]] static QString count(qint64 n);
    // Outside text (a song's title, a name) made safe to splice into styled text: it shows
    // as it is, never as markup.
    Q_INVOKABLE [[nodiscard]] static QString escaped(const QString &text) { return text.toHtmlEscaped(); }
    // The text cut for setting its digits at one width: each digit 0-9 a run of its own,
    // each stretch between digits one run, so that its letters keep their kerning.
    // "In 3:08" gives "In ", "3", ":", "0", "8".
    Q_INVOKABLE [[nodiscard]] static QStringList digitRuns(const QString &text);
};
