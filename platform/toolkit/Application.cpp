/*
 * Names the application and sets its release version, and wraps every event delivery so that an
 * exception escaping a handler is reported on stderr and dropped.
 */
#include "platform/toolkit/Application.h"

#include "platform/toolkit/ConnectHandler.h"
#include "platform/toolkit/Release.h"

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(title());
    setApplicationVersion(QString::fromUtf8(Release::version));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportHandlerFailure(error.what());
    } catch (...) {
        reportHandlerFailure(nullptr);
    }
    // A delivery that threw counts as unhandled.
    return false;
}

QString Application::title()
{
    return QStringLiteral("Pavlon");
}
