// The step of EngineSetup that starts the engine; the others are in EngineChoices.cpp.

#include "EngineSetup.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineProfile>

namespace {
const char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
} // namespace

void EngineSetup::completeWithApplication()
{
    keepSwitchesBesideTheUsers();
    applyDrawingPath();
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

void EngineSetup::setUpDefaultProfile()
{
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    if (m_scratch.isValid())
        QWebEngineProfile::defaultProfile()->setPersistentStoragePath(m_scratch.path());
}
