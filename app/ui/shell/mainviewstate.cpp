/*
 * Holds what the main view shows around its content: the folded column, the header's count and
 * captions, the status capsule, the notices, and the commands that act on them. Most getters
 * compute from the model when read, and without a model they give empty, zero or false. attach()
 * sends header changes through scheduleRefresh(), while status, notices and requests are handled
 * as soon as their signals come. rebuild() keeps the last header and capsule identity only to tell
 * whether to signal. The folded state lives here and in the settings, and apply() changes both.
 */
#include "mainviewstate.h"

#include "appmodel.h"
#include "capsulelooks.h"
#include "featureusage.h"
#include "format.h"
#include "gurudiscover.h"
#include "scenes.h"
#include "userdefaults.h"
#include "windowframesaver.h"

#include <QSettings>
#include <QUndoStack>

namespace {
const QString collapsedKey = QStringLiteral("leftColumnCollapsed");
} // namespace

// The stored state is read before anything can ask, so the first minimumWidth() already fits the
// column.
MainViewState::MainViewState(QObject *parent) : AppModelView(parent), m_leftCollapsed(storedCollapsed())
{
    connect(&FeatureUsage::shared(), &FeatureUsage::enabledChanged, this, &MainViewState::dashboardShownChanged);
}

bool MainViewState::storedCollapsed() { return QSettings().value(collapsedKey, false).toBool(); }

int MainViewState::minimumWidth() const { return WindowFrameSaver::minimumWidth(m_leftCollapsed); }

QString MainViewState::columnToggleTip() const
{
    return m_leftCollapsed ? QStringLiteral("Show the song and Up Next column (Ctrl+Shift+S)")
                           : QStringLiteral("Hide the song and Up Next column (Ctrl+Shift+S)");
}

int MainViewState::headerCount() const
{
    if (!m_model)
        return 0;
    const QueueEngine *engine = m_model->engine();
    // A Guru label decides the source: review tracks come first, then Guru matches, else 0. With a
    // label, 12 review tracks and 40 matches, the count is 12; without a label it is the filters'
    // match count.
    if (engine->guruLabel()) {
        if (engine->reviewTracks())
            return int(engine->reviewTracks()->size());
        return engine->guruMatches() ? int(engine->guruMatches()->size()) : 0;
    }
    return engine->matchCount();
}

QString MainViewState::headerCountText() const { return Format::count(headerCount()); }

bool MainViewState::captionIsGuru() const { return m_model && m_model->engine()->guruLabel().has_value(); }

QString MainViewState::headerCaption() const
{
    if (!captionIsGuru())
        return QStringLiteral("songs");
    // The model can't be null here, since captionIsGuru() is false without one.
    return m_model->engine()->isReviewList() ? QStringLiteral("in review list") : QStringLiteral("Guru matches");
}

QString MainViewState::headerTip() const
{
    return captionIsGuru() ? QStringLiteral("Guru matches") : QStringLiteral("Songs that match your filters");
}

bool MainViewState::reshuffleEnabled() const
{
    return m_model && m_model->engine()->status().kind == QueueEngine::StatusKind::running;
}

bool MainViewState::batchEnabled() const { return m_model && !m_model->isLoading(); }

bool MainViewState::dashboardShown() const { return FeatureUsage::shared().enabled(); }

QVariantMap MainViewState::status() const
{
    return m_model && m_model->status() ? m_model->status()->toVariant() : QVariantMap();
}

QString MainViewState::statusIdentity() const
{
    return m_model && m_model->status() ? CapsuleLooks::identity(*m_model->status()) : QString();
}

QVariantList MainViewState::notices() const { return m_model ? m_model->noticesList() : QVariantList(); }

void MainViewState::setColumnCollapsed(bool collapsed)
{
    // Only folding through this method is recorded as use; unfolding and expand() are not.
    if (collapsed)
        FeatureUsage::shared().record(FeatureID::foldColumn);
    apply(collapsed);
}

void MainViewState::expand() { apply(false); }

void MainViewState::apply(bool collapsed)
{
    // Unfolding asks for the wider window first, before leftCollapsedChanged tells views to show
    // the column.
    if (!collapsed)
        WindowFrameSaver::widenMainWindow(WindowFrameSaver::minimumWidth(false));
    UserDefaults::set(QSettings(), collapsedKey, collapsed);
    // The setting and the minimum size are applied even when the state stays the same; only the
    // signal needs a real change.
    if (m_leftCollapsed != collapsed) {
        m_leftCollapsed = collapsed;
        emit leftCollapsedChanged();
    }
    WindowFrameSaver::applyMinimumSize(collapsed);
}

