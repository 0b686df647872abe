#include "tests/hostile/CountingProxy.h"

#include <QTcpSocket>

CountingProxy::CountingProxy(QObject *parent)
    : QTcpServer(parent)
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                // A line may be a megabyte long; its start names the target.
                m_requestLines.append(socket->readLine().left(512).trimmed());
                socket->abort();
            });
        }
    });
}

void CountingProxy::routeEngineHere() const
{
    // The engine leaves loopback addresses out of any proxy by itself.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--proxy-server=127.0.0.1:" + QByteArray::number(serverPort()));
}

bool CountingProxy::sawHost(const QByteArray &host) const
{
    for (const QByteArray &line : m_requestLines) {
        // The target is the second word: an absolute address or host:port.
        const QByteArray target = line.split(' ').value(1);
        if (target.contains("//" + host) || target.startsWith(host + ':'))
            return true;
    }
    return false;
}
