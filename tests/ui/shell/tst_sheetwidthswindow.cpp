// Every sheet and alert that asks before an action or tells a failure, in every window of
// the app: the confirm sheets found by their component, and Guru Discover's notices built
// on a popup of their own. Each is opened with its longest texts (every count at four
// digits, the longest failure message), in the window at its size and in the window made
// narrow: the sheet is as wide as its content asks while the window has room, lies wholly
// inside the window, and no line of its texts ends inside a word or runs past its width.
// A table of what was seen goes to the log, screenshots to $SCREENSHOT_DIR, and any warning
// fails. The app model with the Music stand-in and the web stand-in's catalogue, under Xvfb.
#include "../guru/guruwindowtest.h"
#include "../windowsheets.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

class TestSheetWidthsWindow : public GuruWindowTest
{
    Q_OBJECT

    // The narrowest a sheet may be while its window has room: the sheets are made for a
    // question, a message of a few lines and two buttons side by side.
    static constexpr qreal narrowestSheet = 400;
    // The sheet's distance from the window's edges when the window is narrow.
    static constexpr qreal windowMargin = 16;

    static QString nameOf(const QObject *sheet)
    {
        return sheet->objectName().isEmpty() ? QString::fromLatin1(sheet->metaObject()->className()).section(u'_', 0, 0)
                                             : sheet->objectName();
    }
    // The sheets of the window: every confirm sheet, and the alerts of Guru Discover. A sheet
    // over a sheet that is not shown (the other care sheet) is left out.
    static QList<QPointer<QObject>> sheetsOf(QQuickWindow *window)
    {
        return WindowSheets::sheetsOf(window, [](const QObject *o) {
            return WindowSheets::madeFrom(o, "ConfirmSheet")
                || (o->inherits("QQuickPopup") && (o->objectName() == "addedNotice"_L1 || o->objectName() == "confirmRemove"_L1));
        });
    }
    // The texts drawn in the sheet.
    static QList<QQuickItem *> textsOf(QObject *sheet)
    {
        QList<QQuickItem *> texts;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->inherits("QQuickText") && !at->property("text").toString().isEmpty())
                texts << at;
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        if (auto *content = sheet->property("contentItem").value<QQuickItem *>())
            walk(content);
        return texts;
    }
    // The sheet's title: its text in the largest type.
    static QQuickItem *titleOf(const QList<QQuickItem *> &texts)
    {
        QQuickItem *title = nullptr;
        for (QQuickItem *text : texts) {
            if (!title || text->property("font").value<QFont>().pixelSize() > title->property("font").value<QFont>().pixelSize())
                title = text;
        }
        return title;
    }
    // The longest the text can be: every count in it at four digits. A text that is a
    // number alone is a step's number, not a count.
    static QString longest(const QString &text)
    {
        static const QRegularExpression count(u"[0-9]+"_s);
        static const QRegularExpression numberAlone(u"^[0-9]+$"_s);
        return numberAlone.match(text).hasMatch() ? text : QString(text).replace(count, u"9999"_s);
    }

    // The text's lines as the item lays them out: a document of the item's text, font, wrap
    // and width. Empty when no line ends inside a word or runs past the width; else what
    // the first such line shows.
    static QString brokenLine(QQuickItem *text)
    {
        // An elided text is cut short on purpose, with its ellipsis.
        if (text->property("elide").toInt() != Qt::ElideNone)
            return {};
        const QString content = text->property("text").toString();
        const int format = text->property("textFormat").toInt(); // Text.PlainText 0, RichText 1, AutoText 2, MarkdownText 3, StyledText 4
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(text->property("font").value<QFont>());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapMode(text->property("wrapMode").toInt()));
        doc.setDefaultTextOption(option);
        if (format == 3)
            doc.setMarkdown(content);
        else if (format == 1 || format == 4 || (format == 2 && Qt::mightBeRichText(content)))
            doc.setHtml(content);
        else
            doc.setPlainText(content);
        const qreal width = text->width();
        doc.setTextWidth(width);
        (void)doc.size(); // the document lays its lines out when first asked
        const QString shown = doc.toPlainText();
        const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'\'' || c == u'\u2019'; };
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int start = block.position() + line.textStart();
                const int end = start + line.textLength();
                const QString piece = shown.mid(start, line.textLength());
                if (line.naturalTextWidth() > width + 1)
                    return u"\""_s + piece + u"\" is wider than its text ("_s + QString::number(line.naturalTextWidth())
                        + u" px of "_s + QString::number(width) + u')';
                if (i + 1 < layout->lineCount() && end > start && end < shown.size() && inWord(shown.at(end - 1)) && inWord(shown.at(end)))
                    return u"\""_s + piece + u"\" ends inside a word"_s;
            }
        }
        return {};
    }

