#include "EngineSetup.h"

#include "Sandbox.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSettings>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cstdio>
#include <unistd.h>

#if QT_CONFIG(xcb) && defined(PAVLON_HAVE_GLX)
#include <GL/glx.h>
#include <GL/glxext.h>
#endif

namespace {

const QByteArray engineArgumentsMarker = QByteArrayLiteral("--webEngineArgs");
const char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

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

} // namespace

EngineSetup::EngineSetup(int argc, char **argv)
{
    applySandboxRule();
    keepShadersOutOfTheCache();
    makeArguments(argc, argv);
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

void EngineSetup::makeArguments(int argc, char **argv)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // On a Wayland desktop the program runs on its X server (XWayland), as on an X11 one: the
    // same window with the desktop's own frame, and the same drawing decision.
    if (prefersX11(arguments, qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY")))
        arguments << QByteArrayLiteral("-platform") << QByteArrayLiteral("xcb;wayland");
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

void EngineSetup::completeWithApplication()
{
    keepSwitchesBesideTheUsers();
    applyDrawingPath();
    keepDialogStateInScratch();
    // Last: asking for the default profile starts the engine.
    setUpDefaultProfile();
}

void EngineSetup::keepSwitchesBesideTheUsers()
{
    // The engine reads its switches when it starts, and takes none from the arguments when
    // the user (or a test) has given them in its variable.
    if (qEnvironmentVariableIsSet(engineFlagsVariable))
        qputenv(engineFlagsVariable, flagsWithSwitches(qgetenv(engineFlagsVariable), m_switches));
}

void EngineSetup::applyDrawingPath()
{
    m_drawingPath = chooseDrawingPath(userChoseGraphicsBackend(), QGuiApplication::platformName(),
                                      displayRenderer());
    // The engine follows the scene graph: drawn in software, it does without the GPU too.
    if (m_drawingPath == DrawingPath::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void EngineSetup::keepDialogStateInScratch()
{
    // The file dialogs that pages and downloads open keep their last folder, history and
    // view in the user's settings folder when they close: the program stores nothing.
    if (!m_scratch.isValid())
        return;
    const QString settings = m_scratch.filePath(QStringLiteral("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
}

void EngineSetup::setUpDefaultProfile()
{
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (m_scratch.isValid())
        profile->setPersistentStoragePath(m_scratch.path());
    keepLocalPagesToThemselves(profile->settings());
}

void EngineSetup::keepLocalPagesToThemselves(QWebEngineSettings *settings)
{
    // A page opened from the disk loads its pictures, styles and scripts only while local
    // pages may read local files: the engine ties both to this one setting, and reads nothing
    // beside the page without it. It stays on; the request guard (AddressGuard) keeps each
    // local page to what lies in its own folder, and from reading any local file. Local pages
    // never reach the web. Set on the profile, whose settings every page of the program has.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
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
