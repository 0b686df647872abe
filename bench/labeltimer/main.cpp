// The floor of idle CPU for a toolkit window that does some work: one label, which a 100 ms
// timer sets to the time of day, as Pavlon's status strip sets its clock, and nothing else.

#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label;
    label.setWindowTitle(QStringLiteral("Bare label"));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label,
                     [&label] { label.setText(QTime::currentTime().toString()); });
    timer.start(100);
    label.show();
    return app.exec();
}
