#pragma once

#include "platform/engine/EngineStart.h"
#include "platform/toolkit/EngineChoices.h"
#include "tests/hostile/CountingProxy.h"

#include <QApplication>
#include <QTest>

// The main of a suite that runs the real engine, set up as the program sets it up, cut off
// from the outside: every connection that is not loopback goes to a CountingProxy, which the
// suite is given to look at.
template <typename Suite> int runWithEngineOffline(int argc, char *argv[])
{
    EngineChoices engine(argc, argv);
    QApplication app(engine.argc(), engine.argv());
    // The proxy's port is known only once it listens, after the application object: it
    // reaches the engine the way a user's own engine switches do, in its variable.
    CountingProxy proxy;
    proxy.routeEngineHere();
    EngineStart::start(engine.startParameters());
    Suite suite(&proxy);
    return QTest::qExec(&suite, argc, argv);
}
