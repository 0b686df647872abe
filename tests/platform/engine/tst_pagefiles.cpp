#include "browser/Pavlon.h"
#include "platform/engine/DownloadManager.h"
#include "platform/engine/EngineWebView.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/RealEngine.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using EnginePages::buttonPage;

namespace {

// A PDF of two pages, each with a line of text that pdftotext reads back; a black band across
// the second tells its picture from the first's.
QByteArray twoPagePdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Two pages"));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    painter.drawText(QPointF(500, 1000), QStringLiteral("First page of the sample"));
    writer.newPage();
    painter.drawText(QPointF(500, 1000), QStringLiteral("Second page of the sample"));
    painter.fillRect(QRectF(0, writer.height() / 3.0, writer.width(), writer.height() / 3.0),
                     Qt::black);
    painter.end();
    return pdf;
}

// The pages of a PDF file, each as the share of its picture that is dark; empty when it is no
// PDF.
QList<qreal> pdfInk(const QString &path)
{
    QPdfDocument document;
    document.load(path);
    QList<qreal> ink;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QImage picture = document.render(page, (document.pagePointSize(page) / 4).toSize());
        // On white paper: the picture leaves out what the page does not draw.
        QImage paper(picture.size(), QImage::Format_Grayscale8);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, picture);
        qsizetype dark = 0;
        for (int y = 0; y < paper.height(); ++y) {
            const uchar *line = paper.constScanLine(y);
            dark += std::count_if(line, line + paper.width(), [](uchar grey) { return grey < 96; });
        }
        ink.append(qreal(dark) / (paper.width() * paper.height()));
    }
    return ink;
}

// The text of a PDF file, as poppler reads it.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// How many pixels of the view show the dark greys of the engine's PDF viewer: its toolbar and
// the backdrop its pages lie on.
int pdfViewerPixels(QWebEngineView *view)
{
    const QImage image = view->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor pixel = image.pixelColor(x, y);
            for (const QColor grey : {QColor(50, 54, 57), QColor(82, 86, 89)}) {
                if (qAbs(pixel.red() - grey.red()) < 6 && qAbs(pixel.green() - grey.green()) < 6 &&
                    qAbs(pixel.blue() - grey.blue()) < 6)
                    ++count;
            }
        }
    }
    return count;
}

} // namespace

// What a page hands to paper and to the disk on the real engine: printing through the print
// dialog, saving the page, and PDFs in the engine's own viewer; against a loopback server.
class PageFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printsToTheChosenPdf_data();
    void printsToTheChosenPdf();
    void pagePrintsOnceByItself();
    void savesThePage_data();
    void savesThePage();
    void pdfShowsInTheView_data();
    void pdfShowsInTheView();
    void pdfAttachmentIsSaved();
    void printsThePdfDocument_data();
    void printsThePdfDocument();
    void printsChosenPagesOfThePdf();
    void pdfThatCannotBeReadAgainIsNotPrinted();
    void savesThePdfDocument_data();
    void savesThePdfDocument();

private:
    void openAndWait(const QString &address, const QString &title);
    QWebEngineView *engineView() const { return EnginePages::view(window.get()); }
    // Answers the next print dialog: into a PDF file at path, or cancelled when it is empty;
    // the pages from fromPage to toPage (counted from 1) when fromPage is given; afterMs later.
    void printTo(const QString &path, int fromPage = 0, int toPage = 0, int afterMs = 0);
    // Shows the fixture PDF in the viewer: from a file in the test's folder, or from the
    // loopback server at this path, with this Cache-Control.
    void showPdf(bool fromDisk, const QByteArray &path = "/two-pages.pdf",
                 const QByteArray &cacheControl = "no-store");
    // The files in the test's folder.
    QStringList written() const;

    LoopbackServer server;
    NextDialog answers;
    std::unique_ptr<Pavlon> window;
    std::unique_ptr<QTemporaryDir> folder;
    QByteArray pdf;
};

