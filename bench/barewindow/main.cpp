// The lower bounds for Pavlon's window without the engine: a maximized main window with a
// menu, a toolbar and an editable combo box, as Pavlon's window has, shows how soon a window
// of this toolkit can be on the screen; with a clock and a date that two 100 ms timers write,
// as Pavlon's status strip has, and the focus in the box, its caret blinking, it shows what
// the same timers cost while the window sits idle. With --opengl it holds a hidden OpenGL
// view, which makes the toolkit draw the window with OpenGL, as it does Pavlon's on that path.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <ctime>

namespace {

QString localText(const char *format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return QString::fromLocal8Bit(text,
                                  qsizetype(std::strftime(text, sizeof text, format, &local)));
}

} // namespace

int main(int argc, char *argv[])
{
    const bool opengl = argc > 1 && QByteArray(argv[1]) == "--opengl";
    if (opengl)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    QToolBar *toolBar = window.addToolBar(QStringLiteral("Navigation"));
    toolBar->setMovable(false);
    toolBar->addAction(app.style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    toolBar->addAction(app.style()->standardIcon(QStyle::SP_ArrowForward),
                       QStringLiteral("Forward"));
    auto *address = new QComboBox;
    address->setEditable(true);
    address->setEditText(QStringLiteral("http://127.0.0.1/"));
    window.setCentralWidget(address);
    if (opengl)
        (new QOpenGLWidget(&window))->hide();

    auto *date = new QLabel(QStringLiteral("01/01/01"));
    auto *clock = new QLabel(QStringLiteral("00:00:00"));
    window.statusBar()->addPermanentWidget(date);
    window.statusBar()->addPermanentWidget(clock);
    QTimer dateTimer, clockTimer;
    QObject::connect(&dateTimer, &QTimer::timeout, [date] { date->setText(localText("%x")); });
    QObject::connect(&clockTimer, &QTimer::timeout, [clock] { clock->setText(localText("%X")); });
    dateTimer.start(100);
    clockTimer.start(100);

    window.showMaximized();
    address->setFocus();
    return app.exec();
}
