#pragma once

#include <QApplication>

// The toolkit's application object. Handlers are connected so that their failures stop
// where the toolkit calls them (connectHandler); this is only the last net for a failure
// that escapes an event handler all the same: it is reported on stderr and dropped, so that
// it never ends the program.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The title that message boxes without one of their own bear.
    static QString title();
};
