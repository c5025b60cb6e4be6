#include "renderloop.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {
// Whether OpenGL here is one of Mesa's software rasterisers.
bool softwareOpenGL()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray name = renderer ? QByteArray(renderer) : QByteArray();
    context.doneCurrent();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast");
}
} // namespace

void RenderLoop::chooseForThisMachine()
{
    if (qEnvironmentVariableIsSet("QSG_RENDER_LOOP") || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (softwareOpenGL())
        qputenv("QSG_RENDER_LOOP", "basic");
}