private slots:
    void initTestCase() { setUpWindows("sheetwidths"); }
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        for (const QString &id : Scenes::ids()) {
            if (QQuickWindow *w = scene(id))
                w->close();
        }
        settle(200); // a warning of the windows going has its chance to be printed
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
    void cleanupTestCase()
    {
        qInfo().noquote() << u"The sheets:\nwindow | sheet | window width | sheet width | lines of its title | a word broken\n"_s
                + m_table.join(u'\n');
        tearDownWindows();
    }

    // Each window's sheets opened one by one with their longest texts, the window at its
    // size and then made narrow.
    void everySheetAtItsWidth_data()
    {
        QTest::addColumn<QString>("window");
        const QStringList windows = WindowSheets::windowsWithSheets();
        for (const QString &id : windows)
            QTest::newRow(qPrintable(id)) << id;
    }
    void everySheetAtItsWidth()
    {
        QFETCH(QString, window);
        AppModel &model = *m_f->h.model;
        const QString id = window.section(u':', 0, 0);
        const QString care = window.section(u':', 1);
        QQuickWindow *w = openScene(id);
        QVERIFY(w);
        const QSize size = w->size();
        const auto restore = qScopeGuard([&] {
            WindowSheets::hideCareSheets(model);
            w->resize(size);
        });
        WindowSheets::showCareSheet(model, care);
        if (id == "settings"_L1)
            click(w, u"tab:Library"_s);
        settle(400); // the window and its page drawn before their sheets are looked for
        QList<QPointer<QObject>> sheets = sheetsOf(w);
        if (!care.isEmpty()) {
            sheets.removeIf([](const QPointer<QObject> &s) { return s->objectName() != "careConfirm"_L1; });
            QVERIFY2(!sheets.isEmpty(), "the care sheet's confirmation was not found");
        } else {
            sheets.removeIf([](const QPointer<QObject> &s) { return s->objectName() == "careConfirm"_L1; });
        }
        const int narrow = std::max(w->minimumWidth(), 360);
        QStringList problems;
        for (const int width : {size.width(), narrow}) {
            if (w->width() != width) {
                w->resize(width, size.height());
                QVERIFY(settleUntil([&] { return qRound(w->contentItem()->width()) == width; }));
                settle(300);
            }
            for (const QPointer<QObject> &sheet : std::as_const(sheets)) {
                const QString name = nameOf(sheet);
                if (name == "writeErrorAlert"_L1)
                    sheet->setProperty("message", u"9999 songs couldn't be updated: the song's Comments hold a tag block that was "
                                                  "changed by hand and can't be read; mend or remove it in Music's Get Info, then try again."_s);
                QMetaObject::invokeMethod(sheet, "open");
                QVERIFY2(settleUntil([&] { return sheet->property("opened").toBool(); }, 5000), qPrintable(name + u" did not open"_s));
                const QList<QQuickItem *> texts = textsOf(sheet);
                for (QQuickItem *text : texts)
                    text->setProperty("text", longest(text->property("text").toString()));
                settle(200); // the texts laid out again
                auto *popupItem = sheet->property("contentItem").value<QQuickItem *>()->parentItem();
                const QRectF place = sceneRect(popupItem);
                QQuickItem *title = titleOf(texts);
                QString broken;
                for (QQuickItem *text : texts) {
                    if (broken.isEmpty())
                        broken = brokenLine(text);
                }
                m_table << u"%1 | %2 | %3 | %4 | %5 | %6"_s.arg(window, name).arg(width).arg(place.width())
                               .arg(title ? title->property("lineCount").toInt() : 0)
                               .arg(broken.isEmpty() ? u"no"_s : u"yes: "_s + broken);
                QVERIFY(saveScreenshot(w, m_shots, u"sheet-%1-%2-%3.png"_s.arg(QString(window).replace(u':', u'-'), name).arg(width)));
                const qreal room = width - 2 * windowMargin;
                if (place.width() < std::min(narrowestSheet, room) - 1)
                    problems << u"%1 in a window %2 wide: %3 px wide"_s.arg(name).arg(width).arg(place.width());
                if (!QRectF(0, 0, w->width(), w->height()).contains(place))
                    problems << u"%1 in a window %2 wide: lies outside it, at %3,%4 %5×%6"_s.arg(name).arg(width)
                                    .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
                if (!broken.isEmpty())
                    problems << u"%1 in a window %2 wide: %3"_s.arg(name).arg(width).arg(broken);
                for (QQuickItem *text : texts) {
                    const QRectF at = sceneRect(text);
                    if (at.left() < place.left() - 0.5 || at.right() > place.right() + 0.5)
                        problems << u"%1 in a window %2 wide: \"%3\" runs out of the sheet"_s.arg(name).arg(width)
                                        .arg(text->property("text").toString());
                }
                QMetaObject::invokeMethod(sheet, "close");
                QVERIFY(settleUntil([&] { return !sheet || !sheet->property("visible").toBool(); }));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

private:
    QStringList m_table;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestSheetWidthsWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_sheetwidthswindow.moc"
