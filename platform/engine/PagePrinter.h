#pragma once

#include <QObject>
#include <QString>

#include <memory>

class PagePdf;
class PdfPrintJob;
class QByteArray;
class QPrinter;
class QWebEnginePage;
class QWebEngineView;

// Prints a page through the toolkit's print dialog, owned by the page's window: for Ctrl+P and
// a page's window.print(). One print at a time: what is asked while the dialog is open or a
// print still runs is dropped. The printer writes nothing but what the person chose (a
// printer's queue, or a PDF file).
//
// A PDF that the engine's viewer shows is printed as the document, not as the viewer: into a
// PDF file goes the document itself, to a printer (or for a range of its pages) its pages.
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(QWebEnginePage *page);
    ~PagePrinter() override;

    void print();

private:
    void ask(bool showsPdf);
    void printPage(QWebEngineView *view);
    void printDocument(const QByteArray &pdf, const QString &failure);
    bool printsToFile() const;
    void printed(bool success, const QString &failure = QString());

    QWebEnginePage *m_page;
    PagePdf *m_pdf;
    bool m_asking = false;
    bool m_printing = false;
    // The printer that the engine or the job prints to, until it is done.
    std::unique_ptr<QPrinter> m_printer;
    // Declared after the printer, so that it goes first: it aborts the printer if it has not
    // finished.
    std::unique_ptr<PdfPrintJob> m_job;
};