void PageFilesTest::initTestCase()
{
    pdf = twoPagePdf();
    QTemporaryDir check;
    QFile file(check.filePath(QStringLiteral("fixture.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    const QString text = pdfText(file.fileName());
    QVERIFY2(text.contains(QLatin1String("Second page of the sample")), qPrintable(text));
}

void PageFilesTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    answers.forget();
    answers.start();
    window = std::make_unique<Pavlon>(new EngineWebView);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
}

void PageFilesTest::cleanup()
{
    window.reset();
}

void PageFilesTest::openAndWait(const QString &address, const QString &title)
{
    QVERIFY(EnginePages::openAndWait(window.get(), address, title));
}

QStringList PageFilesTest::written() const
{
    return QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void PageFilesTest::printTo(const QString &path, int fromPage, int toPage, int afterMs)
{
    answers.answerNext(
        [this, path, fromPage, toPage](QWidget *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            QVERIFY(print);
            QCOMPARE(print->parentWidget(), window.get());
            if (path.isEmpty()) {
                print->reject();
                return;
            }
            // As a person does it: the printer "Print to File (PDF)" and a file name.
            auto *printers = print->findChild<QComboBox *>("printers");
            QVERIFY(printers);
            const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
            QVERIFY(toFile >= 0);
            printers->setCurrentIndex(toFile);
            auto *fileName = print->findChild<QLineEdit *>("filename");
            QVERIFY(fileName);
            fileName->setText(path);
            if (fromPage > 0) {
                auto *range = print->findChild<QRadioButton *>("printRange");
                auto *from = print->findChild<QSpinBox *>("from");
                auto *to = print->findChild<QSpinBox *>("to");
                QVERIFY(range && from && to);
                range->setChecked(true);
                from->setValue(fromPage);
                to->setValue(toPage);
            }
            print->accept();
        },
        afterMs);
}

void PageFilesTest::showPdf(bool fromDisk, const QByteArray &path, const QByteArray &cacheControl)
{
    LoopbackServer::Response document;
    document.body = pdf;
    document.contentType = "application/pdf";
    document.cacheControl = cacheControl;
    server.addResponse(path, document);
    QString address = server.url(path);
    if (fromDisk) {
        // In a folder of its own, so that the test's folder holds only what is written.
        QDir(folder->path()).mkdir(QStringLiteral("shown"));
        QFile file(folder->filePath(QStringLiteral("shown/two-pages.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        address = QUrl::fromLocalFile(file.fileName()).toString();
    }
    EnginePages::type(window.get(), address);
    QTRY_COMPARE_WITH_TIMEOUT(engineView()->url(), QUrl(address), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pdfViewerPixels(engineView()) > 1000, 20000);
}

void PageFilesTest::printsToTheChosenPdf_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+P") << true;
    QTest::newRow("the page's window.print()") << false;
}

void PageFilesTest::printsToTheChosenPdf()
{
    QFETCH(bool, byKey);
    server.addPage("/letter", buttonPage("Letter", "print()",
                                         "<p>Dear reader, this letter goes to paper.</p>"));
    openAndWait(server.url("/letter"), "Letter");
    const QString target = folder->filePath(QStringLiteral("letter.pdf"));
    // A page's window.print() is answered at a person's pace: answered within milliseconds,
    // the engine's print path (Qt WebEngine 6.4) has ended the program now and then.
    printTo(target, 0, 0, byKey ? 0 : 1000);
    if (byKey) {
        engineView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    } else {
        EnginePages::click(engineView());
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(target).contains(QLatin1String("this letter goes to paper")),
                             30000);
    // Nothing but the chosen file.
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("letter.pdf")});
}

void PageFilesTest::pagePrintsOnceByItself()
{
    // A page that asks to print again and again: once, until the person acts on it.
    server.addPage("/pushy", buttonPage("Pushy", "document.title = 'Clicked'",
                                        "<script>setInterval(() => print(), 200)</script>"));
    printTo(QString());
    openAndWait(server.url("/pushy"), "Pushy");
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTest::qWait(1500);
    QCOMPARE(answers.dismissed().size(), 1);
    printTo(QString());
    EnginePages::click(engineView());
    QTRY_COMPARE_WITH_TIMEOUT(answers.dismissed().size(), 2, 15000);
    QTest::qWait(1500);
    QCOMPARE(answers.dismissed().size(), 2);
}

void PageFilesTest::savesThePage_data()
{
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete, with its parts") << true;
    QTest::newRow("one MHTML file") << false;
}

void PageFilesTest::savesThePage()
{
    QFETCH(bool, complete);
    LoopbackServer::Response picture;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer png(&picture.body);
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    picture.contentType = "image/png";
    server.addResponse("/red.png", picture);
    LoopbackServer::Response style;
    style.body = "p { color: rgb(0, 128, 0) }";
    style.contentType = "text/css";
    server.addResponse("/green.css", style);
    server.addTitledPage("/article", "Article",
                         "<link rel=stylesheet href=/green.css><p>Kept</p><img src=/red.png>");
    openAndWait(server.url("/article"), "Article");

    const QString target = folder->filePath(complete ? QStringLiteral("article.html")
                                                     : QStringLiteral("article.mhtml"));
    answers.answerNext([this, complete, target](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(save);
        QCOMPARE(save->parentWidget(), window.get());
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->nameFilters().size(), 2);
        save->selectNameFilter(save->nameFilters().value(complete ? 0 : 1));
        save->findChild<QLineEdit *>("fileNameEdit")->setText(target);
        static_cast<QDialog *>(save)->accept();
    });
    // As the context menu's "Save page" does.
    engineView()->triggerPageAction(QWebEnginePage::SavePage);
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0, 15000);

    if (!complete) {
        QFile mhtml(target);
        QVERIFY(mhtml.open(QIODevice::ReadOnly));
        const QByteArray saved = mhtml.readAll();
        QVERIFY(saved.contains("MIME-Version"));
        QVERIFY(saved.contains("Content-Location: " + server.url("/red.png").toUtf8()));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder->filePath("article_files")).isDir(), 15000);
    // Opened again from the disk, it shows as it did: its picture and its style.
    openAndWait(QUrl::fromLocalFile(target).toString(), "Article");
    QTRY_COMPARE(
        EnginePages::evaluate(engineView(), QStringLiteral("document.images[0].naturalWidth"))
            .toInt(),
        40);
    QCOMPARE(EnginePages::evaluate(engineView(),
                                   QStringLiteral("getComputedStyle(document.querySelector('p'))."
                                                  "color")),
             QVariant(QStringLiteral("rgb(0, 128, 0)")));
}

