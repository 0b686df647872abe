#include "tests/hostile/Storm.h"

#include "about/om.h"
#include "browser/Pavlon.h"
#include "tests/hostile/SysInfoFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int pages = 20;
const char *const toolButtons[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};

// Texts that have hung or crashed browsers; the storm mixes them into what it types.
const char *const hostileTexts[] = {
    "",
    "   ",
    "://",
    "http://",
    "1337",
    "javascript:alert(1)",
    "javascript:while(1){}",
    "chrome://kill",
    "chrome://hang",
    "chrome://inducebrowsercrashforrealz",
    "data:text/html,<title>Storm%20alert</title><script>alert('storm')</script>",
    "data:text/html;base64,!!!",
    "file:///",
    "/dev/zero",
    "about:blank",
    "http://[fe80::1%25eth0]/",
    "http://127.0.0.1:99999/",
    "http://example.com/",
    "a search that goes to the proxy",
};

// Characters that break text handling: controls, direction marks, lone surrogates, wide
// characters and the punctuation of addresses.
QChar characterFrom(QRandomGenerator &random)
{
    static const char16_t bidi[] = {0x200e, 0x200f, 0x202a, 0x202b, 0x202c,
                                    0x202d, 0x202e, 0x2066, 0x2067, 0x2069};
    static const char punctuation[] = ":/?#[]@%.\\&=+;";
    switch (random.bounded(8)) {
    case 0:
        return QChar(char16_t(random.bounded(0x20)));
    case 1:
        return QChar(bidi[random.bounded(int(std::size(bidi)))]);
    case 2:
        return QChar(char16_t(random.bounded(0xd800, 0xe000)));
    case 3:
        return QChar(char16_t(random.bounded(0x4e00, 0xa000)));
    case 4:
        return QChar(char16_t(random.bounded(0xa0, 0x250)));
    case 5:
        return QChar(punctuation[random.bounded(int(sizeof punctuation - 1))]);
    default:
        return QChar(char16_t(random.bounded(0x20, 0x7f)));
    }
}

// Shows a text on one line: control characters and surrogates as escapes, long texts cut.
QString printable(const QString &text)
{
    QString shown;
    for (const QChar c : text.left(80)) {
        if (c.isPrint() && !c.isSurrogate())
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > 80)
        shown += QStringLiteral("... (%1 characters)").arg(text.size());
    return shown;
}

} // namespace

Storm::Storm(quint32 seed, Pavlon *window, LoopbackServer &server, SysInfoFixture &sysInfo,
             QObject *parent)
    : QObject(parent)
    , m_random(seed)
    , m_serverRandom(seed ^ 0x5eed)
    , m_window(window)
    , m_server(server)
    , m_sysInfo(sysInfo)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &Storm::step);

    for (int n = 0; n < pages; ++n) {
        const QByteArray number = QByteArray::number(n);
        m_server.addTitledPage("/p" + number, "Storm page " + number,
                               "<a href='/p" + QByteArray::number((n + 1) % pages) + "'>next</a>");
    }
    // Most answers come at once or soon; some late, some never, and some connections drop.
    m_server.setDelayPolicy([this](const QByteArray &) {
        const int draw = m_serverRandom.bounded(100);
        if (draw < 45)
            return 0;
        if (draw < 75)
            return m_serverRandom.bounded(1, 800);
        if (draw < 85)
            return m_serverRandom.bounded(800, 3000);
        if (draw < 95)
            return LoopbackServer::dropConnection;
        return LoopbackServer::holdForever;
    });
}

void Storm::start(int commands)
{
    m_commands = commands;
    m_clock.start();
    m_next.start(0);
}

void Storm::step()
{
    // A dialog modal for the program, or a page's question, modal for its page alone.
    QWidget *modal = NextDialog::current();
    if (m_run >= m_commands) {
        windDown(modal);
        return;
    }
    // The next step is due before this one runs: a dialog or a message box that this step
    // opens runs the next steps from its own event loop.
    m_next.start(m_random.bounded(100) < 70 ? between(0, 20) : between(20, 120));
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        answer(box);
    else if (auto *about = qobject_cast<om *>(modal))
        commandOnAbout(about);
    else if (modal)
        closeDialog(modal);
    else
        commandOnWindow();
}

void Storm::windDown(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        answer(box);
    } else if (modal) {
        closeDialog(modal);
    } else {
        m_finished = true;
        return;
    }
    m_next.start(20);
}

void Storm::closeDialog(QWidget *dialog)
{
    // The About dialog and message boxes have commands of their own; anything else that a
    // page opens is closed.
    note("close dialog", dialog->metaObject()->className());
    dialog->close();
}

void Storm::commandOnWindow()
{
    if (!m_window) {
        // The test finds the window gone; there is nothing left to storm.
        m_next.stop();
        m_finished = true;
        return;
    }
    switch (pick({30, 30, 14, 6, 6})) {
    case 0:
        clickToolButton();
        break;
    case 1:
        enterText();
        break;
    case 2:
        resizeWindow();
        break;
    case 3:
        openAbout();
        break;
    default: {
        // The user pauses, and the loads in flight go on.
        const int pauseMs = between(200, 1500);
        note("pause", QStringLiteral("%1 ms").arg(pauseMs));
        m_next.start(pauseMs);
    }
    }
}

