// The lower bound for Pavlon's start-up, memory and exit: a web view in a window, with the
// engine set up exactly as Pavlon sets it up, that loads the address it is given and shows
// the page's title as the window's caption when the load ends, as Pavlon does. Each line on
// its standard input is another address to load, for loads with the engine running; a window
// that a page opens is a window of its own, captioned the same way.

#include "platform/engine/EngineStart.h"
#include "platform/toolkit/EngineChoices.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

class View : public QWebEngineView
{
public:
    View()
    {
        connect(this, &QWebEngineView::loadFinished, this, [this] { setWindowTitle(title()); });
        connect(page(), &QWebEnginePage::geometryChangeRequested, this,
                [this](const QRect &geometry) { setGeometry(geometry); });
    }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override
    {
        auto *view = new View;
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->show();
        return view;
    }
};

// The benchmark times a load from here, on the same clock as its own.
void load(QWebEngineView &view, const QString &address)
{
    const auto loadStart = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("load-start-ns %lld\n",
                static_cast<long long>(std::chrono::nanoseconds(loadStart).count()));
    std::fflush(stdout);
    view.load(QUrl::fromUserInput(address));
}

} // namespace

int main(int argc, char *argv[])
{
    EngineChoices engine(argc, argv);
    QApplication app(engine.argc(), engine.argv());
    // The address comes first; the toolkit has taken its own options (-geometry) out, and the
    // engine's come last.
    const QString address = app.arguments().value(1);
    if (address.isEmpty() || address.startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: pavlon-baseline ADDRESS\n");
        return 2;
    }
    EngineStart::start(engine.startParameters());

    View view;
    QByteArray typed;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &view, [&] {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        typed.append(chunk, count);
        for (qsizetype end; (end = typed.indexOf('\n')) >= 0; typed.remove(0, end + 1))
            load(view, QString::fromUtf8(typed.left(end)).trimmed());
    });
    load(view, address);
    view.showMaximized();
    return app.exec();
}
