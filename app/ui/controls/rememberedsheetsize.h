#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The size a resizable sheet reopens at: kept in the user defaults under name + ".width"
// and name + ".height", never below the minimums. The first size after opening is not
// stored; later ones are when both sides are within their minimums. A stored size changes
// the ideal size alone: a sheet's size binds to the minimums and reports each new size
// here, so announcing the minimums again would make that binding depend on itself.
class RememberedSheetSize : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double defaultWidth MEMBER m_defaultWidth NOTIFY limitsChanged)
    Q_PROPERTY(double defaultHeight MEMBER m_defaultHeight NOTIFY limitsChanged)
    Q_PROPERTY(double minWidth MEMBER m_minWidth NOTIFY limitsChanged)
    Q_PROPERTY(double minHeight MEMBER m_minHeight NOTIFY limitsChanged)
    // The size to open at: the stored one (else the default), raised to the minimums.
    Q_PROPERTY(double idealWidth READ idealWidth NOTIFY sizeChanged)
    Q_PROPERTY(double idealHeight READ idealHeight NOTIFY sizeChanged)

public:
    explicit RememberedSheetSize(QObject *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] double idealWidth() const;
    [[nodiscard]] double idealHeight() const;

    // The sheet opened: the next size report is its first and is not stored.
    Q_INVOKABLE void opened();
    // The content now has this size.
    Q_INVOKABLE void resized(double width, double height);

signals:
    void nameChanged();
    void limitsChanged();
    void sizeChanged();

private:
    [[nodiscard]] double stored(const char *suffix, double fallback) const;

    QString m_name;
    double m_defaultWidth = 0;
    double m_defaultHeight = 0;
    double m_minWidth = 0;
    double m_minHeight = 0;
    bool m_firstReport = true;
};
