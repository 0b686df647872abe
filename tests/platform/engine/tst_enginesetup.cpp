#include "platform/native/StartEnvironment.h"
#include "platform/toolkit/EngineChoices.h"

#include <QApplication>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

Q_DECLARE_METATYPE(DrawingPath)
Q_DECLARE_METATYPE(OpenGLRenderer)

// The engine's set-up: where its switches go, which display backend and which drawing path
// the program picks, and that a user's own settings win.
class EngineSetupTest : public QObject
{
    Q_OBJECT

public:
    explicit EngineSetupTest(EngineChoices &engine)
        : m_engine(engine)
    {}

private slots:
    void argumentsWithSwitches_data();
    void argumentsWithSwitches();
    void flagsWithSwitches_data();
    void flagsWithSwitches();
    void prefersX11_data();
    void prefersX11();
    void chooseDrawingPath_data();
    void chooseDrawingPath();
    void offersGpuOpenGL_data();
    void offersGpuOpenGL();
    void applicationGetsTheEngineSwitches();
    void startStepGetsTheChoices();
    void sandboxOffOnlyForRoot_data();
    void sandboxOffOnlyForRoot();

private:
    EngineChoices &m_engine;
};

namespace {
QByteArrayList words(const char *text)
{
    return QByteArray(text).split(' ');
}

// The page features that the engine leaves out for every user (EngineChoices).
const QString leftOutFeatures =
    QStringLiteral("--disable-blink-features=WebTransport,SharedWorker");
} // namespace

void EngineSetupTest::argumentsWithSwitches_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("switches");
    QTest::addColumn<QByteArrayList>("result");

    QTest::newRow("nothing to add") << words("pavlon") << QByteArrayList() << words("pavlon");
    QTest::newRow("after a marker of their own")
        << words("pavlon") << words("--no-sandbox") << words("pavlon --webEngineArgs --no-sandbox");
    QTest::newRow("program arguments stay first")
        << words("baseline http://a/") << words("--no-sandbox")
        << words("baseline http://a/ --webEngineArgs --no-sandbox");
    QTest::newRow("before the user's, which win")
        << words("pavlon --webEngineArgs --proxy-server=127.0.0.1:9") << words("--no-sandbox")
        << words("pavlon --webEngineArgs --no-sandbox --proxy-server=127.0.0.1:9");
    QTest::newRow("the engine's marker in any case")
        << words("pavlon --webengineargs --a") << words("--no-sandbox")
        << words("pavlon --webengineargs --no-sandbox --a");
    QTest::newRow("the user's switch already there")
        << words("pavlon --webEngineArgs --no-sandbox") << words("--no-sandbox")
        << words("pavlon --webEngineArgs --no-sandbox");
    QTest::newRow("the user's value wins")
        << words("pavlon --webEngineArgs --use-gl=desktop")
        << words("--use-gl=disabled --no-sandbox")
        << words("pavlon --webEngineArgs --no-sandbox --use-gl=desktop");
    QTest::newRow("a toolkit option is no engine switch")
        << words("pavlon --webEngineArgs --a -platform xcb") << words("--no-sandbox")
        << words("pavlon --webEngineArgs --no-sandbox --a -platform xcb");
    QTest::newRow("a switch before the marker is not the engine's")
        << words("pavlon --no-sandbox") << words("--no-sandbox")
        << words("pavlon --no-sandbox --webEngineArgs --no-sandbox");
}

void EngineSetupTest::argumentsWithSwitches()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, switches);
    QFETCH(QByteArrayList, result);
    QCOMPARE(EngineChoices::argumentsWithSwitches(arguments, switches), result);
}

