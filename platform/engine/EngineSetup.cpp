// The step of EngineSetup that starts the engine; the others are in EngineChoices.cpp.

#include "EngineSetup.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSettings>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
const char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
} // namespace

void EngineSetup::completeWithApplication()
{
    keepSwitchesBesideTheUsers();
    applyDrawingPath();
    keepDialogStateInScratch();
    showPagesToAssistiveTechnology();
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
    // The engine follows the scene graph: drawn in software, it does without the GPU too.
    if (drawingPath() == DrawingPath::Software)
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

void EngineSetup::showPagesToAssistiveTechnology()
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

void EngineSetup::setUpDefaultProfile()
{
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (m_scratch.isValid())
        profile->setPersistentStoragePath(m_scratch.path());
    keepLocalPagesToThemselves(profile->settings());
    showPdfsInTheView(profile->settings());
}

void EngineSetup::showPdfsInTheView(QWebEngineSettings *settings)
{
    // A PDF shows in the engine's own viewer, which is its one plug-in; without plug-ins a PDF
    // could only be saved.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

void EngineSetup::keepLocalPagesToThemselves(QWebEngineSettings *settings)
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
