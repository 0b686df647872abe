/*
 * Checks, row by row, that MachineRegistry::hivePath maps the folder a program runs from to
 * etc/pavlon/registry.reg beside that folder's parent. Each row gives a program folder and the
 * exact hive path expected.
 */
#include "about/MachineRegistry.h"

#include <QtTest>

// Where the program finds the machine's registry hive, from the folder that it runs from.
class MachineRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void hiveIsInTheConfigurationFolder_data();
    void hiveIsInTheConfigurationFolder();
};

void MachineRegistryTest::hiveIsInTheConfigurationFolder_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("hive");

    // A parent named usr is dropped as well, so /usr/bin gives /etc and not /usr/etc. The same
    // holds below any root the package was unpacked into.
    QTest::newRow("the package") << "/usr/bin"
                                 << "/etc/pavlon/registry.reg";
    QTest::newRow("the package, unpacked elsewhere") << "/tmp/root/usr/bin"
                                                     << "/tmp/root/etc/pavlon/registry.reg";
    QTest::newRow("the system's own prefix") << "/usr/local/bin"
                                             << "/usr/local/etc/pavlon/registry.reg";
    QTest::newRow("a person's own prefix") << "/home/ann/.local/bin"
                                           << "/home/ann/.local/etc/pavlon/registry.reg";
    QTest::newRow("a build tree") << "/home/ann/pavlon/build/bin"
                                  << "/home/ann/pavlon/build/etc/pavlon/registry.reg";
    // Only a whole folder named usr counts, so myusr is kept and the hive lands under
    // /srv/myusr/etc.
    QTest::newRow("a prefix that only ends in usr") << "/srv/myusr/bin"
                                                    << "/srv/myusr/etc/pavlon/registry.reg";
    QTest::newRow("the root") << "/bin"
                              << "/etc/pavlon/registry.reg";
}

void MachineRegistryTest::hiveIsInTheConfigurationFolder()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, hive);
    QCOMPARE(MachineRegistry::hivePath(programFolder), hive);
}

QTEST_APPLESS_MAIN(MachineRegistryTest)
#include "tst_machineregistry.moc"
