#include "Application.h"

#include "ConnectHandler.h"

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(title());
    setApplicationVersion(QStringLiteral("0.02"));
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
    return false;
}

QString Application::title()
{
    return QStringLiteral("Pavlon");
}
