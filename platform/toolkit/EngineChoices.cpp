#include "platform/toolkit/EngineChoices.h"

#include "platform/native/ChildProcesses.h"
#include "platform/native/Sandbox.h"
#include "platform/native/StartEnvironment.h"
#include "platform/toolkit/ExpectedWarnings.h"
#include "platform/toolkit/GlxRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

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

} // namespace

EngineChoices::EngineChoices(int argc, char **argv)
{
    applySandboxRule();
    keepLocalPagesOffTheNetwork();
    keepShadersOutOfTheCache();
    shareOpenGLWithTheEngine();
    makeArguments(argc, argv);
    leaveOpenGLOutWithoutAGpu();
    for (const QByteArray &engineSwitch : std::as_const(m_switches))
        m_switchList.push_back(engineSwitch.constData());
    m_switchList.push_back(nullptr);
    if (m_scratch.isValid())
        m_scratchFolder = QFile::encodeName(m_scratch.path());
}

EngineChoices::~EngineChoices()
{
    // The engine's zygotes, the helper processes that start its pages, outlive its shutdown:
    // they end when this process has ended, which they notice only once its memory has been
    // torn down, and then take as long again to go. They hold nothing (the pages' processes
    // have gone by now), so they end here and go while this process does.
    const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    ChildProcesses::endRunning(helper.isEmpty() ? std::string("QtWebEngineProcess")
                                                : QFileInfo(helper).fileName().toStdString());
}

void EngineChoices::applySandboxRule()
{
    if (Sandbox::mustTurnOff(geteuid())) {
        m_switches << QByteArrayLiteral("--no-sandbox");
        std::fprintf(stderr, "pavlon: running as root, so the web engine's sandbox is off\n");
    }
}

void EngineChoices::keepLocalPagesOffTheNetwork()
{
    // A page from the disk can read what it shows, so it may send nothing off the machine.
    // The request guard sees what its frames and dedicated workers ask for, but never a
    // WebTransport session (UDP of its own, past every request hook) nor a shared worker's
    // WebSocket (the engine asks the host only about those of a frame); and a script that the
    // engine puts into pages runs a task after a new frame's window already gives its page
    // the constructors. So both go for every page, which do without them where browsers lack
    // them (Chromium on Android has no shared workers, Safari no WebTransport).
    m_switches << QByteArrayLiteral("--disable-blink-features=WebTransport,SharedWorker");
}

void EngineChoices::keepShadersOutOfTheCache()
{
    // The program stores nothing, but the toolkit and the graphics driver keep compiled
    // shaders in the user's cache folder unless told not to. The driver reads only its
    // variable, and reads it when the toolkit starts.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

void EngineChoices::shareOpenGLWithTheEngine()
{
    // The engine and the toolkit share the context that the toolkit makes when it starts;
    // the engine's library asks for it when it is loaded before the application object, which
    // the program's is not.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void EngineChoices::makeArguments(int argc, char **argv)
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

void EngineChoices::addArgument(const QByteArray &argument)
{
    m_arguments.push_back(argument);
    m_argv.push_back(m_arguments.back().data());
    ++m_argc;
}

void EngineChoices::leaveOpenGLOutWithoutAGpu()
{
    // The toolkit loads the display's OpenGL driver as it starts, for the context it shares
    // with the engine. Where no GPU draws, that driver is Mesa's software rasteriser with its
    // compiler, LLVM: tens of MiB and tens of milliseconds for nothing, as the program then
    // draws in software. Asking the X server what it offers loads no driver.
    if (!m_onX11 || userChoseGraphicsBackend() ||
        qEnvironmentVariableIsSet(openGLIntegrationVariable))
        return;
    const std::optional<QByteArrayList> extensions =
        GlxRenderer::x11OpenGLExtensions(qgetenv("DISPLAY"));
    if (!extensions || GlxRenderer::offersGpuOpenGL(*extensions))
        return;
    // The toolkit's platform reads its variable when it starts; the programs that Pavlon starts
    // get the environment it was given (StartEnvironment).
    qputenv(openGLIntegrationVariable, "none");
    // Without OpenGL, the toolkit and the engine each say once that they have none; that is
    // the program's choice, not news for its user.
    ExpectedWarnings::leaveOut({
        QStringLiteral("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                       "EGL are enabled"),
        QStringLiteral("No suitable graphics backend found"),
    });
}

DrawingPath EngineChoices::drawingPath()
{
    if (!m_drawingPath) {
        m_drawingPath =
            chooseDrawingPath(userChoseGraphicsBackend(), QGuiApplication::platformName(),
                              GlxRenderer::displayRenderer());
    }
    return *m_drawingPath;
}

bool EngineChoices::webViewDrawsWithOpenGL()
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

EngineStartParameters EngineChoices::startParameters()
{
    return {m_switchList.data(), drawingPath() == DrawingPath::Software,
            m_scratchFolder.isEmpty() ? nullptr : m_scratchFolder.constData(),
            StartEnvironment::variables()};
}

QByteArrayList EngineChoices::argumentsWithSwitches(const QByteArrayList &arguments,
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

QByteArray EngineChoices::flagsWithSwitches(const QByteArray &flags, const QByteArrayList &switches)
{
    const QByteArrayList given = flags.simplified().split(' ');
    QByteArrayList added;
    for (const QByteArray &engineSwitch : switches) {
        if (!hasSwitch(given, engineSwitch))
            added << engineSwitch;
    }
    return (added.join(' ') + ' ' + flags).trimmed();
}

bool EngineChoices::prefersX11(const QByteArrayList &arguments, const QByteArray &platformVariable,
                               const QByteArray &x11Display)
{
    if (x11Display.isEmpty() || !platformVariable.isEmpty())
        return false;
    return !arguments.contains("-platform") && !arguments.contains("--platform");
}

DrawingPath EngineChoices::chooseDrawingPath(bool userChoseBackend, const QString &platform,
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
