#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPdfDocument>

class QPrinter;

// Prints the pages of a PDF document on a printer as pictures, drawn by Qt's PDF module: the
// way to paper for a document that the engine's viewer shows, since the engine would print
// the viewer instead. The pages that the printer's range chooses go in the printer's order,
// each as large as the paper's printable area takes it, turned where it fits better so. One
// page is drawn per turn of the event loop, so that the windows stay live; a job that is
// dropped before its end aborts the printer and removes the file it was writing.
class PdfPrintJob : public QObject
{
    Q_OBJECT

public:
    // The printer stays the caller's, and must outlive the job.
    PdfPrintJob(const QByteArray &pdf, QPrinter *printer, QObject *parent = nullptr);
    ~PdfPrintJob() override;

    // Reads the document: false when it is no PDF that can be drawn (damaged, or locked with a
    // password).
    bool load();
    // The pages to print, counted from 0, in printing order; empty when the range chosen lies
    // beyond the document.
    const QList<int> &pages() const { return m_pages; }
    // Starts printing them; finished() tells the end.
    void start();

signals:
    void finished(bool success);

private:
    void printNext();
    bool drawPage(int page);
    void end(bool success);
    void stop(bool success);

    QByteArray m_pdf;
    QBuffer m_buffer;
    QPdfDocument m_document;
    QPrinter *m_printer;
    QPainter m_painter;
    QList<int> m_pages;
    qsizetype m_next = 0;
};
