#include "platform/core/DownloadName.h"
#include "platform/core/ShownText.h"

#include <QtTest>

namespace {

int utf8Bytes(const QString &text)
{
    return int(text.toUtf8().size());
}

bool hasUnseen(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.cbegin(), characters.cend(),
                       [](uint c) { return ShownText::isUnseen(c); });
}

} // namespace

// What a question shows of names and addresses that servers and pages chose: the name
// proposed for a file that a page hands over, and a link's address for another program.
class ShownNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void proposedNames_data();
    void proposedNames();
    void proposedNamesFitWithThePartialSuffix_data();
    void proposedNamesFitWithThePartialSuffix();
    void numberedNames_data();
    void numberedNames();
    void shownAddresses_data();
    void shownAddresses();
    void longAddressesLoseTheirMiddle_data();
    void longAddressesLoseTheirMiddle();
};

void ShownNamesTest::proposedNames_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("plain") << "report 2024.pdf"
                           << "report 2024.pdf";
    QTest::newRow("hidden by a leading dot") << ".bash_login"
                                             << "bash_login";
    QTest::newRow("several dots") << "...profile"
                                  << "profile";
    QTest::newRow("dots and blanks") << " . .x.txt"
                                     << "x.txt";
    QTest::newRow("folders") << "../../.ssh/authorized_keys"
                             << "authorized_keys";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("Windows folders") << "C:\\Users\\ann\\.hidden.exe"
                                     << "hidden.exe";
    QTest::newRow("line breaks and tabs") << "a\nb\tc\r.txt"
                                          << "abc.txt";
    QTest::newRow("NUL and DEL") << QStringLiteral("a") + QChar(0) + "b" + QChar(0x7f) + ".txt"
                                 << "ab.txt";
    QTest::newRow("C1 controls") << QStringLiteral("a") + QChar(0x85) + QChar(0x9b) + "b"
                                 << "ab";
    QTest::newRow("right-to-left override") << QStringLiteral("photo") + QChar(0x202e) + "gpj.exe"
                                            << "photogpj.exe";
    QTest::newRow("isolates and marks")
        << QStringLiteral("a") + QChar(0x2066) + "b" + QChar(0x2069) + QChar(0x200f) +
               QChar(0x061c) + ".txt"
        << "ab.txt";
    QTest::newRow("line separator") << QStringLiteral("a") + QChar(0x2028) + "b"
                                    << "ab";
    QTest::newRow("right-to-left text itself") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd.txt")
                                               << QStringLiteral("\u05e9\u05dc\u05d5\u05dd.txt");
    QTest::newRow("empty") << ""
                           << "download";
    QTest::newRow("blanks") << "   "
                            << "download";
    QTest::newRow("dot-dot") << ".."
                             << "download";
    QTest::newRow("a folder alone") << "folder/"
                                    << "download";
    QTest::newRow("only unseen characters") << QString(QChar(0x202e)) + "\n"
                                            << "download";
}

void ShownNamesTest::proposedNames()
{
    QFETCH(QString, suggested);
    QFETCH(QString, proposed);
    QCOMPARE(DownloadName::proposed(suggested), proposed);
}

void ShownNamesTest::proposedNamesFitWithThePartialSuffix_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("kept"); // what the shortened name still ends with
    QTest::newRow("just fits") << QString(242, 'a') + ".bin" << QString(242, 'a') + ".bin";
    QTest::newRow("one byte over") << QString(243, 'a') + ".bin"
                                   << ".bin";
    QTest::newRow("fits the file system alone") << QString(251, 'a') + ".bin"
                                                << ".bin";
    QTest::newRow("far too long") << QString(1000, 'a') + ".tar.gz"
                                  << ".gz";
    QTest::newRow("two bytes a character") << QString(200, QChar(0xe4)) + ".txt"
                                           << ".txt";
    QTest::newRow("three bytes a character") << QString(200, QChar(0x6587)) + ".txt"
                                             << ".txt";
    QTest::newRow("four bytes a character")
        << QString::fromUcs4(U"\U0001F600").repeated(100) + ".png"
        << ".png";
    QTest::newRow("an extension of thousands") << "a." + QString(1000, 'b') << "";
    QTest::newRow("cut before blanks") << QString(240, 'a') + "      b.pdf"
                                       << "a.pdf";
}

