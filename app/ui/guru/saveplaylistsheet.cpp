#include "saveplaylistsheet.h"

#include "discovertexts.h"
#include "gurudiscoverview.h"
#include "keyedlistmodel.h"
#include "plural.h"

#include <QTextBoundaryFinder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QList<DiscoverCandidate> savableOf(const GuruDiscoverView *view)
{
    return view && view->engine() ? DiscoverTexts::savable(view->engine()->list()) : QList<DiscoverCandidate>();
}

int graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

SavePlaylistSheet::SavePlaylistSheet(QObject *parent) : QObject(parent) {}

void SavePlaylistSheet::setView(GuruDiscoverView *view)
{
    if (view == m_view)
        return;
    if (m_view)
        m_view->disconnect(this);
    m_view = view;
    if (m_view) {
        connect(m_view, &GuruDiscoverView::changed, this, &SavePlaylistSheet::changed);
        connect(m_view, &GuruDiscoverView::saveNameChanged, this, &SavePlaylistSheet::changed);
    }
    emit viewChanged();
    emit changed();
}

QString SavePlaylistSheet::summaryLine() const { return DiscoverTexts::summaryLine(savableOf(m_view)); }

QString SavePlaylistSheet::artistLine() const { return DiscoverTexts::artistLine(savableOf(m_view)); }

QString SavePlaylistSheet::seedLine() const
{
    const QString seed = m_view && m_view->engine() ? DiscoverTexts::shownName(m_view->engine()->leadSeedTitle()) : QString();
    return seed.isEmpty() ? QString() : u"Guru picks from "_s + seed;
}

int SavePlaylistSheet::leftOut() const
{
    if (!m_view || !m_view->engine())
        return 0;
    return int(m_view->engine()->list().size() - savableOf(m_view).size());
}

QString SavePlaylistSheet::leftOutLine() const
{
    if (leftOut() <= 0)
        return {};
    return leftOut() == 1 ? u"1 of your songs isn't in Apple Music, so it's left out."_s
                          : QString::number(leftOut()) + u" of your songs aren't in Apple Music, so they're left out."_s;
}

QVariantList SavePlaylistSheet::mosaic() const
{
    QVariantList tiles;
    if (!m_view)
        return tiles;
    const QList<DiscoverCandidate> savable = savableOf(m_view);
    const qsizetype count = savable.size() >= 4 ? 4 : std::min<qsizetype>(savable.size(), 1);
    for (qsizetype i = 0; i < count; ++i) {
        // The rows follow the list a turn of the event loop later (and no more once the
        // app quits): a song without its row yet shows its placeholder.
        const QVariantMap row = m_view->rows()->get(savable.at(i).song.id);
        tiles.append(QVariantMap{{u"coverUrl"_s, row.value(u"coverUrl"_s, QUrl()).toUrl()},
                                 {u"placeholder"_s, row.value(u"placeholder"_s, savable.at(i).song.title)}});
    }
    return tiles;
}

QString SavePlaylistSheet::nameProblem() const
{
    return m_view ? DiscoverTexts::nameProblem(m_view->saveName()) : QString();
}

bool SavePlaylistSheet::canSave() const
{
    return m_view && nameProblem().isEmpty() && !savableOf(m_view).isEmpty();
}

int SavePlaylistSheet::nameSize() const { return m_view && graphemes(m_view->saveName()) > 40 ? 15 : 18; }

bool SavePlaylistSheet::save()
{
    if (!canSave())
        return false;
    m_view->saveSheetClosed(true);
    return true;
}

void SavePlaylistSheet::cancel()
{
    if (m_view)
        m_view->saveSheetClosed(false);
}
