// The loopback server of the display tests of the web view: pages that hand over files, ask
// for a sign-in, open dialogs, link to another program, go full screen or take a file. It
// prints its port, writes the bytes of its attachment to the file named on its command line,
// and serves until it is ended.

#include "tests/support/LoopbackServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// A page whose whole area is one button that runs the script.
QByteArray buttonPage(const QByteArray &title, const QByteArray &onClick)
{
    return "<!DOCTYPE html><html><head><title>" + title +
           "</title><style>html,body{margin:0;height:100%}button{width:100%;height:100%}"
           "</style></head><body><button onclick=\"" +
           onClick + "\">" + title + "</button></body></html>";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_server ATTACHMENT_COPY\n");
        return 2;
    }
    QByteArray data(20 << 20, Qt::Uninitialized);
    QRandomGenerator(2024).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    QFile copy(QString::fromLocal8Bit(argv[1]));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(data) != data.size())
        return 1;
    copy.close();

    LoopbackServer server;
    // 20 MiB in about four seconds, and the same so slowly that it is still running when the
    // program ends.
    server.addAttachment("/report", "report.bin", data, 256 << 10, 40);
    server.addAttachment("/slow-report", "slow report.bin", data, 32 << 10, 100);
    server.addPage("/files", buttonPage("Files", "location.href = '/report'"));
    server.addPage("/slow-files", buttonPage("Slow files", "location.href = '/slow-report'"));
    server.addPage("/alert", buttonPage("Alerting", "alert('Hello from the page')"));
    server.addPage("/nagging", buttonPage("Nagging", "for (;;) alert('Again and again')"));
    server.addPage("/mail", buttonPage("Mail", "location.href = 'pavlontest:hello'"));
    server.addPage("/video", buttonPage("Video", "document.documentElement.requestFullscreen()"));
    server.addPage("/upload",
                   "<!DOCTYPE html><title>Upload</title><style>html,body{margin:0;height:100%}"
                   "input{display:block;width:100%;height:100%}</style><input type=file "
                   "onchange=\"location.href = '/got?' + this.files[0].name\">");
    server.addTitledPage("/got?letter.txt", "Got letter.txt");
    LoopbackServer::Response members;
    members.body = "<title>Members</title><p>welcome</p>";
    members.basicCredentials = "ann:secret";
    members.realm = "Members' area";
    server.addResponse("/members", members);

    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
