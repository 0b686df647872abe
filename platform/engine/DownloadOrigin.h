#pragma once

class QWebEngineDownloadRequest;
class QWebEnginePage;

// The page that started a download, or none when that page has gone.
//
// Qt WebEngine 6.4's QWebEngineDownloadRequest::page() reads the page without a check, so a
// download whose page went between the server's answer and the engine's question (a window
// closed right after it asked for a file) ends the program there. This reads the same field
// and checks it first.
class DownloadOrigin
{
public:
    static QWebEnginePage *pageOf(QWebEngineDownloadRequest *download);
};
