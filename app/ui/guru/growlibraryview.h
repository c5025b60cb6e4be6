#pragma once

#include "appmodelview.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The grow card of the now-playing column: for an empty library, how to add songs; for a
// small one (1 to 999 songs), Guru Discover to find more, and the catalogue's offer where
// that helps. The small card can be hidden for good ("growLibraryDismissed").
class GrowLibraryView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // "none", "empty" or "small".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool showsTryAppleMusic READ showsTryAppleMusic NOTIFY changed)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY changed)

public:
    explicit GrowLibraryView(QObject *parent = nullptr);

    [[nodiscard]] QString kind() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool showsTryAppleMusic() const;
    [[nodiscard]] bool canGrow() const;

    // Grow with Guru: the seed song becomes the only seed unless it already leads;
    // returns the window to open ("guruDiscover").
    Q_INVOKABLE QString growWithGuru();
    Q_INVOKABLE void openMusic();
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void tryAppleMusic();
    Q_INVOKABLE void notNow();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override { emit changed(); }

private:
    [[nodiscard]] std::optional<int> count() const;
};
