// The steps of EngineSetup that need nothing of the engine: the program takes them before it
// loads the engine's libraries.

#include "EngineSetup.h"

#include "ChildProcesses.h"
#include "Sandbox.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <cstdio>
#include <unistd.h>

#if QT_CONFIG(xcb) && defined(PAVLON_HAVE_GLX)
#include <GL/glx.h>
#include <GL/glxext.h>
#endif

namespace {

const QByteArray engineArgumentsMarker = QByteArrayLiteral("--webEngineArgs");
const char openGLIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";

// "--name=value" and "--name" are the same switch.
QByteArray switchName(const QByteArray &engineSwitch)
{
    const qsizetype equals = engineSwitch.indexOf('=');
    return equals < 0 ? engineSwitch : engineSwitch.left(equals);
}

bool hasSwitch(const QByteArrayList &given, const QByteArray &engineSwitch)
{
    for (const QByteArray &argument : given) {
        if (switchName(argument) == switchName(engineSwitch))
            return true;
    }
    return false;
}

// The toolkit's own variables for the scene graph that draws the web view.
bool userChoseGraphicsBackend()
{
    for (const char *name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

bool userChoseSoftwareBackend()
{
    for (const char *name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE"}) {
        if (qgetenv(name) == "software")
            return true;
    }
    return false;
}

// Which of the extensions that OpenGL is drawn through the X server on the display has;
// nothing when there is no server to ask.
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

// With OpenGL left out, the toolkit and the engine each say once that they have none; that is
// the program's choice, not news for its user.
QtMessageHandler passOn = nullptr;

void leaveOutNewsOfNoOpenGL(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    static const QLatin1String expected[] = {
        QLatin1String("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                      "EGL are enabled"),
        QLatin1String("No suitable graphics backend found"),
    };
    for (const QLatin1String &news : expected) {
        if (type == QtWarningMsg && message.trimmed() == news)
            return;
    }
    if (passOn)
        passOn(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

EngineSetup::EngineSetup(int argc, char **argv)
{
    applySandboxRule();
    keepShadersOutOfTheCache();
    shareOpenGLWithTheEngine();
    makeArguments(argc, argv);
    leaveOpenGLOutWithoutAGpu();
}

EngineSetup::~EngineSetup()
{
    // The engine's zygotes, the helper processes that start its pages, outlive its shutdown:
    // they end when this process has ended, which they notice only once its memory has been
    // torn down, and then take as long again to go. They hold nothing (the pages' processes
    // have gone by now), so they end here and go while this process does.
    const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    ChildProcesses::endRunning(helper.isEmpty() ? std::string("QtWebEngineProcess")
                                                : QFileInfo(helper).fileName().toStdString());
}

void EngineSetup::applySandboxRule()
{
    if (Sandbox::mustTurnOff(geteuid())) {
        m_switches << QByteArrayLiteral("--no-sandbox");
        std::fprintf(stderr, "pavlon: running as root, so the web engine's sandbox is off\n");
    }
}

void EngineSetup::keepShadersOutOfTheCache()
{
    // The program stores nothing, but the toolkit and the graphics driver keep compiled
    // shaders in the user's cache folder unless told not to. The driver reads only its
    // variable, and reads it when the toolkit starts.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

void EngineSetup::shareOpenGLWithTheEngine()
{
    // The engine and the toolkit share the context that the toolkit makes when it starts;
    // the engine's library asks for it when it is loaded before the application object, which
    // the program's is not.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void EngineSetup::makeArguments(int argc, char **argv)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // On a Wayland desktop the program runs on its X server (XWayland), as on an X11 one: the
    // same window with the desktop's own frame, and the same drawing decision.
    if (prefersX11(arguments, qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"))) {
        arguments << QByteArrayLiteral("-platform") << QByteArrayLiteral("xcb;wayland");
        m_onX11 = true;
    }
    for (const QByteArray &argument : argumentsWithSwitches(arguments, m_switches))
        addArgument(argument);
    m_argv.push_back(nullptr);
}

void EngineSetup::addArgument(const QByteArray &argument)
{
    m_arguments.push_back(argument);
    m_argv.push_back(m_arguments.back().data());
    ++m_argc;
}

void EngineSetup::leaveOpenGLOutWithoutAGpu()
{
    // The toolkit loads the display's OpenGL driver as it starts, for the context it shares
    // with the engine. Where no GPU draws, that driver is Mesa's software rasteriser with its
    // compiler, LLVM: tens of MiB and tens of milliseconds for nothing, as the program then
    // draws in software. Asking the X server what it offers loads no driver.
    if (!m_onX11 || userChoseGraphicsBackend() ||
        qEnvironmentVariableIsSet(openGLIntegrationVariable))
        return;
    const std::optional<QByteArrayList> extensions = x11OpenGLExtensions(qgetenv("DISPLAY"));
    if (!extensions || offersGpuOpenGL(*extensions))
        return;
    // The toolkit's platform reads its variable when it starts; the programs that Pavlon starts
    // get the environment it was given (StartEnvironment).
    qputenv(openGLIntegrationVariable, "none");
    passOn = qInstallMessageHandler(leaveOutNewsOfNoOpenGL);
}

DrawingPath EngineSetup::drawingPath()
{
    if (!m_drawingPath) {
        m_drawingPath = chooseDrawingPath(userChoseGraphicsBackend(),
                                          QGuiApplication::platformName(), displayRenderer());
    }
    return *m_drawingPath;
}

bool EngineSetup::webViewDrawsWithOpenGL()
{
    switch (drawingPath()) {
    case DrawingPath::OpenGL:
        return true;
    case DrawingPath::Software:
        return false;
    case DrawingPath::AsTheUserChose:
        break;
    }
    return !userChoseSoftwareBackend();
}

QByteArrayList EngineSetup::argumentsWithSwitches(const QByteArrayList &arguments,
                                                  const QByteArrayList &switches)
{
    qsizetype marker = -1;
    for (qsizetype i = 0; i < arguments.size() && marker < 0; ++i) {
        if (arguments.at(i).compare(engineArgumentsMarker, Qt::CaseInsensitive) == 0)
            marker = i;
    }
    const QByteArrayList given = marker < 0 ? QByteArrayList() : arguments.mid(marker + 1);
    QByteArrayList added;
    for (const QByteArray &engineSwitch : switches) {
        if (!hasSwitch(given, engineSwitch))
            added << engineSwitch;
    }
    if (added.isEmpty())
        return arguments;
    if (marker < 0)
        return arguments + QByteArrayList{engineArgumentsMarker} + added;
    // Before the user's own, so that theirs come last and win.
    return arguments.mid(0, marker + 1) + added + given;
}

QByteArray EngineSetup::flagsWithSwitches(const QByteArray &flags, const QByteArrayList &switches)
{
    const QByteArrayList given = flags.simplified().split(' ');
    QByteArrayList added;
    for (const QByteArray &engineSwitch : switches) {
        if (!hasSwitch(given, engineSwitch))
            added << engineSwitch;
    }
    return (added.join(' ') + ' ' + flags).trimmed();
}

bool EngineSetup::prefersX11(const QByteArrayList &arguments, const QByteArray &platformVariable,
                             const QByteArray &x11Display)
{
    if (x11Display.isEmpty() || !platformVariable.isEmpty())
        return false;
    return !arguments.contains("-platform") && !arguments.contains("--platform");
}

DrawingPath EngineSetup::chooseDrawingPath(bool userChoseBackend, const QString &platform,
                                           OpenGLRenderer renderer)
{
    if (userChoseBackend)
        return DrawingPath::AsTheUserChose;
    // On a desktop's display, OpenGL where a GPU draws it. Anywhere else (offscreen, a frame
    // buffer, VNC) nothing gains from it.
    const bool desktop =
        platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    if (!desktop || renderer == OpenGLRenderer::NoOpenGL ||
        renderer == OpenGLRenderer::SoftwareRasteriser)
        return DrawingPath::Software;
    return DrawingPath::OpenGL;
}

bool EngineSetup::offersGpuOpenGL(const QByteArrayList &x11Extensions)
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
