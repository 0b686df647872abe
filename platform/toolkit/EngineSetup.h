#pragma once

#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

// How the program draws: with the display's OpenGL, or in software in both the toolkit (the
// web view is a Qt Quick scene) and the engine. A user who names the toolkit's graphics
// backend (QT_QUICK_BACKEND, QMLSCENE_DEVICE, QSG_RHI_BACKEND) decides for both: the engine
// follows the toolkit's scene graph.
enum class DrawingPath { OpenGL, Software, AsTheUserChose };

// What the display's OpenGL driver says of itself, without a context: Mesa answers whether a
// GPU draws or its software rasteriser (llvmpipe, softpipe, swrast) does; a driver that does
// not say (one of a GPU maker's own) counts as a GPU's.
enum class OpenGLRenderer { NoOpenGL, Accelerated, SoftwareRasteriser, Unknown };

// The one place where the program sets up the web engine and how it draws, in steps around
// the application object, so that the program and the benchmark's baseline run the same
// engine:
//
//     EngineSetup engine(argc, argv);          // what must be known before the toolkit starts
//     Application app(engine.argc(), engine.argv());
//     engine.drawingPath();                    // with the display; before the first window
//     engine.completeWithApplication();        // starts the engine; before any web view
//
// The first two steps need nothing of the engine (EngineChoices.cpp), so that the program can
// put its window on the screen before it loads the engine's libraries; the last one starts
// the engine (EngineSetup.cpp), and the program runs it from the engine's module.
//
// The engine's switches go into the program's own arguments (after --webEngineArgs, where the
// engine reads them), not into its environment, so that programs it starts get the
// environment it was given. A user's own settings win, switch by switch: a switch of theirs
// on the command line or in QTWEBENGINE_CHROMIUM_FLAGS, their choice of the toolkit's
// platform, graphics backend or OpenGL integration.
class QWebEngineSettings;

class EngineSetup
{
public:
    EngineSetup(int argc, char **argv);
    // After the application object, with which the engine has shut down: ends what is left of
    // the engine's helper processes.
    ~EngineSetup();
    EngineSetup(const EngineSetup &) = delete;
    EngineSetup &operator=(const EngineSetup &) = delete;

    // The arguments to construct the application object with; they live as long as this.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // Chosen on the first call, which needs the application object.
    DrawingPath drawingPath();
    // Whether the web view will draw with OpenGL, so that its window must be made for it.
    bool webViewDrawsWithOpenGL();

    // Applies the drawing path and gives the default profile its scratch storage, which
    // starts the engine: everything that sets the engine up must be done by then.
    void completeWithApplication();

    // The rules on their own, as the steps apply them.
    static QByteArrayList argumentsWithSwitches(const QByteArrayList &arguments,
                                                const QByteArrayList &switches);
    static QByteArray flagsWithSwitches(const QByteArray &flags, const QByteArrayList &switches);
    static bool prefersX11(const QByteArrayList &arguments, const QByteArray &platformVariable,
                           const QByteArray &x11Display);
    static DrawingPath chooseDrawingPath(bool userChoseBackend, const QString &platform,
                                         OpenGLRenderer renderer);
    // Whether an X server with these extensions can give a program a GPU's OpenGL.
    static bool offersGpuOpenGL(const QByteArrayList &x11Extensions);

private:
    // Before the application object.
    void applySandboxRule();
    void keepShadersOutOfTheCache();
    void shareOpenGLWithTheEngine();
    void makeArguments(int argc, char **argv);
    void addArgument(const QByteArray &argument);
    void leaveOpenGLOutWithoutAGpu();
    // With it, before the engine starts.
    void keepSwitchesBesideTheUsers();
    void applyDrawingPath();
    void keepDialogStateInScratch();
    void showPagesToAssistiveTechnology();
    void setUpDefaultProfile();
    static void keepLocalPagesToThemselves(QWebEngineSettings *settings);
    static void showPdfsInTheView(QWebEngineSettings *settings);

    QByteArrayList m_switches;
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_argv;
    int m_argc = 0;
    bool m_onX11 = false;
    std::optional<DrawingPath> m_drawingPath;
    // The engine makes folders under its profile's storage path even for a profile that keeps
    // nothing, and the toolkit's file dialogs write their state as settings; this folder takes
    // both and goes with the program. It outlives the engine, which ends with the
    // application object.
    QTemporaryDir m_scratch;
};
