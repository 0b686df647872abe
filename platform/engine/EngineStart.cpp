#include "platform/engine/EngineStart.h"

#include "platform/native/StartEnvironment.h"
#include "platform/toolkit/EngineChoices.h"
#include "platform/toolkit/EngineStartParameters.h"

#include <QFile>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSettings>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

const char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

void keepSwitchesBesideTheUsers(const char *const *switches)
{
    // The engine reads its switches when it starts, and takes none from the arguments when
    // the user (or a test) has given them in its variable.
    if (!qEnvironmentVariableIsSet(engineFlagsVariable))
        return;
    QByteArrayList own;
    for (const char *const *engineSwitch = switches; *engineSwitch; ++engineSwitch)
        own << QByteArray(*engineSwitch);
    qputenv(engineFlagsVariable,
            EngineChoices::flagsWithSwitches(qgetenv(engineFlagsVariable), own));
}

void applyDrawingPath(bool drawInSoftware)
{
    // The engine follows the scene graph: drawn in software, it does without the GPU too.
    if (drawInSoftware)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void keepDialogStateInScratch(const QString &scratch)
{
    // The file dialogs that pages and downloads open keep their last folder, history and
    // view in the user's settings folder when they close: the program stores nothing.
    if (scratch.isEmpty())
        return;
    const QString settings = scratch + QStringLiteral("/settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
}

void showPagesToAssistiveTechnology()
{
    // On Linux the engine tells screen readers nothing of a page's contents unless this
    // variable is set when it starts; set, it builds the page's accessibility tree only while
    // assistive technology is active (the desktop switches it on over the session bus), so it
    // costs nothing otherwise. The programs that the program starts get the environment that
    // it was started with, without this.
    const char variable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (!qEnvironmentVariableIsSet(variable))
        qputenv(variable, "1");
}

void showPdfsInTheView(QWebEngineSettings *settings)
{
    // A PDF shows in the engine's own viewer, which is its one plug-in; without plug-ins a PDF
    // could only be saved.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

void keepLocalPagesToThemselves(QWebEngineSettings *settings)
{
    // The engine ties two things to one setting: with it off, each local file is an origin of
    // its own, but a local page then loads none of its pictures, styles or scripts either (the
    // engine refuses a local page's requests for local files unless it may read them). With it
    // on, a local page shows its parts from anywhere on the disk, and all local files share one
    // origin, so a page can read what it shows. It stays on: the request guard (AddressGuard)
    // keeps local files from being read as content and from web pages, and keeps whatever a
    // local page would send off this machine; the engine sends a local page's other requests
    // for the web nowhere. Set on the profile, whose settings every page of the program has.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

void setUpDefaultProfile(const QString &scratch)
{
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (!scratch.isEmpty())
        profile->setPersistentStoragePath(scratch);
    keepLocalPagesToThemselves(profile->settings());
    showPdfsInTheView(profile->settings());
}

} // namespace

namespace EngineStart {

void start(const EngineStartParameters &parameters)
{
    // The engine's module has a copy of the program's shared code of its own: it takes the
    // environment that the program captured at its start, never the one it has changed since.
    StartEnvironment::capture(parameters.startEnvironment);
    const QString scratch =
        parameters.scratchFolder ? QFile::decodeName(parameters.scratchFolder) : QString();
    keepSwitchesBesideTheUsers(parameters.switches);
    applyDrawingPath(parameters.drawInSoftware);
    keepDialogStateInScratch(scratch);
    showPagesToAssistiveTechnology();
    // Last: asking for the default profile starts the engine.
    setUpDefaultProfile(scratch);
}

} // namespace EngineStart
