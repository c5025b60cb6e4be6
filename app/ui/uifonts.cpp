#include "uifonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcFonts, "com.velstrad.Tavorin.Ui")

// The fonts are stored uncompressed in the binary: the font database reads them where
// they lie, so only the parts in use are ever paged in, and no copy sits on the heap.
QString addFont(const QString &file)
{
    const QString path = QStringLiteral(":/fonts/") + file;
    const QResource resource(path);
    const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
        ? QFontDatabase::addApplicationFontFromData(
              QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
        : QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcFonts) << "the embedded font" << file << "could not be loaded";
        return {};
    }
    return families.first();
}

} // namespace

namespace UiFonts {

const Families &load()
{
    static const Families families = [] {
        Families f;
        f.icons = addFont(QStringLiteral("MaterialIcons-Regular.ttf"));
        for (const char *file : {"Inter-Regular.otf", "Inter-Italic.otf", "Inter-Medium.otf",
                                 "Inter-SemiBold.otf", "Inter-Bold.otf", "Inter-ExtraBold.otf"}) {
            const QString family = addFont(QString::fromLatin1(file));
            if (f.text.isEmpty())
                f.text = family;
        }
        return f;
    }();
    return families;
}

void applyToApplication()
{
    const Families &f = load();
    if (f.text.isEmpty())
        return;
    QFont font(f.text);
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(font);
}

} // namespace UiFonts
