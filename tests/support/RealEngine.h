#pragma once

#include "platform/engine/EngineStart.h"
#include "platform/toolkit/EngineChoices.h"

#include <QApplication>
#include <QByteArray>
#include <QTest>

#include <vector>

// The main of a suite that runs the real engine, set up as the program sets it up, with one
// engine switch on its command line as a user gives it: the proxy that every address that is
// not loopback goes to, by default a closed port, so that no page reaches beyond this machine.
template <typename Suite>
int runWithRealEngine(int argc, char *argv[], const QByteArray &proxy = "127.0.0.1:9")
{
    std::vector<char *> arguments(argv, argv + argc);
    char engineArguments[] = "--webEngineArgs";
    QByteArray proxySwitch = "--proxy-server=" + proxy;
    arguments.insert(arguments.end(), {engineArguments, proxySwitch.data()});
    EngineChoices engine(int(arguments.size()), arguments.data());
    QApplication app(engine.argc(), engine.argv());
    EngineStart::start(engine.startParameters());
    Suite suite;
    return QTest::qExec(&suite, argc, argv);
}
