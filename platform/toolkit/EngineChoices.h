#pragma once

#include "platform/toolkit/EngineStartParameters.h"
#include "platform/toolkit/GlxRenderer.h"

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

// What the program chooses for the web engine: the arguments that the application object is
// made with, the engine's switches among them, the drawing path, and the scratch folder. The
// one place where the program (and the benchmark's baseline) decides it, so that both run the
// same engine, in steps around the application object:
//
//     EngineChoices engine(argc, argv);               // before the toolkit starts
//     Application app(engine.argc(), engine.argv());
//     engine.drawingPath();                           // with the display; before the first window
//     EngineStart::start(engine.startParameters());   // starts the engine; before any web view
//
// Nothing here needs the engine, so that the program can put its window on the screen before
// it loads the engine's libraries. The last step is the engine layer's (EngineStart), and the
// program takes it in the engine's module, which gets the plain EngineStartParameters.
//
// The engine's switches go into the program's own arguments (after --webEngineArgs, where the
// engine reads them), not into its environment, so that programs it starts get the
// environment it was given. A user's own settings win, switch by switch: a switch of theirs
// on the command line or in QTWEBENGINE_CHROMIUM_FLAGS, their choice of the toolkit's
// platform, graphics backend or OpenGL integration.
class EngineChoices
{
public:
    EngineChoices(int argc, char **argv);
    // After the application object, with which the engine has shut down: ends what is left of
    // the engine's helper processes.
    ~EngineChoices();
    // Never copied: the application object keeps its argc and argv, and the folder is one.
    EngineChoices(const EngineChoices &) = delete;
    EngineChoices &operator=(const EngineChoices &) = delete;

    // The arguments to construct the application object with; they live as long as this.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // Chosen on the first call, which needs the application object.
    DrawingPath drawingPath();
    // Whether the web view will draw with OpenGL, so that its window must be made for it.
    bool webViewDrawsWithOpenGL();

    // What the engine's start step is given; it needs the application object, and its
    // pointers live as long as this.
    EngineStartParameters startParameters();

    // The rules on their own, as the steps apply them.
    static QByteArrayList argumentsWithSwitches(const QByteArrayList &arguments,
                                                const QByteArrayList &switches);
    static QByteArray flagsWithSwitches(const QByteArray &flags, const QByteArrayList &switches);
    static bool prefersX11(const QByteArrayList &arguments, const QByteArray &platformVariable,
                           const QByteArray &x11Display);
    static DrawingPath chooseDrawingPath(bool userChoseBackend, const QString &platform,
                                         OpenGLRenderer renderer);

private:
    // Before the application object.
    void applySandboxRule();
    void keepLocalPagesOffTheNetwork();
    void keepShadersOutOfTheCache();
    void shareOpenGLWithTheEngine();
    void makeArguments(int argc, char **argv);
    void addArgument(const QByteArray &argument);
    void leaveOpenGLOutWithoutAGpu();

    QByteArrayList m_switches;
    // m_switches as the start step gets them.
    std::vector<const char *> m_switchList;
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
    QByteArray m_scratchFolder;
};
