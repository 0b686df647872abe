#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;

// Ends the program as File > Exit does when a signal asks it to: SIGTERM (the session ends,
// or someone stops it), SIGINT (Ctrl+C in its terminal) or SIGHUP (its terminal goes). The
// windows close, the web engine ends its helper processes and the temporary folders go; then
// the program ends as that signal ends a program, so that whoever started it sees why. A
// second signal while it quits ends it at once. A signal that the program was started
// ignoring (nohup, a shell's background job) stays ignored.
//
// The handler only writes the signal's number into a pipe, which is safe in a signal handler,
// and the event loop reads it. In three steps around the program's run:
//
//     QuitSignals quitSignals;         // first: from here on these signals end it cleanly
//     Application app(argc, argv);
//     quitSignals.watch();             // the event loop reads them
//     ...                              // the run, until everything of it has gone
//     quitSignals.endAsReceived();
//
// One object per program: the handler and its pipe belong to the process.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    QuitSignals();

    // Once the application object exists; a signal received before waits for the event loop.
    void watch();

    // Ends the program as the signal that ended its run would have, if one did; returns
    // otherwise. For the very end, after everything of the run has gone.
    void endAsReceived();

private:
    void readReceived();
    void quitOnSignal();

    QPointer<QSocketNotifier> m_notifier;
    int m_received = 0;
};
