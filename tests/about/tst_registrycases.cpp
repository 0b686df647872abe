#include "tests/about/RegistryCases.h"
#include "tests/support/TestHive.h"

#include <QTest>

#include <cstdio>

// The registry cases against the portable hive. The values reach it the way a registry
// editor's export carries them, so the export reader is part of the pass: text as UTF-16,
// converted from the ANSI bytes of the table, and long data continued over several lines.
class tst_RegistryCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryCase_data();
    void registryCase();

private:
    PortableHive m_hive;
};

namespace {

std::string quoted(const std::string &name)
{
    std::string text = "\"";
    for (const char c : name) {
        if (c == '\\' || c == '"')
            text.push_back('\\');
        text.push_back(c);
    }
    return text + "\"";
}

std::string hexValue(std::uint32_t type, const std::string &bytes)
{
    char head[16];
    std::snprintf(head, sizeof head, "hex(%x):", static_cast<unsigned>(type));
    std::string line = head;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(bytes[i]));
        line += byte;
        if (i + 1 < bytes.size())
            line += (i + 1) % 25 == 0 ? ",\\\r\n  " : ",";
    }
    return line;
}

std::string exportText()
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" +
                       std::string(RegistryCases::key) + "]\r\n";
    for (const RegistryCases::Case &c : RegistryCases::all()) {
        if (!c.stored)
            continue;
        std::string data = c.data;
        if (Registry::isTextType(c.type)) {
            // Stored as the registry keeps text: each ANSI (Latin-1) byte one UTF-16 unit.
            data.clear();
            for (const char byte : c.data) {
                data.push_back(byte);
                data.push_back('\0');
            }
        }
        const std::string name = *c.valueName ? quoted(c.valueName) : "@";
        text += name + "=" + hexValue(c.type, data) + "\r\n";
    }
    return text;
}

} // namespace

void tst_RegistryCases::initTestCase()
{
    m_hive = hiveFromExport(exportText());
}

void tst_RegistryCases::registryCase_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < RegistryCases::all().size(); ++i)
        QTest::newRow(RegistryCases::all()[i].name) << static_cast<int>(i);
}

void tst_RegistryCases::registryCase()
{
    QFETCH(int, index);
    const std::vector<std::string> problems =
        RegistryCases::mismatches(m_hive, RegistryCases::all().at(index));
    std::string report;
    for (const std::string &problem : problems)
        report += "\n  " + problem;
    QVERIFY2(problems.empty(), report.c_str());
}

QTEST_APPLESS_MAIN(tst_RegistryCases)
#include "tst_registrycases.moc"
