#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The "Genre & Vibe" guide of Settings: which page shows (kept in "guideShown"), and each
// page as data for the cards to draw: the banner, then nine numbered sections of blocks
// (level cards, term cards, striped tables, principles, paragraphs, bullets, notes,
// callouts, the taxonomy, the vibe dimensions, the Feel grid, chip blocks, starting tags
// and worked examples). Bullets and callouts carry styled text; every other text is plain.
class GuidePaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY shownChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY shownChanged)
    // The sections as one list of blocks for a list view: each section's heading (a block
    // of kind "heading" with its number, title, colour and intro), then its own blocks.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY shownChanged)
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)

public:
    explicit GuidePaneModel(QObject *parent = nullptr);

    static inline const QString shownKey = QStringLiteral("guideShown");

    // "Vibe" or "Genre": any stored value but "Vibe" shows the genre page.
    [[nodiscard]] QString shown() const;
    void setShown(const QString &page);
    [[nodiscard]] static QVariantList pages();

    [[nodiscard]] static QVariantMap hero(const QString &page);
    [[nodiscard]] static QVariantList sections(const QString &page);
    [[nodiscard]] QVariantMap hero() const { return hero(shown()); }
    [[nodiscard]] QVariantList sections() const { return sections(shown()); }
    [[nodiscard]] static QVariantList rows(const QString &page);
    [[nodiscard]] QVariantList rows() const { return rows(shown()); }

    // The name editor opens from the pane: one use of the feature each time.
    Q_INVOKABLE static void nameEditorOpened();

signals:
    void shownChanged();
};
