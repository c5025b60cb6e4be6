#pragma once

// The sheets of the app's windows as the window tests look for them: the windows that have
// sheets (the main window once more for each of its care sheets), a care sheet shown by the
// model, and the sheets of a window found by their component.
#include "appmodel.h"
#include "scenes.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <functional>

namespace WindowSheets {

using namespace Qt::StringLiterals;

// Whether the object is made from the QML component of that name.
inline bool madeFrom(const QObject *item, const char *component)
{
    const QByteArray prefix = QByteArray(component) + "_QML";
    for (const QMetaObject *type = item->metaObject(); type; type = type->superClass()) {
        if (QByteArray(type->className()).startsWith(prefix))
            return true;
    }
    return false;
}

// Every window of the app that has sheets, and the main window as "main:unavailable" and
// "main:deleteOneStar" for its care sheets.
inline QStringList windowsWithSheets()
{
    QStringList windows = Scenes::ids();
    windows.removeAll(u"about"_s);
    windows << u"main:unavailable"_s << u"main:deleteOneStar"_s;
    return windows;
}

// The care sheet a name of windowsWithSheets() asks for ("unavailable", "deleteOneStar";
// none when empty) shown by the model.
inline void showCareSheet(AppModel &model, const QString &care)
{
    if (care == "unavailable"_L1)
        model.setShowingUnavailable(true);
    else if (care == "deleteOneStar"_L1)
        model.setShowingDeleteOneStar(true);
}
inline void hideCareSheets(AppModel &model)
{
    model.setShowingUnavailable(false);
    model.setShowingDeleteOneStar(false);
}

// The window's sheets, the objects isSheet takes among the window's and its content's
// children. A sheet over a sheet that is not shown (the other care sheet) is left out: it
// has nothing to ask.
inline QList<QPointer<QObject>> sheetsOf(QQuickWindow *window, const std::function<bool(const QObject *)> &isSheet)
{
    QList<QObject *> all = window->findChildren<QObject *>();
    for (QObject *o : window->contentItem()->findChildren<QObject *>()) {
        if (!all.contains(o))
            all << o;
    }
    QList<QPointer<QObject>> sheets;
    for (QObject *o : std::as_const(all)) {
        bool overHidden = false;
        for (QObject *p = o->parent(); p && !overHidden; p = p->parent())
            overHidden = p->inherits("QQuickPopup") && !p->property("visible").toBool();
        if (isSheet(o) && !overHidden)
            sheets << o;
    }
    return sheets;
}

} // namespace WindowSheets