void ShownNamesTest::proposedNamesFitWithThePartialSuffix()
{
    QFETCH(QString, suggested);
    QFETCH(QString, kept);
    const QString proposed = DownloadName::proposed(suggested);
    QVERIFY2(utf8Bytes(proposed + DownloadName::partialSuffix) <= DownloadName::nameLimitBytes,
             qPrintable(QString::number(utf8Bytes(proposed))));
    QVERIFY(proposed.endsWith(kept));
    // Cut between characters, never inside one.
    QVERIFY(proposed.isValidUtf16());
    QCOMPARE(QString::fromUtf8(proposed.toUtf8()), proposed);
    // As much of the name as fits.
    QVERIFY(utf8Bytes(proposed + DownloadName::partialSuffix) > DownloadName::nameLimitBytes - 4 ||
            proposed == suggested);
}

void ShownNamesTest::numberedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("with an extension") << "report.pdf" << 2 << "report (2).pdf";
    QTest::newRow("without") << "README" << 3 << "README (3)";
    QTest::newRow("two dots") << "archive.tar.gz" << 2 << "archive.tar (2).gz";
    QTest::newRow("at the limit") << QString(242, 'a') + ".bin" << 12
                                  << QString(237, 'a') + " (12).bin";
}

void ShownNamesTest::numberedNames()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    QFETCH(QString, numbered);
    QCOMPARE(DownloadName::numbered(name, n), numbered);
}

void ShownNamesTest::shownAddresses_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short, as it is") << QUrl("mailto:ann@example.com") << "mailto:ann@example.com";
    QTest::newRow("escapes decoded")
        << QUrl("pavlontest:caf%C3%A9") << QStringLiteral("pavlontest:café");
    QTest::newRow("no password") << QUrl("ftp://ann:secret@127.0.0.1/file")
                                 << "ftp://ann@127.0.0.1/file";
    QTest::newRow("line breaks stay escaped")
        << QUrl("pavlontest:a%0Ab%0D") << "pavlontest:a%0Ab%0D";
    QTest::newRow("direction override stays escaped")
        << QUrl("pavlontest:a%E2%80%AEb") << "pavlontest:a%E2%80%AEb";
}

void ShownNamesTest::shownAddresses()
{
    QFETCH(QUrl, url);
    QFETCH(QString, shown);
    QCOMPARE(ShownText::address(url, ShownText::addressLength), shown);
}

void ShownNamesTest::longAddressesLoseTheirMiddle_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::newRow("long path") << QUrl("pavlontest:begin" + QString(4000, 'x') + "end")
                               << "pavlontest:beginxx"
                               << "xxend";
    QTest::newRow("long scheme") << QUrl(QString(200, 's') + ":x") << QString(60, 's') << "s:x";
    QTest::newRow("characters of two halves")
        << QUrl("pavlontest:" + QString::fromUcs4(U"\U0001F600").repeated(500))
        << "pavlontest:" << QString::fromUcs4(U"\U0001F600");
}

void ShownNamesTest::longAddressesLoseTheirMiddle()
{
    QFETCH(QUrl, url);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QVERIFY(url.isValid());
    const QString shown = ShownText::address(url, ShownText::addressLength);
    QVERIFY2(shown.size() <= ShownText::addressLength, qPrintable(shown));
    QVERIFY2(shown.size() >= ShownText::addressLength - 1, qPrintable(shown));
    QVERIFY2(shown.startsWith(head), qPrintable(shown));
    QVERIFY2(shown.endsWith(tail), qPrintable(shown));
    QCOMPARE(shown.count(QChar(0x2026)), 1);
    QVERIFY(shown.isValidUtf16());
    QVERIFY(!hasUnseen(shown));
}

QTEST_APPLESS_MAIN(ShownNamesTest)

#include "tst_shownnames.moc"
