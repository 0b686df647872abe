// Makes the application object as the program does, from the engine's set-up, and prints the
// arguments it got, one a line: what the engine will read as its switches.

#include "platform/toolkit/EngineChoices.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    EngineChoices engine(argc, argv);
    QCoreApplication app(engine.argc(), engine.argv());
    for (const QString &argument : QCoreApplication::arguments())
        std::printf("%s\n", qPrintable(argument));
    return 0;
}
