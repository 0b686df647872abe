// The lower bound for Pavlon's start-up, memory and exit: a web view in a window, with the
// engine set up exactly as Pavlon sets it up, that loads the address it is given and shows
// the page's title as the window's caption when the load ends, as Pavlon does.

#include "EngineChoices.h"
#include "EngineStart.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>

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

    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                     [&view] { view.setWindowTitle(view.title()); });
    // The benchmark times the load from here, on the same clock as its own.
    const auto loadStart = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("load-start-ns %lld\n",
                static_cast<long long>(std::chrono::nanoseconds(loadStart).count()));
    std::fflush(stdout);
    view.load(QUrl::fromUserInput(address));
    view.showMaximized();
    return app.exec();
}
