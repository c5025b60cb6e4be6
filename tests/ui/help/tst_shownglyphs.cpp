// Every character of the texts the app shows has a glyph in a font it draws with: the
// interface font embedded in the binary, or a font one of the packages scripts/bootstrap
// installs (the system's fallbacks: fontconfig on this machine may know more fonts, which a
// fresh machine does not have). The texts are Help's topics and groups, the guides, the
// welcome sheet, the feature catalogue and its "Try it" hints and tips, About, the menus,
// and every string literal of the QML views (their labels and tooltips). The symbols,
// drawn in the embedded icon font, are checked against that font. The test prints which
// font draws each character outside ASCII.
#include "../uimodelfixture.h"

#include "aboutinfo.h"
#include "featurecatalog.h"
#include "featuretryit.h"
#include "guidepanemodel.h"
#include "helptopic.h"
#include "menucommands.h"
#include "symbols.h"
#include "uifonts.h"
#include "welcomesheetmodel.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMetaProperty>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A text and where it is shown, for the failure's message.
struct Shown
{
    QString where;
    QString text;
};

void collect(QList<Shown> &into, const QString &where, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        into.append({where, value.toString()});
    else if (value.typeId() == QMetaType::QStringList)
        for (const QString &text : value.toStringList())
            into.append({where, text});
    else if (value.typeId() == QMetaType::QVariantList)
        for (const QVariant &v : value.toList())
            collect(into, where, v);
    else if (value.typeId() == QMetaType::QVariantMap)
        for (const QVariant &v : value.toMap())
            collect(into, where, v);
}

