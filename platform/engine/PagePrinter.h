#pragma once

#include <QObject>

#include <memory>

class QPrinter;
class QWebEnginePage;

// Prints a page through the toolkit's print dialog, owned by the page's window: for Ctrl+P, a
// page's window.print() and the PDF viewer's print button. One print at a time: what is asked
// while the dialog is open or the engine still prints is dropped. The printer writes nothing
// but what the person chose (a printer's queue, or a PDF file).
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(QWebEnginePage *page);
    ~PagePrinter() override;

    void print();

private:
    void printed(bool success);

    QWebEnginePage *m_page;
    bool m_asking = false;
    bool m_printing = false;
    // The printer that the engine prints to, until it is done.
    std::unique_ptr<QPrinter> m_printer;
};
