#include "columntestsetup.h"

#include "columnfixture.h"

#include <QQmlContext>
#include <QQmlEngine>

void ColumnTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    QuickTestSetup::qmlEngineAvailable(engine);
    if (!m_songs) {
        auto *base = qobject_cast<UiModelFixture *>(engine->rootContext()->contextProperty(QStringLiteral("fixture")).value<QObject *>());
        Q_ASSERT(base);
        m_songs = new ColumnFixture(*base, this);
    }
    engine->rootContext()->setContextProperty(QStringLiteral("songs"), m_songs);
}