// Every text property of a view model, lists and maps of texts included.
void collectProperties(QList<Shown> &into, const QString &where, const QObject &object)
{
    const QMetaObject *meta = object.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        collect(into, where + u" › "_s + QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
}

// The string literals of a QML file, read simply: the text between a pair of quotes ('…'
// or "…") outside comments, with JavaScript's escapes. A literal that runs to the end of
// its line is reported in `error`: the reading went wrong there (a quote in a regular
// expression literal, say), so the test fails rather than check the wrong text.
QStringList qmlStrings(const QString &source, QString *error)
{
    QStringList strings;
    const qsizetype n = source.size();
    qsizetype i = 0;
    const auto lineAt = [&](qsizetype at) { return source.left(at).count(u'\n') + 1; };
    while (i < n) {
        const QChar c = source.at(i);
        if (c == u'/' && i + 1 < n && source.at(i + 1) == u'/') {
            while (i < n && source.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && source.at(i + 1) == u'*') {
            const qsizetype end = source.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype start = i;
            QString text;
            ++i;
            for (;;) {
                if (i >= n || source.at(i) == u'\n') {
                    *error = u"a literal from line %1 is not closed on its line"_s.arg(lineAt(start));
                    return strings;
                }
                const QChar d = source.at(i);
                if (d == c) {
                    ++i;
                    break;
                }
                if (d != u'\\') {
                    text += d;
                    ++i;
                    continue;
                }
                if (i + 1 >= n) {
                    *error = u"an escape at the end of the file"_s;
                    return strings;
                }
                const QChar e = source.at(i + 1);
                i += 2;
                const auto hex = [&](qsizetype from, qsizetype length) {
                    bool ok = false;
                    const uint value = source.mid(from, length).toUInt(&ok, 16);
                    return ok ? value : 0xFFFFFFFFu;
                };
                uint code = 0xFFFFFFFFu;
                if (e == u'u' && i < n && source.at(i) == u'{') {
                    const qsizetype close = source.indexOf(u'}', i);
                    code = close < 0 ? 0xFFFFFFFFu : hex(i + 1, close - i - 1);
                    i = close < 0 ? n : close + 1;
                } else if (e == u'u') {
                    code = hex(i, 4);
                    i += 4;
                } else if (e == u'x') {
                    code = hex(i, 2);
                    i += 2;
                } else if (e == u'n' || e == u'r' || e == u't' || e == u'b' || e == u'f' || e == u'v' || e == u'0') {
                    code = u' '; // whitespace and controls are not drawn
                } else if (e == u'\n') {
                    continue; // a line continued
                } else {
                    code = e.unicode();
                }
                if (code > 0x10FFFF) {
                    *error = u"a bad escape on line %1"_s.arg(lineAt(i));
                    return strings;
                }
                const char32_t point = code;
                text += QString::fromUcs4(&point, 1);
            }
            strings << text;
        } else {
            ++i;
        }
    }
    return strings;
}

// Characters that draw no glyph of their own: whitespace, controls, format characters
// (joiners, soft hyphens, marks of direction) and variation selectors (they choose how the
// character before them draws).
bool drawsNoGlyph(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format
        || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

QString codeName(char32_t c)
{
    return u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u' ' + QString::fromUcs4(&c, 1);
}

struct Face
{
    QString name;
    QRawFont font;
};

} // namespace

class TestShownGlyphs : public QObject
{
    Q_OBJECT

    QList<Face> m_textFaces; // the embedded interface font first, then the system's fallbacks
    QRawFont m_iconFont;
    QString m_iconFamily;

    // The font files of the font packages scripts/bootstrap names, from dpkg's lists.
    static QStringList bootstrapFontFiles(QString *error)
    {
        QFile script(QStringLiteral(TAVORIN_SOURCE_DIR "/scripts/bootstrap"));
        if (!script.open(QIODevice::ReadOnly)) {
            *error = u"cannot read "_s + script.fileName();
            return {};
        }
        static const QRegularExpression packageName(u"(?<![\\w-])fonts-[a-z0-9.+-]+"_s);
        QStringList packages;
        for (const QRegularExpressionMatch &m : packageName.globalMatch(QString::fromUtf8(script.readAll())))
            if (!packages.contains(m.captured()))
                packages << m.captured();
        QStringList files;
        for (const QString &package : std::as_const(packages)) {
            QDir info(u"/var/lib/dpkg/info"_s);
            const QStringList lists = info.entryList({package + u".list"_s, package + u":*.list"_s}, QDir::Files);
            if (lists.isEmpty()) {
                *error = package + u" is not installed: run scripts/bootstrap"_s;
                return {};
            }
            for (const QString &list : lists) {
                QFile file(info.filePath(list));
                if (!file.open(QIODevice::ReadOnly)) {
                    *error = u"cannot read "_s + file.fileName();
                    return {};
                }
                for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                    if (line.endsWith(u".ttf"_s, Qt::CaseInsensitive) || line.endsWith(u".otf"_s, Qt::CaseInsensitive))
                        files << line;
                }
            }
        }
        return files;
    }

    // Which font draws `c` in a text: the first of the text faces that has it.
    QString fontFor(char32_t c) const
    {
        for (const Face &face : m_textFaces)
            if (face.font.supportsCharacter(uint(c)))
                return face.name;
        return {};
    }

    QList<Shown> shownTexts()
    {
        QList<Shown> texts;
        for (const HelpGroup &group : HelpGroup::all()) {
            texts.append({u"Help"_s, group.title});
            for (const HelpTopic &topic : group.topics) {
                const QString where = u"Help › "_s + topic.title;
                texts.append({where, topic.title});
                texts.append({where, topic.summary});
                for (const HelpPart &part : topic.parts) {
                    const QString at = where + (part.heading ? u" › "_s + *part.heading : QString());
                    texts.append({at, part.heading.value_or(QString())});
                    for (const QString &item : part.items)
                        texts.append({at, item});
                    for (const auto &[keys, what] : part.keys) {
                        texts.append({at, keys});
                        texts.append({at, what});
                    }
                }
            }
        }
        for (const QVariant &page : GuidePaneModel::pages()) {
            const QString name = page.toMap().value(u"value"_s).toString();
            const QString where = u"Guide › "_s + name;
            collect(texts, where, page);
            collect(texts, where, GuidePaneModel::hero(name));
            collect(texts, where, GuidePaneModel::sections(name));
            collect(texts, where, GuidePaneModel::rows(name));
        }
        collect(texts, u"Welcome"_s, WelcomeSheetModel::steps());
        for (const std::optional<int> count : {std::optional<int>(), std::optional<int>(0), std::optional<int>(12)})
            texts.append({u"Welcome"_s, WelcomeSheetModel::libraryText(count)});
        texts.append({u"Welcome"_s, WelcomeSheetModel::accountsTip()});
        for (const Feature &feature : FeatureCatalog::all()) {
            const QString where = u"Features › "_s + feature.name;
            texts.append({where, feature.name});
            texts.append({where, feature.pitch});
            texts.append({where, toRaw(feature.group)});
            if (feature.need)
                texts.append({where, toRaw(*feature.need)});
            texts.append({where, FeatureTryIt::hint(feature.id).value_or(QString())});
            texts.append({where, FeatureTryIt::tooltip(feature.id)});
            texts.append({where, FeatureTryIt::unavailableReason(feature.id).value_or(QString())});
        }
        texts.append({u"About"_s, AboutInfo::tagline()});
        texts.append({u"About"_s, AboutInfo::versionLine()});
        texts.append({u"About"_s, AboutInfo::feedbackTitle()});
        texts.append({u"About"_s, AboutInfo::feedbackText()});
        collect(texts, u"About"_s, AboutInfo::credits());
        return texts;
    }

private slots:
    void initTestCase()
    {
        const UiFonts::Families &families = UiFonts::load();
        QVERIFY(!families.text.isEmpty());
        QVERIFY(!families.icons.isEmpty());
        m_iconFamily = families.icons;
        // The embedded fonts, as the app loads them.
        const QStringList embedded = QDir(u":/fonts"_s).entryList(QDir::Files, QDir::Name);
        QVERIFY(!embedded.isEmpty());
        for (const QString &file : embedded) {
            QFile font(u":/fonts/"_s + file);
            QVERIFY(font.open(QIODevice::ReadOnly));
            QRawFont raw(font.readAll(), 13);
            QVERIFY2(raw.isValid(), qPrintable(file));
            if (raw.familyName() == m_iconFamily)
                m_iconFont = raw;
            else
                m_textFaces.append({raw.familyName() + u" (embedded)"_s, raw});
        }
        QVERIFY(m_iconFont.isValid());
        QString error;
        const QStringList system = bootstrapFontFiles(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!system.isEmpty());
        for (const QString &file : system) {
            QRawFont raw(file, 13);
            QVERIFY2(raw.isValid(), qPrintable(file));
            if (raw.familyName() != m_iconFamily) // the icon font draws symbols only
                m_textFaces.append({raw.familyName(), raw});
        }
    }

    // Every character of every text has a glyph in one of the text fonts.
    void everyCharacterHasAGlyph()
    {
        QList<Shown> texts = shownTexts();

        UiModelFixture fixture(300);
        QVERIFY(fixture.load());
        MenuCommands menus;
        menus.setAppModel(fixture.model.get());
        collect(texts, u"Menus"_s, menus.menus());
        for (int stars = 1; stars <= 5; ++stars)
            texts.append({u"Menus"_s, MenuCommands::rateTitle(stars)});
        WelcomeSheetModel welcome;
        welcome.setAppModel(fixture.model.get());
        collectProperties(texts, u"Welcome"_s, welcome);

        // The QML views as the binary holds them.
        int files = 0;
        QDirIterator qml(u":/Tavorin/Ui"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (qml.hasNext()) {
            const QString path = qml.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QString error;
            const QStringList strings = qmlStrings(QString::fromUtf8(file.readAll()), &error);
            QVERIFY2(error.isEmpty(), qPrintable(path + u": "_s + error));
            for (const QString &text : strings)
                texts.append({path.mid(2), text});
            ++files;
        }
        QVERIFY2(files > 100, qPrintable(QString::number(files)));

        // Each character outside ASCII, the first place it is shown, and the font that has it.
        QMap<char32_t, QString> firstShown;
        for (const Shown &shown : std::as_const(texts)) {
            for (const char32_t c : shown.text.toUcs4()) {
                if (!drawsNoGlyph(c) && !firstShown.contains(c))
                    firstShown.insert(c, shown.where);
            }
        }
        QVERIFY(firstShown.contains(U'a'));
        QStringList missing;
        for (auto it = firstShown.cbegin(); it != firstShown.cend(); ++it) {
            const QString font = fontFor(it.key());
            if (font.isEmpty())
                missing << codeName(it.key()) + u" (in "_s + it.value() + u')';
            else if (it.key() > 0x7F)
                qInfo().noquote() << codeName(it.key()) << "in" << font;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(u"no font has "_s + missing.join(u", "_s)));
    }

    // Every symbol of the table draws from the icon font.
    void everySymbolIsInTheIconFont()
    {
        for (const QString &name : Symbols::names()) {
            const std::optional<QChar> glyph = Symbols::glyphOf(name);
            QVERIFY2(glyph.has_value(), qPrintable(name));
            QVERIFY2(m_iconFont.supportsCharacter(uint(glyph->unicode())), qPrintable(name + u": "_s + codeName(glyph->unicode())));
        }
    }
};

QTEST_MAIN(TestShownGlyphs)
#include "tst_shownglyphs.moc"