void PageFilesTest::pdfShowsInTheView_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a link") << QStringLiteral("link");
    QTest::newRow("a typed address") << QStringLiteral("typed");
    QTest::newRow("a file: address") << QStringLiteral("file");
    QTest::newRow("an embed") << QStringLiteral("embed");
}

void PageFilesTest::pdfShowsInTheView()
{
    QFETCH(QString, how);
    LoopbackServer::Response document;
    document.body = pdf;
    document.contentType = "application/pdf";
    server.addResponse("/two-pages.pdf", document);
    server.addPage("/linking", "<!DOCTYPE html><title>Linking</title><style>html,body{margin:0;"
                               "height:100%}a{display:block;height:100%}</style>"
                               "<a href='/two-pages.pdf'>the PDF</a>");
    server.addPage("/embedding", "<!DOCTYPE html><title>Embedding</title><style>html,body{margin:0;"
                                 "height:100%}embed{width:100%;height:100%}</style>"
                                 "<embed src='/two-pages.pdf' type='application/pdf'>");
    const QString onDisk = folder->filePath(QStringLiteral("two-pages.pdf"));
    QFile file(onDisk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();

    if (how == QLatin1String("link")) {
        openAndWait(server.url("/linking"), "Linking");
        EnginePages::click(engineView());
    } else if (how == QLatin1String("typed")) {
        EnginePages::type(window.get(), server.url("/two-pages.pdf"));
    } else if (how == QLatin1String("file")) {
        EnginePages::type(window.get(), QUrl::fromLocalFile(onDisk).toString());
    } else {
        openAndWait(server.url("/embedding"), "Embedding");
    }
    // Shown, not saved: the viewer's toolbar and backdrop, and no Save dialog.
    QTRY_VERIFY_WITH_TIMEOUT(pdfViewerPixels(engineView()) > 1000, 20000);
    QVERIFY(answers.dismissed().isEmpty());
    QVERIFY(!NextDialog::current());
}

void PageFilesTest::pdfAttachmentIsSaved()
{
    LoopbackServer::Response attachment;
    attachment.body = pdf;
    attachment.contentType = "application/pdf";
    attachment.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                        QByteArray("attachment; filename=\"report.pdf\"")));
    server.addResponse("/report.pdf", attachment);
    server.addPage("/files", buttonPage("Files", "location.href = '/report.pdf'"));
    openAndWait(server.url("/files"), "Files");
    const QString target = folder->filePath(QStringLiteral("report.pdf"));
    answers.answerNext([target](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(save);
        save->findChild<QLineEdit *>("fileNameEdit")->setText(target);
        static_cast<QDialog *>(save)->accept();
    });
    EnginePages::click(engineView());
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pdfText(target).contains(QLatin1String("Second page of the sample")),
                             15000);
}

