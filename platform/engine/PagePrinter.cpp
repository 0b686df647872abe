#include "platform/engine/PagePrinter.h"

#include "platform/engine/PagePdf.h"
#include "platform/engine/PageQuestions.h"
#include "platform/engine/PdfPrintJob.h"

#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWebEnginePage>
#include <QWebEngineView>

PagePrinter::PagePrinter(QWebEnginePage *page, PageQuestions *questions)
    : QObject(page)
    , m_page(page)
    , m_questions(questions)
    , m_pdf(new PagePdf(page, this))
{}

PagePrinter::~PagePrinter() = default;

void PagePrinter::print()
{
    if (!QWebEngineView::forPage(m_page) || m_asking || m_printing)
        return;
    // What the page shows decides what goes to paper. Another request while the page answers
    // asks again; the one dialog drops the rest.
    m_pdf->askWhetherShown([this](bool showsPdf) { ask(showsPdf); });
}

void PagePrinter::ask(bool showsPdf)
{
    QWebEngineView *view = QWebEngineView::forPage(m_page);
    if (!view || m_asking || m_printing)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The page's name, as a printer's queue and a PDF's title show it.
    printer->setDocName(m_page->title());
    m_asking = true;
    // A question of the page, which leaves the window's menu and close box to the person.
    auto *dialog = new QPrintDialog(printer.get(), m_questions->owner());
    const QPointer<PagePrinter> self(this);
    const bool accepted = m_questions->ask(dialog) == QDialog::Accepted;
    // The page may have gone with its window while the dialog was open.
    if (!self)
        return;
    m_asking = false;
    view = QWebEngineView::forPage(m_page);
    if (!accepted || !view)
        return;
    m_printing = true;
    m_printer = std::move(printer);
    if (showsPdf) {
        m_pdf->read(
            [this](const QByteArray &pdf, const QString &failure) { printDocument(pdf, failure); });
        return;
    }
    printPage(view);
}

bool PagePrinter::printsToFile() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat &&
           !m_printer->outputFileName().isEmpty();
}

void PagePrinter::printPage(QWebEngineView *view)
{
    // Into a PDF file the engine writes the page itself, its text as text; to a printer it
    // sends the page as pictures of its pages.
    if (printsToFile()) {
        connect(
            m_page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &, bool success) { printed(success); }, Qt::SingleShotConnection);
        m_page->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(),
                           m_printer->pageRanges());
        return;
    }
    connect(
        view, &QWebEngineView::printFinished, this, [this](bool success) { printed(success); },
        Qt::SingleShotConnection);
    view->print(m_printer.get());
}

void PagePrinter::printDocument(const QByteArray &pdf, const QString &failure)
{
    if (!failure.isEmpty()) {
        printed(false, failure);
        return;
    }
    // Into a PDF file, the whole document goes as it is: its pages, text and links as they
    // are.
    if (printsToFile() && m_printer->printRange() != QPrinter::PageRange) {
        QSaveFile file(m_printer->outputFileName());
        const bool written =
            file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit();
        printed(written, written ? QString() : file.errorString());
        return;
    }
    m_job = std::make_unique<PdfPrintJob>(pdf, m_printer.get());
    if (!m_job->load()) {
        m_job.reset();
        printed(false, tr("It is not a PDF document that can be printed."));
        return;
    }
    if (m_job->pages().isEmpty()) {
        m_job.reset();
        printed(false, tr("The document has none of the pages chosen."));
        return;
    }
    connect(m_job.get(), &PdfPrintJob::finished, this, [this](bool success) {
        m_job.release()->deleteLater();
        printed(success);
    });
    m_job->start();
}

void PagePrinter::printed(bool success, const QString &failure)
{
    m_printer.reset();
    m_printing = false;
    if (success)
        return;
    QString text = tr("The page could not be printed.");
    if (!failure.isEmpty())
        text += QStringLiteral("\n\n") + failure;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Pavlon"), text, QMessageBox::Ok,
                                m_questions->owner());
    box->setTextFormat(Qt::PlainText);
    m_questions->ask(box);
}
