#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

#include <functional>

// A small HTTP server on 127.0.0.1 that serves fixture pages. A page can be answered after a
// delay, held back until the client gives up, or its connection dropped unanswered; the
// server counts the requests per path.
class LoopbackServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr int holdForever = -1;
    static constexpr int dropConnection = -2;
    // Chooses the delay of each request (or holdForever, or dropConnection) by its path, in
    // place of the delay its page was added with.
    using DelayPolicy = std::function<int(const QByteArray &path)>;

    explicit LoopbackServer(QObject *parent = nullptr);

    void addPage(const QByteArray &path, const QByteArray &html, int delayMs = 0);
    // A page with the given title and body.
    void addTitledPage(const QByteArray &path, const QByteArray &title,
                       const QByteArray &body = QByteArray());

    void setDelayPolicy(DelayPolicy policy) { m_delayPolicy = std::move(policy); }

    QString url(const QByteArray &path) const;
    int requests(const QByteArray &path) const { return m_requests.value(path); }

private:
    struct Page
    {
        QByteArray html;
        int delayMs = 0;
    };

    void serve(QTcpSocket *socket);

    QHash<QByteArray, Page> m_pages;
    QHash<QByteArray, int> m_requests;
    DelayPolicy m_delayPolicy;
};
