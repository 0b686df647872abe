#include "platform/toolkit/GlxRenderer.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#if QT_CONFIG(xcb) && defined(PAVLON_HAVE_GLX)
#include <GL/glx.h>
#include <GL/glxext.h>
#endif

namespace GlxRenderer {

std::optional<QByteArrayList> x11OpenGLExtensions(const QByteArray &display)
{
#if QT_CONFIG(xcb) && defined(PAVLON_HAVE_GLX)
    Display *x11 = XOpenDisplay(display.constData());
    if (!x11)
        return std::nullopt;
    QByteArrayList present;
    for (const char *name : {"GLX", "DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(x11, name, &opcode, &event, &error))
            present << QByteArray(name);
    }
    XCloseDisplay(x11);
    return present;
#else
    Q_UNUSED(display);
    return std::nullopt;
#endif
}

bool offersGpuOpenGL(const QByteArrayList &x11Extensions)
{
    // Mesa draws on a GPU through DRI3 or DRI2, NVIDIA's driver through a GLX of its own;
    // without any of them every OpenGL context on that display is Mesa's software rasteriser.
    if (!x11Extensions.contains("GLX"))
        return false;
    for (const char *gpu : {"DRI3", "DRI2", "NV-GLX"}) {
        if (x11Extensions.contains(gpu))
            return true;
    }
    return false;
}

OpenGLRenderer displayRenderer()
{
    // The toolkit has made its context for sharing with the engine by now; without OpenGL on
    // this display it could not.
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return OpenGLRenderer::NoOpenGL;
#if QT_CONFIG(xcb) && defined(PAVLON_HAVE_GLX)
    // The toolkit's own connection, whose driver that context has already loaded: the
    // question costs no context and no start-up time.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->display()) {
        Display *display = x11->display();
        const int screen = DefaultScreen(display);
        const char *extensions = glXQueryExtensionsString(display, screen);
        if (!extensions || !QByteArray(extensions).split(' ').contains("GLX_MESA_query_renderer"))
            return OpenGLRenderer::Unknown;
        const auto queryRenderer = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXQueryRendererIntegerMESA")));
        unsigned int accelerated = 0;
        if (!queryRenderer ||
            !queryRenderer(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated))
            return OpenGLRenderer::Unknown;
        return accelerated ? OpenGLRenderer::Accelerated : OpenGLRenderer::SoftwareRasteriser;
    }
#endif
    return OpenGLRenderer::Unknown;
}

} // namespace GlxRenderer
