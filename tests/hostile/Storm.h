#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include "tests/hostile/SysInfoFixture.h"

#include <initializer_list>

class LoopbackServer;
class Pavlon;
class QMessageBox;
class om;

// A user gone wild: random commands against the browser window with short random pauses
// between them. Toolbar clicks, Enter with random texts, resizes down to nothing, the About
// dialog opened and closed, System Info pressed, message boxes answered. The commands run
// from the event loop, so that they also reach the About dialog and the message boxes while
// those run loops of their own. The loopback server answers the storm's pages after random
// delays or drops their connections. Every command is printed as it runs.
class Storm : public QObject
{
    Q_OBJECT

public:
    Storm(quint32 seed, Pavlon *window, LoopbackServer &server, SysInfoFixture &sysInfo,
          QObject *parent = nullptr);

    // Runs this many commands, then closes whatever is open over the window and finishes.
    void start(int commands);
    bool isFinished() const { return m_finished; }

    int commandsRun() const { return m_run; }
    const QMap<QString, int> &counts() const { return m_counts; }
    // What System Info should have done: started the tool, or shown the message.
    int toolStartsExpected() const { return m_toolStarts; }
    int unavailableMessagesExpected() const { return m_unavailable; }
    const QStringList &answeredMessages() const { return m_answered; }

private:
    void step();
    void windDown(QWidget *modal);
    void closeDialog(QWidget *dialog);
    void commandOnWindow();
    void commandOnAbout(om *about);
    void answer(QMessageBox *box);
    void clickToolButton();
    void enterText();
    void resizeWindow();
    void openAbout();
    void pressSysInfo(om *about);

    QString randomText();
    QString randomCharacters(int length);
    QString pageUrl();
    int pick(std::initializer_list<int> weights);
    int between(int lowest, int highest) { return m_random.bounded(lowest, highest + 1); }
    void note(const char *command, const QString &detail = QString());

    QRandomGenerator m_random;
    QRandomGenerator m_serverRandom;
    QPointer<Pavlon> m_window;
    LoopbackServer &m_server;
    SysInfoFixture &m_sysInfo;
    QTimer m_next;
    QElapsedTimer m_clock;
    SysInfoFixture::Registry m_registry = SysInfoFixture::Registry::NoValues;
    int m_commands = 0;
    int m_run = 0;
    bool m_finished = false;
    QMap<QString, int> m_counts;
    int m_toolStarts = 0;
    int m_unavailable = 0;
    QStringList m_answered;
};
