#pragma once

#include "appmodelview.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The main window's own state and rules: the folded left column (kept in the user
// defaults) and the window's minimum width that follows it, the header's count of
// matching songs with its caption and tooltip, whether Reshuffle and the batch buttons
// work, the status capsule's identity, and requests that other windows post to it.
class MainViewState : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool leftCollapsed READ leftCollapsed NOTIFY leftCollapsedChanged)
    Q_PROPERTY(int minimumWidth READ minimumWidth NOTIFY leftCollapsedChanged)
    Q_PROPERTY(QString columnToggleTip READ columnToggleTip NOTIFY leftCollapsedChanged)
    Q_PROPERTY(int headerCount READ headerCount NOTIFY headerChanged)
    Q_PROPERTY(QString headerCountText READ headerCountText NOTIFY headerChanged)
    Q_PROPERTY(QString headerCaption READ headerCaption NOTIFY headerChanged)
    Q_PROPERTY(bool captionIsGuru READ captionIsGuru NOTIFY headerChanged)
    Q_PROPERTY(QString headerTip READ headerTip NOTIFY headerChanged)
    Q_PROPERTY(bool reshuffleEnabled READ reshuffleEnabled NOTIFY headerChanged)
    Q_PROPERTY(bool batchEnabled READ batchEnabled NOTIFY headerChanged)
    // The feature dashboard's button shows while feature use is counted.
    Q_PROPERTY(bool dashboardShown READ dashboardShown NOTIFY dashboardShownChanged)
    Q_PROPERTY(QVariantMap status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusIdentity READ statusIdentity NOTIFY statusChanged)
    // The lasting notices (AppStatus::toVariant() each), oldest first.
    Q_PROPERTY(QVariantList notices READ notices NOTIFY noticesChanged)

public:
    explicit MainViewState(QObject *parent = nullptr);

    [[nodiscard]] static bool storedCollapsed();
    [[nodiscard]] bool leftCollapsed() const { return m_leftCollapsed; }
    [[nodiscard]] int minimumWidth() const;
    [[nodiscard]] QString columnToggleTip() const;
    [[nodiscard]] int headerCount() const;
    [[nodiscard]] QString headerCountText() const;
    [[nodiscard]] QString headerCaption() const;
    [[nodiscard]] bool captionIsGuru() const;
    [[nodiscard]] QString headerTip() const;
    [[nodiscard]] bool reshuffleEnabled() const;
    [[nodiscard]] bool batchEnabled() const;
    [[nodiscard]] bool dashboardShown() const;
    [[nodiscard]] QVariantMap status() const;
    [[nodiscard]] QString statusIdentity() const;
    [[nodiscard]] QVariantList notices() const;

    // Folds (true) or unfolds the left column; unfolding widens the main window first.
    Q_INVOKABLE void setColumnCollapsed(bool collapsed);
    // The collapsed column's expand action: unfolds without counting a use.
    Q_INVOKABLE void expand();
    Q_INVOKABLE void reshuffle();
    // The header's Guru Discover: the song the this-song panel shows (else the playing
    // one) becomes the only seed unless it already leads, and the window opens, also when
    // there is no song.
    Q_INVOKABLE void openGuruDiscover();
    Q_INVOKABLE void dismissStatus();
    Q_INVOKABLE void dismissNotice(const QString &id);
    // The window's Undo and Redo: they step the model's undo stack; an undo that happened
    // counts one use. False when there was nothing to step.
    Q_INVOKABLE bool undo();
    Q_INVOKABLE bool redo();

signals:
    void leftCollapsedChanged();
    void headerChanged();
    void statusChanged();
    void noticesChanged();
    void dashboardShownChanged();
    // A request from another window: the library search, or the Edit Names sheet.
    void searchRequested();
    void editNamesRequested();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void apply(bool collapsed);
    void takeRequest();

    bool m_leftCollapsed = false;
    QVariantList m_header;
    QString m_identity;
};
