#include "tests/browser/WindowFixture.h"

#include <QApplication>
#include <QtTest>

namespace {

// The toolkit's application with a net of its own in place of the program's: it counts the
// failures that reach it through the toolkit's code, and drops them.
class NetApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ++failuresAtTheNet;
        }
        return false;
    }

    int failuresAtTheNet = 0;
};

NetApplication *netApplication()
{
    return static_cast<NetApplication *>(QCoreApplication::instance());
}

} // namespace

// Failures of handlers without an error policy of their own stop where the toolkit calls the
// handler: none unwinds through the toolkit's signal code to the application's net, and the
// event loop goes on.
class HandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { netApplication()->failuresAtTheNet = 0; }
    void failureStopsAtTheHandler_data();
    void failureStopsAtTheHandler();
    void plainConnectionReachesTheNet();
};

void HandlerTest::failureStopsAtTheHandler_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("watching");

    // The Click handler is left at Navigate; the watch it started ends on its first tick.
    QTest::newRow("address box chosen") << "Navigate" << false;
    // Every tick is left at Busy, and the watch goes on.
    QTest::newRow("busy watch tick") << "Busy" << true;
}

void HandlerTest::failureStopsAtTheHandler()
{
    QFETCH(QString, failing);
    QFETCH(bool, watching);

    WindowFixture f;
    f.web->failing = {failing};
    f.address()->setEditText(QStringLiteral("typed.example"));
    // The user chooses an entry of the box's list: its Click handler runs from the event
    // loop, starts the busy watch and navigates; the watch then ticks every 5 ms.
    QTimer::singleShot(0, f.address(), [&f] { emit f.address()->activated(0); });
    bool loopWentOn = false;
    QTimer::singleShot(100, [&loopWentOn] { loopWentOn = true; });
    QTRY_VERIFY(loopWentOn);

    QCOMPARE(f.web->calls, QStringList{"Navigate(typed.example)"});
    QCOMPARE(netApplication()->failuresAtTheNet, 0);
    QCOMPARE(f.watch()->isActive(), watching);
}

void HandlerTest::plainConnectionReachesTheNet()
{
    // What the net sees of a handler connected without the helper: the test above would
    // count it.
    WindowFixture f;
    f.web->failing = {"Navigate"};
    connect(f.address(), &QComboBox::activated, f.web, [&f] { f.web->Navigate("plain"); });
    QTimer::singleShot(0, f.address(), [&f] { emit f.address()->activated(0); });
    QTRY_COMPARE(netApplication()->failuresAtTheNet, 1);
}

int main(int argc, char *argv[])
{
    NetApplication app(argc, argv);
    HandlerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handlers.moc"