void PageFilesTest::printsThePdfDocument_data()
{
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("from the web, Ctrl+P") << false << true;
    QTest::newRow("from the disk, Ctrl+P") << true << true;
    QTest::newRow("from the web, the page's print()") << false << false;
}

void PageFilesTest::printsThePdfDocument()
{
    QFETCH(bool, fromDisk);
    QFETCH(bool, byKey);
    showPdf(fromDisk);
    const QString target = folder->filePath(QStringLiteral("printed.pdf"));
    printTo(target);
    if (byKey) {
        engineView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    } else {
        engineView()->page()->runJavaScript(QStringLiteral("print()"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    // The document's pages and text, not the viewer's toolbar and page counter: the document
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0, 15000);
    const QString text = pdfText(target);
    QVERIFY2(text.contains(QLatin1String("First page of the sample")) &&
                 text.contains(QLatin1String("Second page of the sample")),
             qPrintable(text));
    QFile printed(target);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(printed.readAll(), pdf);
    QCOMPARE(written(),
             (fromDisk ? QStringList{QStringLiteral("printed.pdf"), QStringLiteral("shown")}
                       : QStringList{QStringLiteral("printed.pdf")}));
    // The print dialog alone: no failure was told.
    QCOMPARE(answers.dismissed().size(), 1);
}

void PageFilesTest::printsChosenPagesOfThePdf()
{
    // A range of pages is drawn page by page, as a printer gets them.
    showPdf(false);
    const QString target = folder->filePath(QStringLiteral("second.pdf"));
    printTo(target, 2, 2);
    engineView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pdfInk(target).size(), 1, 30000);
    // The second page, with its band: a third of the page, where the first has only a line.
    const QList<qreal> ink = pdfInk(target);
    QVERIFY2(ink.constFirst() > 0.2 && ink.constFirst() < 0.5,
             qPrintable(QString::number(ink.constFirst())));
    QCOMPARE(written(), QStringList{QStringLiteral("second.pdf")});
    QCOMPARE(answers.dismissed().size(), 1);
}

void PageFilesTest::pdfThatCannotBeReadAgainIsNotPrinted()
{
    // A document that the engine did not keep, and that the server no longer has.
    showPdf(false);
    LoopbackServer::Response gone;
    gone.status = "404 Not Found";
    server.addResponse("/two-pages.pdf", gone);
    printTo(folder->filePath(QStringLiteral("lost.pdf")));
    engineView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // The print dialog, then the message that says why.
    QTRY_COMPARE_WITH_TIMEOUT(answers.dismissed().size(), 2, 15000);
    const QString told = answers.dismissed().constLast();
    QVERIFY2(told.contains(QLatin1String("could not be printed")) &&
                 told.contains(QLatin1String("404")),
             qPrintable(told));
    QVERIFY(written().isEmpty());
}

void PageFilesTest::savesThePdfDocument_data()
{
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("from the web") << false << QByteArray("/two-pages.pdf") << "two-pages.pdf";
    QTest::newRow("from the web, an address without .pdf")
        << false << QByteArray("/report") << "report.pdf";
    QTest::newRow("from the disk") << true << QByteArray() << "two-pages.pdf";
}

void PageFilesTest::savesThePdfDocument()
{
    QFETCH(bool, fromDisk);
    QFETCH(QByteArray, path);
    QFETCH(QString, proposed);
    // A response that the engine may keep: the bytes come from its cache.
    showPdf(fromDisk, path, "max-age=3600");
    const int requests = server.requests(path);
    const QString target = folder->filePath(QStringLiteral("kept.pdf"));
    auto offered = std::make_shared<QString>();
    answers.answerNext([this, target, offered](QWidget *dialog) {
        auto *save = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(save);
        QCOMPARE(save->parentWidget(), window.get());
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        *offered = save->selectedFiles().value(0);
        save->findChild<QLineEdit *>("fileNameEdit")->setText(target);
        static_cast<QDialog *>(save)->accept();
    });
    // As the context menu's "Save page" does.
    engineView()->triggerPageAction(QWebEnginePage::SavePage);
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    // The document under its own name, not the viewer's page as HTML.
    QCOMPARE(*offered, DownloadManager::proposedFilePath(proposed));
    QTRY_COMPARE_WITH_TIMEOUT(written().filter(QStringLiteral("kept")),
                              QStringList{QStringLiteral("kept.pdf")}, 15000);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pdf);
    QCOMPARE(server.requests(path), requests);
}

int main(int argc, char *argv[])
{
    return runWithRealEngine<PageFilesTest>(argc, argv);
}

#include "tst_pagefiles.moc"
