#include "platform/native/StartEnvironment.h"

#include <QStringList>
#include <QTest>

// The engine's module has a copy of StartEnvironment of its own: it takes the copy that the
// program captured at its start, never the environment as the program has changed it since.
class tst_StartEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void aModuleTakesTheProgramsCopy();

private:
    static QStringList captured();
};

QStringList tst_StartEnvironment::captured()
{
    QStringList variables;
    for (char *const *variable = StartEnvironment::variables(); *variable; ++variable)
        variables.append(QString::fromLocal8Bit(*variable));
    return variables;
}

void tst_StartEnvironment::aModuleTakesTheProgramsCopy()
{
    char atStart[] = "PAVLON_AT_START=1";
    char home[] = "HOME=/home/someone";
    char *const programsCopy[] = {atStart, home, nullptr};
    qputenv("PAVLON_SET_SINCE", "1");

    StartEnvironment::capture(programsCopy);
    // Copied: the program's strings are its own.
    atStart[0] = 'X';

    const QStringList expected{"PAVLON_AT_START=1", "HOME=/home/someone"};
    QCOMPARE(captured(), expected);
    // The first copy stays.
    StartEnvironment::capture();
    QCOMPARE(captured(), expected);
}

QTEST_APPLESS_MAIN(tst_StartEnvironment)
#include "tst_startenvironment.moc"
