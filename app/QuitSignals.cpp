#include "app/QuitSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int quitSignalCount = sizeof quitSignals / sizeof quitSignals[0];

// What the handler touches: set up before it is installed, and never changed afterwards.
int signalPipe[2] = {-1, -1};
bool caught[quitSignalCount] = {};

// Safe in a signal handler: write, sigaction and errno only.
void onQuitSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    // The program is quitting now; the next signal ends it at once.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    for (int i = 0; i < quitSignalCount; ++i) {
        if (caught[i])
            sigaction(quitSignals[i], &defaultAction, nullptr);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals()
{
    Q_ASSERT(signalPipe[0] < 0);
    // Closed on exec, so that no program started by this one inherits it.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : quitSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < quitSignalCount; ++i) {
        struct sigaction atStart = {};
        sigaction(quitSignals[i], nullptr, &atStart);
        caught[i] = atStart.sa_handler != SIG_IGN;
    }
    for (int i = 0; i < quitSignalCount; ++i) {
        if (caught[i])
            sigaction(quitSignals[i], &action, nullptr);
    }
}

void QuitSignals::watch()
{
    if (signalPipe[0] < 0)
        return;
    // Owned by the application object, with whose event loop it goes.
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::quitOnSignal);
}

void QuitSignals::readReceived()
{
    unsigned char byte = 0;
    while (read(signalPipe[0], &byte, 1) == 1) {
        if (m_received == 0)
            m_received = byte;
    }
}

void QuitSignals::quitOnSignal()
{
    readReceived();
    if (m_received == 0)
        return;
    m_notifier->setEnabled(false);
    // As File > Exit: every window closes, the About dialog too, and the event loop ends.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void QuitSignals::endAsReceived()
{
    // A signal may also have come while the run was ending by itself.
    if (signalPipe[0] >= 0)
        readReceived();
    if (m_received == 0)
        return;
    signal(m_received, SIG_DFL);
    raise(m_received);
}

#else

// Windows ends a program by closing its windows, which ends it as File > Exit does.
QuitSignals::QuitSignals() = default;
void QuitSignals::watch() {}
void QuitSignals::readReceived() {}
void QuitSignals::quitOnSignal() {}
void QuitSignals::endAsReceived() {}

#endif
