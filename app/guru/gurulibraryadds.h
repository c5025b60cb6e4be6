#pragma once

#include "discovercandidate.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class GuruDiscover;

// Add to Library of Discover picks: the catalogue song goes into the user's cloud library
// through the catalogue, and once the player shows it, it joins the model's library. Keeps
// which songs are being added or were accepted in this run of the app, so that the window
// can show each pick's progress and no song is added twice.
//
// Works through its engine's catalogue source and host; an add returns at once and runs on
// in a task of its own on the GUI thread.
class GuruLibraryAdds : public QObject
{
    Q_OBJECT
    // Catalogue ID -> "adding" or "added".
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)

public:
    enum class State { adding, added };

    explicit GuruLibraryAdds(GuruDiscover &engine);

    [[nodiscard]] const QHash<QString, State> &state() const { return m_state; }
    [[nodiscard]] std::optional<State> stateOf(const QString &catalogID) const;
    [[nodiscard]] QVariantMap stateMap() const;

    // Counts the feature use; then adds the song unless it is a library song, not a
    // catalogue song, or already being added or accepted.
    void add(const DiscoverCandidate &candidate);
    // The pick of this ID in the engine's list, reserve or pool.
    Q_INVOKABLE void addPick(const QString &id);

signals:
    void stateChanged();
    // An add of the song titled `title` failed; `text` is what the status line said.
    void failed(const QString &title, const QString &text);

private:
    QCoro::Task<> addBody(QString catalogID, QString title, QString artist);
    void setState(const QString &catalogID, std::optional<State> state);
    void flash(const QString &text) const;
    void fail(const QString &title, const QString &text);

    GuruDiscover &m_engine;
    QHash<QString, State> m_state;
};