void Storm::commandOnAbout(om *about)
{
    switch (pick({40, 25, 15, 10, 10})) {
    case 0:
        pressSysInfo(about);
        break;
    case 1:
        note("about OK");
        QTest::mouseClick(about->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        break;
    case 2:
        note("about Escape");
        QTest::keyClick(about, Qt::Key_Escape);
        break;
    case 3:
        note("about close");
        about->close();
        break;
    default:
        // The browser window takes no input now, but it can still be resized.
        resizeWindow();
    }
}

void Storm::answer(QMessageBox *box)
{
    note("answer box", box->text());
    m_answered.append(box->text());
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.isEmpty())
        box->done(0);
    else
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
}

void Storm::clickToolButton()
{
    const char *key = toolButtons[m_random.bounded(int(std::size(toolButtons)))];
    note("toolbar", QString::fromLatin1(key));
    auto *toolBar = m_window->findChild<QToolBar *>("tbToolBar");
    QAction *button = toolBar->findChild<QAction *>(QString::fromLatin1(key));
    QWidget *widget = toolBar->widgetForAction(button);
    // A window too narrow for the button keeps it in the toolbar's overflow menu.
    if (widget && widget->isVisible())
        QTest::mouseClick(widget, Qt::LeftButton);
    else
        button->trigger();
}

void Storm::enterText()
{
    const QString text = randomText();
    auto *box = m_window->findChild<QComboBox *>("cboAddress");
    const bool typeable = text.size() <= 40 && std::all_of(text.begin(), text.end(), [](QChar c) {
                              return c.unicode() >= 0x20 && c.unicode() < 0x7f;
                          });
    if (typeable && m_random.bounded(2) == 0) {
        note("type, Enter", text);
        box->clearEditText();
        QTest::keyClicks(box, text);
    } else {
        note("paste, Enter", text);
        box->setEditText(text);
    }
    QTest::keyClick(box, Qt::Key_Return);
}

void Storm::resizeWindow()
{
    QSize size;
    switch (pick({20, 30, 35, 15})) {
    case 0:
        break; // nothing at all
    case 1:
        size = QSize(between(0, 120), between(0, 120));
        break;
    case 2:
        size = QSize(between(0, 1600), between(0, 1200));
        break;
    default:
        note("maximize");
        m_window->showMaximized();
        return;
    }
    note("resize", QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    m_window->showNormal();
    m_window->resize(size);
}

void Storm::openAbout()
{
    // The dialog reads the registry when System Info is first pressed, and keeps what it read
    // until it closes.
    m_registry =
        static_cast<SysInfoFixture::Registry>(m_random.bounded(SysInfoFixture::registryKinds));
    m_sysInfo.setRegistry(m_registry);
    note("about open", QStringLiteral("registry %1").arg(int(m_registry)));
    // Help > About: the dialog's own event loop runs the next steps until it is closed.
    m_window->findChild<QAction *>("mnyom")->trigger();
}

void Storm::pressSysInfo(om *about)
{
    if (SysInfoFixture::startsTool(m_registry))
        ++m_toolStarts;
    else
        ++m_unavailable;
    note("system info");
    QTest::mouseClick(about->findChild<QPushButton *>("cmdSysInfo"), Qt::LeftButton);
}

QString Storm::randomText()
{
    switch (pick({35, 5, 20, 28, 7, 2, 3})) {
    case 0:
        return pageUrl();
    case 1:
        // The same server by its name, and by an IPv6 address it does not listen on.
        return (m_random.bounded(2) ? QStringLiteral("localhost:%1/p%2")
                                    : QStringLiteral("http://[::1]:%1/p%2"))
            .arg(m_server.serverPort())
            .arg(m_random.bounded(pages));
    case 2:
        return QString::fromUtf8(hostileTexts[m_random.bounded(int(std::size(hostileTexts)))]);
    case 3:
        return randomCharacters(between(1, 120));
    case 4:
        return pageUrl() + randomCharacters(between(1, 40));
    case 5:
        return QString(between(20000, 200000), QLatin1Char('w'));
    default:
        return QString();
    }
}

QString Storm::pageUrl()
{
    // A few more numbers than there are pages: the server answers those with "Not found".
    return m_server.url("/p" + QByteArray::number(m_random.bounded(pages + 5)));
}

QString Storm::randomCharacters(int length)
{
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += characterFrom(m_random);
    return text;
}

int Storm::pick(std::initializer_list<int> weights)
{
    int total = 0;
    for (int weight : weights)
        total += weight;
    int draw = m_random.bounded(total);
    int index = 0;
    for (int weight : weights) {
        if (draw < weight)
            return index;
        draw -= weight;
        ++index;
    }
    return index - 1;
}

void Storm::note(const char *command, const QString &detail)
{
    ++m_run;
    ++m_counts[QString::fromLatin1(command)];
    std::printf("%5d %7.3f s %-13s %s\n", m_run, m_clock.elapsed() / 1000.0, command,
                qPrintable(printable(detail)));
    std::fflush(stdout);
}
