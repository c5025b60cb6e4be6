#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The texts of the About window and of the About and feedback cards of the help pages:
// name, tagline, the version of this build, the credits and the feedback mail link.
class AboutInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QVariantList credits READ credits CONSTANT)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle CONSTANT)
    Q_PROPERTY(QString feedbackText READ feedbackText CONSTANT)
    Q_PROPERTY(QString feedbackAddress READ feedbackAddress CONSTANT)

public:
    static AboutInfo *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static QString name() { return QStringLiteral("Tavorin"); }
    [[nodiscard]] static QString tagline();
    // The version the build was made with ("1.0" when it names none).
    [[nodiscard]] static QString version();
    [[nodiscard]] static QString maker() { return QStringLiteral("Velstrad"); }
    [[nodiscard]] static QString versionLine();
    // Each {name, detail, link}; every link a complete web address.
    [[nodiscard]] static QVariantList credits();
    [[nodiscard]] static QString feedbackTitle() { return QStringLiteral("Feedback and help"); }
    [[nodiscard]] static QString feedbackText() { return QStringLiteral("Questions or suggestions? Get in touch."); }
    [[nodiscard]] static QString feedbackAddress() { return QStringLiteral("feedback@velstrad.app"); }
    // A new mail to the feedback address with the subject "Tavorin".
    [[nodiscard]] static QUrl feedbackUrl();

    Q_INVOKABLE static void writeFeedback();
    Q_INVOKABLE static bool openCredit(int index);

private:
    using QObject::QObject;
};
