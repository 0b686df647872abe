/*
 * Prints a PDF held in memory by drawing each chosen page as a picture. load() reads the bytes and
 * picks the pages from the printer's range and order, and start() opens the painter and schedules
 * printNext(). Each printNext() call draws one page, then queues the next on a later turn of the
 * event loop, until end() reports finished(). stop() closes the painter, and on failure also
 * aborts the printer and deletes a half-written PDF file.
 */
#include "platform/engine/PdfPrintJob.h"

#include <QFile>
#include <QPdfDocumentRenderOptions>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

namespace {

// Pictures of pages finer than this add nothing on paper, and a page's picture stays within
// some tens of megabytes.
constexpr qreal maxDotsPerInch = 300;

} // namespace

PdfPrintJob::PdfPrintJob(const QByteArray &pdf, QPrinter *printer, QObject *parent)
    : QObject(parent)
    , m_pdf(pdf)
    , m_printer(printer)
{}

PdfPrintJob::~PdfPrintJob()
{
    // A job dropped while still painting counts as failed: the printer is aborted and any partial
    // file is removed.
    if (m_painter.isActive())
        stop(false);
}

bool PdfPrintJob::load()
{
    // The buffer reads m_pdf, the job's own copy, and the members are declared so that the
    // document is destroyed before the buffer and the bytes it reads.
    m_buffer.setBuffer(&m_pdf);
    m_buffer.open(QIODevice::ReadOnly);
    m_document.load(&m_buffer);
    if (m_document.status() != QPdfDocument::Status::Ready)
        return false;
    // The print dialog counts pages from 1.
    const bool ranged = m_printer->printRange() == QPrinter::PageRange;
    const QPageRanges ranges = m_printer->pageRanges();
    for (int page = 0; page < m_document.pageCount(); ++page) {
        // A range of 2-3 keeps the pages counted 1 and 2 from 0, while no range or an empty one
        // keeps every page.
        if (!ranged || ranges.isEmpty() || ranges.contains(page + 1))
            m_pages.append(page);
    }
    if (m_printer->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(m_pages.begin(), m_pages.end());
    return true;
}

void PdfPrintJob::start()
{
    // Failure is reported on a later turn so that a caller connecting finished() after start()
    // still hears it.
    if (m_pages.isEmpty() || !m_painter.begin(m_printer)) {
        QTimer::singleShot(0, this, [this] { emit finished(false); });
        return;
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTimer::singleShot(0, this, &PdfPrintJob::printNext);
}

void PdfPrintJob::printNext()
{
    // The first page goes on the sheet that begin() opened, and every later page needs a new one.
    if (m_next > 0 && !m_printer->newPage()) {
        end(false);
        return;
    }
    if (!drawPage(m_pages.at(m_next++))) {
        end(false);
        return;
    }
    if (m_next == m_pages.size())
        end(true);
    else
        QTimer::singleShot(0, this, &PdfPrintJob::printNext);
}

bool PdfPrintJob::drawPage(int page)
{
    const QSizeF points = m_document.pagePointSize(page);
    if (points.isEmpty())
        return false;
    // The printable area, in the printer's dots.
    const QRectF area(0, 0, m_printer->width(), m_printer->height());
    // Turned when page and area differ in orientation: a landscape page of 842×595 points on a
    // portrait area of 4800×6800 dots is drawn upright as 595×842, at min(8.07, 8.08) = 8.07 dots
    // per point.
    const bool turned = (points.width() > points.height()) != (area.width() > area.height());
    const QSizeF upright = turned ? points.transposed() : points;
    const qreal dotsPerPoint =
        qMin(area.width() / upright.width(), area.height() / upright.height());
    // The picture is capped at maxDotsPerInch, so a 600-dpi printer gets a picture at half its
    // dots, scaled up when drawn; qMax guards against a resolution of zero.
    const qreal pixelsPerPoint =
        dotsPerPoint * qMin<qreal>(1, maxDotsPerInch / qMax(1, m_printer->resolution()));
    QPdfDocumentRenderOptions options;
    // Annotations as the viewer shows them: filled-in forms, notes, stamps.
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QImage picture = m_document.render(page, (points * pixelsPerPoint).toSize(), options);
    if (picture.isNull())
        return false;
    // Drawn unturned and centred on the origin, so that rotating by 90 degrees about the area's
    // centre lands it inside the area.
    const QSizeF drawn = points * dotsPerPoint;
    m_painter.save();
    m_painter.translate(area.center());
    if (turned)
        m_painter.rotate(90);
    m_painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), picture);
    m_painter.restore();
    return true;
}

void PdfPrintJob::end(bool success)
{
    // Stopping comes first, so the file is complete or removed by the time listeners hear the
    // result.
    stop(success);
    emit finished(success);
}

void PdfPrintJob::stop(bool success)
{
    if (!success && m_painter.isActive())
        m_printer->abort();
    if (m_painter.isActive())
        m_painter.end();
    // A file that was not written to its end is no print.
    if (!success && m_printer->outputFormat() == QPrinter::PdfFormat &&
        !m_printer->outputFileName().isEmpty())
        QFile::remove(m_printer->outputFileName());
}
