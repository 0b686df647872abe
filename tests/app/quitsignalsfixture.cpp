// A program for the quit-signal tests: a window under QuitSignals, as the program's entry sets
// them up. It says on standard output when it is ready, when its window closes and when its
// event loop has ended. With the argument "slow", closing the window takes ten seconds, as a
// quit that hangs would.

#include "app/QuitSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

class Window : public QWidget
{
public:
    explicit Window(bool slow)
        : m_slow(slow)
    {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        say("closing");
        if (m_slow)
            std::this_thread::sleep_for(std::chrono::seconds(10));
        event->accept();
        say("closed");
    }

private:
    bool m_slow;
};

} // namespace

int main(int argc, char *argv[])
{
    QuitSignals quitSignals;
    const bool slow = argc > 1 && QByteArray(argv[1]) == "slow";
    int status = 0;
    {
        QApplication app(argc, argv);
        quitSignals.watch();
        Window window(slow);
        window.show();
        say("ready");
        status = app.exec();
        say("ended");
    }
    quitSignals.endAsReceived();
    return status;
}
