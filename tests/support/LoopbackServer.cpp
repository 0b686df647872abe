/*
 * Serves fixture HTTP responses on the loopback address, one request per connection.
 * incomingConnection counts each connection and, once a certificate is set, wraps it in a
 * server-side TLS socket before queuing it. The constructor's newConnection handler ties each
 * queued socket's readyRead to serve. serve gathers the request head, records the count and
 * headers for its path, picks the stored response or a 404, applies Basic sign-in and the delay
 * policy, then schedules send. send writes the head and hands the body to sendPieces, which
 * trickles it out and then closes or drops the connection.
 */
#include "tests/support/LoopbackServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

LoopbackServer::LoopbackServer(QObject *parent, quint16 port)
    : QTcpServer(parent)
{
    // Port 0 lets the system pick a free port, which serverPort() then reports for url().
    listen(QHostAddress::LocalHost, port);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several sockets, so every pending one is taken.
        while (QTcpSocket *socket = nextPendingConnection()) {
            // readyRead can fire several times before the whole head arrives; serve keeps the
            // partial head on the socket between calls.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackServer::addPage(const QByteArray &path, const QByteArray &html, int delayMs)
{
    Response response;
    response.body = html;
    response.delayMs = delayMs;
    addResponse(path, response);
}

void LoopbackServer::addTitledPage(const QByteArray &path, const QByteArray &title,
                                   const QByteArray &body)
{
    // Title and body go in as raw bytes, so markup in them is kept as markup.
    addPage(path, "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body +
                      "</body></html>");
}

void LoopbackServer::addResponse(const QByteArray &path, const Response &response)
{
    // A path added twice keeps its last response; it must match the request line's target exactly,
    // query string included.
    m_pages.insert(path, response);
}

void LoopbackServer::addAttachment(const QByteArray &path, const QByteArray &fileName,
                                   const QByteArray &data, int pieceBytes, int pieceDelayMs,
                                   qint64 dropAfterBytes)
{
    Response response;
    response.body = data;
    response.contentType = "application/octet-stream";
    response.headers.append({"Content-Disposition", "attachment; filename=\"" + fileName + '"'});
    response.pieceBytes = pieceBytes;
    response.pieceDelayMs = pieceDelayMs;
    response.dropAfterBytes = dropAfterBytes;
    addResponse(path, response);
}

void LoopbackServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
}

QString LoopbackServer::url(const QByteArray &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(serverPort())
        .arg(QString::fromLatin1(path));
}

void LoopbackServer::incomingConnection(qintptr socketDescriptor)
{
    // Counted first, so a connection whose descriptor or handshake fails still counts.
    ++m_connections;
    if (m_certificate.isNull()) {
        QTcpServer::incomingConnection(socketDescriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // A client that refuses the certificate ends the handshake; nothing more to serve.
    connect(socket, &QSslSocket::sslErrors, socket, &QTcpSocket::abort);
    socket->startServerEncryption();
    // Queued before the handshake ends; readyRead then brings decrypted bytes, so serve reads
    // plain HTTP.
    addPendingConnection(socket);
}

void LoopbackServer::serve(QTcpSocket *socket)
{
    // Only the first complete head on a connection is answered; the reply closes the connection
    // anyway.
    if (socket->property("served").toBool())
        return;
    // The whole head of the request: a sign-in travels in its headers.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // No blank line yet: the bytes are kept until the next readyRead completes the head.
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("served", true);
    // "GET /path HTTP/1.1", then the headers.
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QByteArray path = lines.value(0).split(' ').value(1);
    // Counted even for a path with no page, which gets the 404.
    ++m_requests[path];
    QHash<QByteArray, QByteArray> headers;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before the colon are skipped; names are lowered, and a repeated
        // header keeps its last value.
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_lastHeaders.insert(path, headers);

    const auto page = m_pages.constFind(path);
    Response response;
    if (page == m_pages.constEnd()) {
        response.status = "404 Not Found";
        response.body = "<title>Not found</title>";
    } else {
        // A copy, so the changes below never alter the stored page.
        response = *page;
    }
    if (!response.basicCredentials.isEmpty()) {
        const QByteArray asked = response.asProxy ? "proxy-authorization" : "authorization";
        // The header must match exactly: credentials "u:p" need "Basic dTpw".
        if (headers.value(asked) != "Basic " + response.basicCredentials.toBase64()) {
            response.status =
                response.asProxy ? "407 Proxy Authentication Required" : "401 Unauthorized";
            response.contentType = "text/html; charset=utf-8";
            response.body = "<title>Not signed in</title><p>The server's own answer.</p>";
            response.headers = {{response.asProxy ? "Proxy-Authenticate" : "WWW-Authenticate",
                                 "Basic realm=\"" + response.realm + '"'}};
            // The challenge goes out whole, neither in pieces nor cut short.
            response.pieceBytes = 0;
            response.dropAfterBytes = -1;
        }
    }
    if (m_delayPolicy)
        response.delayMs = m_delayPolicy(path);
    if (response.delayMs == holdForever)
        return;
    if (response.delayMs == dropConnection) {
        socket->abort();
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    // A delay of 0 still waits for the event loop; the guard skips sending if the socket was
    // deleted after a disconnect.
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded)
            send(guarded, response);
    });
}

void LoopbackServer::send(QTcpSocket *socket, const Response &response)
{
    // Content-Length is the full body size even when dropAfterBytes cuts the body, so the client
    // can tell the body is short.
    QByteArray head = "HTTP/1.1 " + response.status + "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nCache-Control: " + response.cacheControl + "\r\nConnection: close\r\n";
    // Extra headers follow the standard ones; a repeated name is sent twice rather than replacing
    // one.
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    socket->write(head + "\r\n");
    sendPieces(socket, response.body, 0, response);
}

void LoopbackServer::sendPieces(QTcpSocket *socket, const QByteArray &body, qint64 offset,
                                const Response &response)
{
    // Example: a 10-byte body, pieceBytes 4 and dropAfterBytes 6 give end 6; bytes 0–4 go first,
    // then 4–6, then the connection drops.
    const qint64 end =
        response.dropAfterBytes >= 0 ? qMin(response.dropAfterBytes, body.size()) : body.size();
    // With pieceBytes 0, everything up to end goes in one write.
    const qint64 piece = response.pieceBytes > 0 ? response.pieceBytes : end - offset;
    const qint64 next = qMin(end, offset + piece);
    socket->write(body.constData() + offset, next - offset);
    if (next < end) {
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.pieceDelayMs, this, [this, guarded, body, next, response] {
            if (guarded)
                sendPieces(guarded, body, next, response);
        });
        return;
    }
    if (end < body.size()) {
        // Part-way: what is written goes out, then the connection drops without an end.
        socket->flush();
        socket->abort();
        return;
    }
    // Closes once pending writes are done; the disconnected signal then deletes the socket.
    socket->disconnectFromHost();
}
