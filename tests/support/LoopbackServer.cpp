#include "LoopbackServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LoopbackServer::LoopbackServer(QObject *parent)
    : QTcpServer(parent)
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackServer::addPage(const QByteArray &path, const QByteArray &html, int delayMs)
{
    m_pages.insert(path, Page{html, delayMs});
}

void LoopbackServer::addTitledPage(const QByteArray &path, const QByteArray &title,
                                   const QByteArray &body)
{
    addPage(path, "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body +
                      "</body></html>");
}

QString LoopbackServer::url(const QByteArray &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
}

void LoopbackServer::serve(QTcpSocket *socket)
{
    if (!socket->canReadLine() || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);
    // "GET /path HTTP/1.1": the rest of the request is not needed.
    const QByteArray path = socket->readLine().split(' ').value(1);
    ++m_requests[path];

    const auto page = m_pages.constFind(path);
    const bool found = page != m_pages.constEnd();
    const QByteArray body = found ? page->html : QByteArray("<title>Not found</title>");
    const QByteArray response = QByteArray(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                "\r\nContent-Type: text/html; charset=utf-8" +
                                "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    const int delayMs = m_delayPolicy ? m_delayPolicy(path) : found ? page->delayMs : 0;
    if (delayMs == holdForever)
        return;
    if (delayMs == dropConnection) {
        socket->abort();
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(delayMs, this, [guarded, response] {
        if (!guarded)
            return;
        guarded->write(response);
        guarded->disconnectFromHost();
    });
}
