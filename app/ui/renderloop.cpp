#include "renderloop.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <optional>

namespace {
// The name of the OpenGL renderer here; none when OpenGL cannot draw here.
std::optional<QByteArray> openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return std::nullopt;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray name = renderer ? QByteArray(renderer) : QByteArray();
    context.doneCurrent();
    return name;
}

// Whether OpenGL here is one of Mesa's software rasterisers (or there is none).
bool softwareOpenGL()
{
    static const bool software = [] {
        const std::optional<QByteArray> name = openGLRenderer();
        return !name || name->contains("llvmpipe") || name->contains("softpipe") || name->contains("swrast");
    }();
    return software;
}
} // namespace

void RenderLoop::chooseForThisMachine()
{
    if (qEnvironmentVariableIsSet("QSG_RENDER_LOOP") || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (softwareOpenGL())
        qputenv("QSG_RENDER_LOOP", "basic");
}

bool RenderLoop::drawsInSoftware()
{
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::Software:
        return true;
    case QSGRendererInterface::OpenGL:
        return softwareOpenGL();
    default:
        // Vulkan, Metal or Direct3D chosen on purpose: a GPU.
        return false;
    }
}