void EngineSetupTest::flagsWithSwitches_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArrayList>("switches");
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("before the user's")
        << QByteArray("--proxy-server=127.0.0.1:9") << words("--no-sandbox")
        << QByteArray("--no-sandbox --proxy-server=127.0.0.1:9");
    QTest::newRow("set but empty")
        << QByteArray() << words("--no-sandbox") << QByteArray("--no-sandbox");
    QTest::newRow("the user's already there")
        << QByteArray(" --a  --no-sandbox ") << words("--no-sandbox")
        << QByteArray("--a  --no-sandbox");
    QTest::newRow("the user's value wins")
        << QByteArray("--use-gl=desktop") << words("--use-gl=disabled")
        << QByteArray("--use-gl=desktop");
    QTest::newRow("nothing to add") << QByteArray("--a") << QByteArrayList() << QByteArray("--a");
}

void EngineSetupTest::flagsWithSwitches()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArrayList, switches);
    QFETCH(QByteArray, result);
    QCOMPARE(EngineChoices::flagsWithSwitches(flags, switches), result);
}

void EngineSetupTest::prefersX11_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("platformVariable");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("x11");

    QTest::newRow("X display") << words("pavlon") << QByteArray() << QByteArray(":0") << true;
    QTest::newRow("Wayland without an X server")
        << words("pavlon") << QByteArray() << QByteArray() << false;
    QTest::newRow("the user's variable")
        << words("pavlon") << QByteArray("wayland") << QByteArray(":0") << false;
    QTest::newRow("the user's argument")
        << words("pavlon -platform wayland") << QByteArray() << QByteArray(":0") << false;
    QTest::newRow("the user's argument, long form")
        << words("pavlon --platform offscreen") << QByteArray() << QByteArray(":0") << false;
}

void EngineSetupTest::prefersX11()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, platformVariable);
    QFETCH(QByteArray, display);
    QFETCH(bool, x11);
    QCOMPARE(EngineChoices::prefersX11(arguments, platformVariable, display), x11);
}

void EngineSetupTest::chooseDrawingPath_data()
{
    QTest::addColumn<bool>("userChose");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<OpenGLRenderer>("renderer");
    QTest::addColumn<DrawingPath>("path");

    const auto opengl = DrawingPath::OpenGL, software = DrawingPath::Software;
    QTest::newRow("X11, a GPU") << false << "xcb" << OpenGLRenderer::Accelerated << opengl;
    QTest::newRow("X11, a GPU maker's driver")
        << false << "xcb" << OpenGLRenderer::Unknown << opengl;
    QTest::newRow("X11, llvmpipe")
        << false << "xcb" << OpenGLRenderer::SoftwareRasteriser << software;
    QTest::newRow("X11 without OpenGL") << false << "xcb" << OpenGLRenderer::NoOpenGL << software;
    QTest::newRow("Wayland") << false << "wayland" << OpenGLRenderer::Unknown << opengl;
    QTest::newRow("Wayland without OpenGL")
        << false << "wayland-egl" << OpenGLRenderer::NoOpenGL << software;
    QTest::newRow("offscreen") << false << "offscreen" << OpenGLRenderer::Unknown << software;
    QTest::newRow("VNC") << false << "vnc" << OpenGLRenderer::NoOpenGL << software;
    QTest::newRow("the user's backend, llvmpipe")
        << true << "xcb" << OpenGLRenderer::SoftwareRasteriser << DrawingPath::AsTheUserChose;
    QTest::newRow("the user's backend, a GPU")
        << true << "xcb" << OpenGLRenderer::Accelerated << DrawingPath::AsTheUserChose;
}

void EngineSetupTest::chooseDrawingPath()
{
    QFETCH(bool, userChose);
    QFETCH(QString, platform);
    QFETCH(OpenGLRenderer, renderer);
    QFETCH(DrawingPath, path);
    QCOMPARE(EngineChoices::chooseDrawingPath(userChose, platform, renderer), path);
}

void EngineSetupTest::offersGpuOpenGL_data()
{
    QTest::addColumn<QByteArrayList>("extensions");
    QTest::addColumn<bool>("gpu");

    QTest::newRow("Mesa on a GPU") << words("GLX DRI3 DRI2") << true;
    QTest::newRow("Mesa on a GPU, DRI2 only") << words("GLX DRI2") << true;
    QTest::newRow("NVIDIA's driver") << words("GLX NV-GLX") << true;
    QTest::newRow("Xvfb, Xvnc, XWayland without a GPU") << words("GLX") << false;
    QTest::newRow("no OpenGL at all") << words("DRI3") << false;
    QTest::newRow("nothing") << QByteArrayList() << false;
}

