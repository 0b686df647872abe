#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QVariant;
class QWebEnginePage;

// The PDF document that a page shows in the engine's PDF viewer, so that printing takes the
// document itself: the viewer of Qt WebEngine 6.4 has no print button, and the engine prints
// the viewer's own page in the document's place.
//
// A page shows a PDF when the document of its main frame has the type application/pdf. The
// engine shows a PDF in a document of its own making that holds the viewer, and that document
// keeps the type of the response, which no page of HTML, text or pictures has. The engine tells
// its host no page's type, so the page is asked, in the program's own script world, where no
// script of the page can answer in its place.
//
// Answers come after the call has returned, from the event loop, and never once this is gone.
class PagePdf : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(bool shown)>;
    // The document's bytes, or why there are none (failure is then not empty).
    using Bytes = std::function<void(const QByteArray &bytes, const QString &failure)>;

    PagePdf(QWebEnginePage *page, QObject *parent);
    ~PagePdf() override;

    // Whether the page shows a PDF now; no when the page answers nothing (it has gone on).
    void askWhetherShown(Answer answer);
    // The bytes of the PDF that the page shows. A PDF from the disk is read from its file (the
    // request guard keeps local files from being read as content), on a thread of its own.
    // Any other is fetched from its address by the page itself, in the program's script
    // world: the engine answers from its cache (a response that the server let it keep) or
    // from the server, with the page's cookies and sign-in, and the bytes come over in pieces.
    void read(Bytes done);

private:
    struct Read;

    void readFromPage(const std::shared_ptr<Read> &read);
    void waitForPage(const std::shared_ptr<Read> &read);
    void readPiece(const std::shared_ptr<Read> &read);
    void readFromDisk(const QByteArray &path, const Bytes &done);
    // Runs a script in the program's own world of the page's main frame; the answer comes
    // from the event loop.
    void run(const QString &script, std::function<void(const QVariant &)> answer);
    void finish(const std::shared_ptr<Read> &read, const QString &failure);

    QPointer<QWebEnginePage> m_page;
    int m_reads = 0;
};
