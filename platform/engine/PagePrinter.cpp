#include "PagePrinter.h"

#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

PagePrinter::PagePrinter(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{}

PagePrinter::~PagePrinter() = default;

void PagePrinter::print()
{
    QWebEngineView *view = QWebEngineView::forPage(m_page);
    if (!view || m_asking || m_printing)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The page's name, as a printer's queue and a PDF's title show it.
    printer->setDocName(m_page->title());
    m_asking = true;
    QPrintDialog dialog(printer.get(), view->window());
    const QPointer<PagePrinter> self(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The page may have gone with its window while the dialog was open.
    if (!self)
        return;
    m_asking = false;
    view = QWebEngineView::forPage(m_page);
    if (!accepted || !view)
        return;
    // Into a PDF file the engine writes the page itself, its text as text; to a printer it
    // sends the page as pictures of its pages.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        connect(
            m_page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &, bool success) { printed(success); }, Qt::SingleShotConnection);
        m_printing = true;
        m_page->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        return;
    }
    m_printing = true;
    m_printer = std::move(printer);
    connect(view, &QWebEngineView::printFinished, this, &PagePrinter::printed,
            Qt::UniqueConnection);
    view->print(m_printer.get());
}

void PagePrinter::printed(bool success)
{
    m_printer.reset();
    m_printing = false;
    if (success)
        return;
    QWebEngineView *view = QWebEngineView::forPage(m_page);
    QMessageBox failure(QMessageBox::Warning, tr("Pavlon"), tr("The page could not be printed."),
                        QMessageBox::Ok, view ? view->window() : nullptr);
    failure.exec();
}