void MainViewState::openGuruDiscover()
{
    if (m_model) {
        // The selected song goes before the playing one. With neither, the seeds stay as they are
        // and the window still opens.
        std::optional<Track> song = m_model->selectedTrack();
        if (!song)
            song = m_model->nowPlaying();
        GuruDiscover *discover = m_model->discover();
        // Seeds that already begin with this song are kept, along with those after it. With seeds
        // A and B, opening on A changes nothing; opening on C leaves C alone.
        if (song && discover && (discover->seeds().isEmpty() || discover->seeds().first().trackID != song->id))
            discover->setSeeds({*song});
    }
    Scenes::shared().open(QStringLiteral("guruDiscover"));
}

void MainViewState::reshuffle()
{
    // Checked again here because the call need not come from the button; the check also covers a
    // null model.
    if (reshuffleEnabled())
        m_model->reshuffle();
}

void MainViewState::dismissStatus()
{
    if (m_model)
        m_model->setStatus(std::nullopt);
}

void MainViewState::dismissNotice(const QString &id)
{
    if (m_model)
        m_model->dismissNotice(id);
}

void MainViewState::takeRequest()
{
    if (!m_model)
        return;
    const QString request = m_model->mainRequestText();
    // A request of another name is left in the model untouched.
    if (request == QLatin1String("search"))
        emit searchRequested();
    else if (request == QLatin1String("editNames"))
        emit editNamesRequested();
    else
        return;
    // The signal above runs direct handlers before it returns, and one may have cleared or
    // replaced the text, so it is read again. Clearing can bring takeRequest() back in, where the
    // empty text matches no request and ends it.
    if (!m_model->mainRequestText().isEmpty())
        m_model->setMainRequestText(QString());
}

void MainViewState::attach(AppModel &model)
{
    for (auto signal : {&AppModel::isLoadingChanged, &AppModel::matchCountChanged})
        connect(&model, signal, this, &MainViewState::scheduleRefresh);
    const QueueEngine *engine = model.engine();
    for (auto signal : {&QueueEngine::statusChanged, &QueueEngine::matchCountChanged, &QueueEngine::guruLabelChanged,
                        &QueueEngine::isReviewListChanged, &QueueEngine::reviewTracksChanged,
                        &QueueEngine::guruMatchesChanged})
        connect(engine, signal, this, &MainViewState::scheduleRefresh);
    // The capsule's identity decides whether it is replaced, so it follows at once.
    connect(&model, &AppModel::statusChanged, this, [this] {
        // Stored before the signal, so that the next rebuild() finds the same identity and does
        // not send statusChanged a second time.
        m_identity = statusIdentity();
        emit statusChanged();
    });
    connect(&model, &AppModel::mainRequestChanged, this, &MainViewState::takeRequest);
    connect(&model, &AppModel::noticesChanged, this, &MainViewState::noticesChanged);
    emit noticesChanged(); // a notice posted before the window was made shows at once
}

void MainViewState::rebuild()
{
    // These five values share headerChanged, so a change in one announces them all.
    const QVariantList header{headerCount(), headerCaption(), headerTip(), reshuffleEnabled(), batchEnabled()};
    if (header != m_header) {
        m_header = header;
        emit headerChanged();
    }
    // Catches a status that was set before attach() made its connection.
    if (m_identity != statusIdentity()) {
        m_identity = statusIdentity();
        emit statusChanged();
    }
}

bool MainViewState::undo()
{
    QUndoStack *stack = m_model ? m_model->undoManager() : nullptr;
    // False tells the caller that nothing was undone; only an undo that ran is recorded.
    if (!stack || !stack->canUndo())
        return false;
    stack->undo();
    FeatureUsage::shared().record(FeatureID::undo);
    return true;
}

bool MainViewState::redo()
{
    QUndoStack *stack = m_model ? m_model->undoManager() : nullptr;
    if (!stack || !stack->canRedo())
        return false;
    stack->redo();
    // Unlike an undo, a redo is not recorded as use.
    return true;
}
