/*
 * Names the program and keeps exceptions thrown in event handlers from ending it.
 */
#include "Application.h"

#include <cstdio>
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
        // The failure is reported and the event is dropped.
        std::fprintf(stderr, "pavlon: a handler failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pavlon: a handler failed\n");
    }
    // Reached only after a catch, so a failed handler counts as an event not handled.
    return false;
}

QString Application::title()
{
    return QStringLiteral("Pavlon");
}
