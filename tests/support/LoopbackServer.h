#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>

// A small HTTP server on 127.0.0.1 that serves fixture pages. A page can be answered after a
// delay, held back until the client gives up, or its connection dropped unanswered; the
// server counts the requests per path and keeps the headers of the last one. A response can
// also be any status with headers of its own (an attachment, a sign-in the server asks for),
// a body sent slowly in pieces, or a body whose connection drops part-way. With a certificate
// and key, it speaks HTTPS. It also counts the connections made to it.
class LoopbackServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int holdForever = -1;
    static constexpr int dropConnection = -2;
    // Chooses the delay of each request (or holdForever, or dropConnection) by its path, in
    // place of the delay its page was added with.
    using DelayPolicy = std::function<int(const QByteArray &path)>;

    struct Response
    {
        QByteArray body;
        QByteArray status = "200 OK";
        QByteArray contentType = "text/html; charset=utf-8";
        // How long the client may keep the body; by default it keeps nothing, so that each
        // request reaches the server.
        QByteArray cacheControl = "no-store";
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        // Sent in pieces of this many bytes, one every pieceDelayMs; 0 sends it at once.
        int pieceBytes = 0;
        int pieceDelayMs = 0;
        // The connection drops once this many bytes of the body have gone; -1 sends it all.
        qint64 dropAfterBytes = -1;
        // When set, the body is sent only to a request that signs in with this "name:password"
        // (HTTP Basic); any other gets 401 and a question for this realm.
        QByteArray basicCredentials;
        QByteArray realm;
        // The same, asked as a proxy (407): the server is then the proxy for this path.
        bool asProxy = false;
    };

    // Listens on the given port, or on any free one.
    explicit LoopbackServer(QObject *parent = nullptr, quint16 port = 0);

    void addPage(const QByteArray &path, const QByteArray &html, int delayMs = 0);
    // A page with the given title and body.
    void addTitledPage(const QByteArray &path, const QByteArray &title,
                       const QByteArray &body = QByteArray());
    void addResponse(const QByteArray &path, const Response &response);
    // A file that the client is to save, under the given name, rather than show.
    void addAttachment(const QByteArray &path, const QByteArray &fileName, const QByteArray &data,
                       int pieceBytes = 0, int pieceDelayMs = 0, qint64 dropAfterBytes = -1);

    void setDelayPolicy(DelayPolicy policy) { m_delayPolicy = std::move(policy); }
    // Speaks HTTPS from now on.
    void useTls(const QSslCertificate &certificate, const QSslKey &key);

    QString url(const QByteArray &path) const;
    int requests(const QByteArray &path) const { return m_requests.value(path); }
    // A header of the last request for the path, by its name in lower case.
    QByteArray lastHeader(const QByteArray &path, const QByteArray &name) const
    {
        return m_lastHeaders.value(path).value(name);
    }
    // Every connection counts, whether it asks for anything or not (a connection opened ahead,
    // a WebSocket, bytes that are no HTTP).
    int connections() const { return m_connections; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void serve(QTcpSocket *socket);
    void send(QTcpSocket *socket, const Response &response);
    void sendPieces(QTcpSocket *socket, const QByteArray &body, qint64 offset,
                    const Response &response);

    QHash<QByteArray, Response> m_pages;
    QHash<QByteArray, int> m_requests;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_lastHeaders;
    DelayPolicy m_delayPolicy;
    int m_connections = 0;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
