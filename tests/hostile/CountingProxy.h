#pragma once

#include <QByteArrayList>
#include <QTcpServer>

// A stand-in for the web engine's proxy on 127.0.0.1. It forwards nothing: it counts the
// connections made to it, notes the first line of each request ("GET http://host/ ..." or
// "CONNECT host:443 ...") and closes the connection, so every load through it fails.
// Pointing the engine at it shows which loads would have left the machine.
class CountingProxy : public QTcpServer
{
    Q_OBJECT

public:
    explicit CountingProxy(QObject *parent = nullptr);

    // Sends the web engine's every connection that is not loopback here, by the engine's
    // variable for a user's own switches. Must run before the engine starts, which
    // EngineStart::start does.
    void routeEngineHere() const;

    int connections() const { return m_connections; }
    const QByteArrayList &requestLines() const { return m_requestLines; }
    // Whether any request so far named this host.
    bool sawHost(const QByteArray &host) const;

private:
    int m_connections = 0;
    QByteArrayList m_requestLines;
};
