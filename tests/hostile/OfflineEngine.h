#pragma once

#include "CountingProxy.h"
#include "Sandbox.h"

#include <QApplication>
#include <QTest>

// The main of a suite that runs the real engine cut off from the outside: every connection
// that is not loopback goes to a CountingProxy, which the suite is given to look at.
template <typename Suite> int runWithEngineOffline(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The engine reads its flags when the first web view starts it, after the application
    // object: by then the proxy is listening.
    CountingProxy proxy;
    proxy.routeEngineHere();
    Sandbox::applyForThisProcess();
    Suite suite(&proxy);
    return QTest::qExec(&suite, argc, argv);
}
