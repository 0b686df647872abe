#pragma once

#include <QApplication>

// The toolkit's application object. Handlers without an error policy of their own may throw;
// this is the one place where such a failure is caught, reported on stderr and dropped, so
// that it never ends the program.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The title that message boxes without one of their own bear.
    static QString title();
};