void EngineSetupTest::offersGpuOpenGL()
{
    QFETCH(QByteArrayList, extensions);
    QFETCH(bool, gpu);
    QCOMPARE(GlxRenderer::offersGpuOpenGL(extensions), gpu);
}

void EngineSetupTest::applicationGetsTheEngineSwitches()
{
    // main() made the application object from the set-up's arguments, which must outlive it:
    // the switches the set-up adds (the sandbox's as root, the page features it leaves out)
    // follow the marker.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype marker = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    QVERIFY(marker > 0);
    QCOMPARE(arguments.mid(marker + 1),
             (geteuid() == 0 ? QStringList{"--no-sandbox", leftOutFeatures}
                             : QStringList{leftOutFeatures}));
    QVERIFY(arguments.first().endsWith(QStringLiteral("tst_enginesetup")));
}

void EngineSetupTest::startStepGetsTheChoices()
{
    // What crosses the engine module's C entry, as plain data: the switches that the
    // application's arguments carry, the drawing path, the scratch folder while it lives, and
    // the environment that the program captured.
    const EngineStartParameters parameters = m_engine.startParameters();
    QStringList switches;
    for (const char *const *engineSwitch = parameters.switches; *engineSwitch; ++engineSwitch)
        switches << QString::fromLocal8Bit(*engineSwitch);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype marker = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    QCOMPARE(switches, marker == -1 ? QStringList() : arguments.mid(marker + 1));
    QCOMPARE(parameters.drawInSoftware, m_engine.drawingPath() == DrawingPath::Software);
    QVERIFY(parameters.scratchFolder);
    QVERIFY(QFileInfo(QFile::decodeName(parameters.scratchFolder)).isDir());
    QCOMPARE(parameters.startEnvironment, StartEnvironment::variables());
}

void EngineSetupTest::sandboxOffOnlyForRoot_data()
{
    QTest::addColumn<uid_t>("user");
    QTest::addColumn<bool>("sandboxOff");
    QTest::newRow("root") << uid_t(0) << true;
    QTest::newRow("nobody") << uid_t(65534) << false;
}

void EngineSetupTest::sandboxOffOnlyForRoot()
{
    // The program as each user starts it: the switches it hands the engine, and what it says.
    QFETCH(uid_t, user);
    QFETCH(bool, sandboxOff);
    if (geteuid() != 0 && user != geteuid())
        QSKIP("only root can start a program as another user");
    // A copy that any user may run, outside folders that only root may enter.
    QTemporaryDir folder;
    const QString fixture = folder.filePath(QStringLiteral("enginesetupfixture"));
    QVERIFY(QFile::copy(QStringLiteral(ENGINE_SETUP_FIXTURE), fixture));
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther));
    QProcess program;
    program.setChildProcessModifier([user] {
        if (geteuid() != user &&
            (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(127);
    });
    program.start(fixture, {QStringLiteral("--webEngineArgs"), QStringLiteral("--a")});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);

    const QStringList arguments = QString::fromLocal8Bit(program.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList engineSwitches = arguments.mid(arguments.indexOf("--webEngineArgs") + 1);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    if (sandboxOff) {
        QCOMPARE(engineSwitches, (QStringList{"--no-sandbox", leftOutFeatures, "--a"}));
        QVERIFY(said.contains(QLatin1String("the web engine's sandbox is off")));
    } else {
        QCOMPARE(engineSwitches, (QStringList{leftOutFeatures, "--a"}));
        QVERIFY(!said.contains(QLatin1String("sandbox")));
    }
}

int main(int argc, char *argv[])
{
    EngineChoices engine(argc, argv);
    QApplication app(engine.argc(), engine.argv());
    EngineSetupTest test(engine);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginesetup.moc"
