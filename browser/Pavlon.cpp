#include "browser/Pavlon.h"

#include "about/om.h"
#include "platform/core/TypedAddress.h"
#include "platform/native/ErrorPolicy.h"
#include "platform/toolkit/ClientArea.h"
#include "platform/toolkit/ConnectHandler.h"
#include "platform/toolkit/ElidingLabel.h"
#include "platform/toolkit/FontChoice.h"
#include "platform/toolkit/ImageList.h"
#include "platform/toolkit/LocalTime.h"
#include "platform/toolkit/Release.h"
#include "platform/toolkit/ToolBarKeyboard.h"
#include "platform/toolkit/Twips.h"
#include "platform/toolkit/WebView.h"
#include "platform/toolkit/WindowTitle.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const QString loadingText = QStringLiteral("Loading...");

// The toolbar's buttons, left to right: each one's key and its picture in imlIcons.
struct ToolButton
{
    const char *key;
    const char *picture;
};
const ToolButton toolButtons[] = {
    {"Back", ":/icons/back.xpm"}, {"Forward", ":/icons/forward.xpm"},
    {"Stop", ":/icons/stop.xpm"}, {"Refresh", ":/icons/refresh.xpm"},
    {"Home", ":/icons/home.xpm"}, {"Search", ":/icons/search.xpm"},
};

// The status strip's faces: its design face where the system has it, then faces that Debian
// ships, the narrow ones first: the strip's boxes are narrow.
const QStringList statusFaces = {
    QStringLiteral("MS Sans Serif"),      QStringLiteral("Liberation Sans Narrow"),
    QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
    QStringLiteral("Liberation Sans"),    QStringLiteral("Nimbus Sans"),
    QStringLiteral("DejaVu Sans"),
};

} // namespace

Pavlon::Pavlon(WebView *webView, QWidget *parent)
    : QMainWindow(parent)
    , m_client(new ClientArea(this))
    , m_clock([] { return std::time(nullptr); })
{
    setObjectName(QStringLiteral("Pavlon"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A sizable border with close and maximize boxes, and no minimize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(Release::caption));
    setCentralWidget(m_client);

    // The toolkit creates the controls in this order; later ones lie above earlier ones.
    createTimers();
    createToolBar();
    placeWebView(webView);
    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(5);
    createAddressStrip();
    createStatusStrip();
    createMenus();
    createWindowKeys();
    setTabOrder();

    connectHandler(m_client, &ClientArea::resized, this, &Pavlon::Form_Resize);
    connectHandler(timTimer, &QTimer::timeout, this, &Pavlon::timTimer_Timer);
    connectHandler(brwWebBrowser, &WebView::DownloadComplete, this,
                   &Pavlon::brwWebBrowser_DownloadComplete);

    // The restored window's client area is 6540 x 5130 twips.
    resize(Twips::toPixels(6540), Twips::toPixels(5130) + menuBar()->sizeHint().height());
}

void Pavlon::createTimers()
{
    datumTimer = new QTimer(this);
    datumTimer->setObjectName(QStringLiteral("datumTimer"));
    tidTimer = new QTimer(this);
    tidTimer->setObjectName(QStringLiteral("tidTimer"));
    for (QTimer *timer : {datumTimer, tidTimer}) {
        timer->setInterval(100);
        timer->start();
    }
    connectHandler(datumTimer, &QTimer::timeout, this, &Pavlon::datumTimer_Timer);
    connectHandler(tidTimer, &QTimer::timeout, this, &Pavlon::tidTimer_Timer);
}

void Pavlon::createToolBar()
{
    imlIcons = new ImageList(QSize(24, 24), QColor(192, 192, 192), this);
    imlIcons->setObjectName(QStringLiteral("imlIcons"));

    tbToolBar = new QToolBar(m_client);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(imlIcons->imageSize());
    tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    Twips::place(tbToolBar, 0, 0, 6540, 540);
    for (const ToolButton &button : toolButtons) {
        const int picture = imlIcons->add(QString::fromLatin1(button.picture));
        const QString key = QString::fromLatin1(button.key);
        QAction *action = tbToolBar->addAction(imlIcons->icon(picture), QString());
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
        QWidget *toolButton = tbToolBar->widgetForAction(action);
        // 820 x 794 hundredths of a millimetre: 31 x 30 pixels at 96 dpi.
        toolButton->setFixedSize(31, 30);
        // A button shows no text; screen readers name it by its word.
        toolButton->setAccessibleName(key);
    }
    new ToolBarKeyboard(tbToolBar); // owned by the toolbar
    m_client->alignTop(tbToolBar);
    connectHandler(tbToolBar, &QToolBar::actionTriggered, this, &Pavlon::tbToolBar_ButtonClick);
}

void Pavlon::placeWebView(WebView *webView)
{
    brwWebBrowser = webView;
    brwWebBrowser->setParent(m_client);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    Twips::place(brwWebBrowser, 0, 1440, 5400, 3495);
}

void Pavlon::createAddressStrip()
{
    picAddress = new QWidget(m_client);
    picAddress->setObjectName(QStringLiteral("picAddress"));
    Twips::place(picAddress, 0, 540, 6540, 675);
    m_client->alignTop(picAddress);

    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // The list stays empty: Enter must not add what was typed to it.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setEditText(QStringLiteral("Pavlon "));
    // As much as the web view turns into an address quickly, whatever the text.
    cboAddress->lineEdit()->setMaxLength(TypedAddress::maxLength);
    // Its label's word without the colon, as screen readers announce it. Over AT-SPI the
    // toolkit names a combo box by its text, and the line edit in it, which takes the focus,
    // by this name.
    cboAddress->setAccessibleName(QStringLiteral("Address"));
    cboAddress->lineEdit()->setAccessibleName(QStringLiteral("Address"));
    Twips::place(cboAddress, 0, 240, 3795, 315);
    // Keys reach the box itself, which hands them on to its line edit.
    cboAddress->installEventFilter(this);
    connectHandler(cboAddress, &QComboBox::activated, this, &Pavlon::cboAddress_Click);

    lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setBuddy(cboAddress);
    Twips::place(lblAddress, 120, 0, 3075, 255);
}

QLabel *Pavlon::createStatusLabel(const QString &name, const QString &caption, double left,
                                  double width)
{
    auto *label = new ElidingLabel(caption, m_client);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    Twips::place(label, left, 1200, width, 255);
    return label;
}

void Pavlon::createStatusStrip()
{
    räknare = createStatusLabel(QStringLiteral("räknare"), QStringLiteral("0"), 1560, 855);
    Datum = createStatusLabel(QStringLiteral("Datum"), QStringLiteral("01/01/01"), 2400, 1095);
    Klocka = createStatusLabel(QStringLiteral("Klocka"), QStringLiteral("00:00:00"), 3480, 855);
    progbar = createStatusLabel(QStringLiteral("progbar"), idleStatusText(), 0, 1575);
    // One font for the strip, 8.25 point bold, in which the widest texts that the labels show
    // in the user's regional settings fit their boxes.
    const QFont font = FontChoice::fitting(statusFaces, 8.25, QFont::Bold,
                                           {{progbar, {idleStatusText(), loadingText}},
                                            {räknare, {räknare->text()}},
                                            {Datum, LocalTime::shortDateSamples()},
                                            {Klocka, LocalTime::timeOfDaySamples()}});
    for (QLabel *label : {progbar, räknare, Datum, Klocka})
        label->setFont(font);
    // The address strip is a window of its own above the drawn labels, so it covers the top
    // of the status strip where the two overlap.
    picAddress->raise();
}

void Pavlon::createMenus()
{
    arkivmny = menuBar()->addMenu(QStringLiteral("&File"));
    arkivmny->setObjectName(QStringLiteral("arkivmny"));
    arkivmnyvalavsluta = arkivmny->addAction(QStringLiteral("E&xit"));
    arkivmnyvalavsluta->setObjectName(QStringLiteral("arkivmnyvalavsluta"));
    connectHandler(arkivmnyvalavsluta, &QAction::triggered, this,
                   &Pavlon::arkivmnyvalavsluta_Click);

    mnyhjälp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnyhjälp->setObjectName(QStringLiteral("mnyhjälp"));
    mnyom = mnyhjälp->addAction(QStringLiteral("&About"));
    mnyom->setObjectName(QStringLiteral("mnyom"));
    connectHandler(mnyom, &QAction::triggered, this, &Pavlon::mnyom_Click);
}

void Pavlon::createWindowKeys()
{
    // Keys that take the person out of the page wherever the focus is; a page cannot keep
    // them. Ctrl+L, Alt+D and F6 go to the address box with its text selected, to type over
    // it; Ctrl+W closes the window as its close box does, Ctrl+Q is File > Exit. The menus
    // show their access keys alone.
    for (const QKeyCombination keys :
         {Qt::CTRL | Qt::Key_L, Qt::ALT | Qt::Key_D, QKeyCombination(Qt::Key_F6)}) {
        auto *toAddress = new QShortcut(QKeySequence(keys), this);
        connect(toAddress, &QShortcut::activated, this, [this] {
            cboAddress->setFocus(Qt::ShortcutFocusReason);
            cboAddress->lineEdit()->selectAll();
        });
    }
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    auto *exitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connectHandler(exitKey, &QShortcut::activated, this, &Pavlon::arkivmnyvalavsluta_Click);
}

void Pavlon::setTabOrder()
{
    // Labels and the address strip take no focus; the address label's access key reaches the
    // address box. The toolbar is one stop. The engine adds widgets of its own to the focus
    // chain as it creates them, so Tab walks this list rather than the chain.
    m_tabOrder = {brwWebBrowser, cboAddress, tbToolBar};
}

bool Pavlon::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab come here from every control, and from the web view once Tab has
    // walked the page's own links and fields.
    const QWidget *focus = QApplication::focusWidget();
    const auto stop = std::find_if(m_tabOrder.cbegin(), m_tabOrder.cend(), [focus](QWidget *w) {
        return w == focus || w->isAncestorOf(focus);
    });
    if (stop == m_tabOrder.cend())
        return QMainWindow::focusNextPrevChild(next);
    const qsizetype count = m_tabOrder.size();
    const qsizetype at = (stop - m_tabOrder.cbegin() + (next ? 1 : count - 1)) % count;
    m_tabOrder.at(at)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Pavlon::setVisible(bool visible)
{
    if (visible && !m_loaded) {
        m_loaded = true;
        Form_Load();
        return;
    }
    QMainWindow::setVisible(visible);
}

void Pavlon::setClock(std::function<std::time_t()> clock)
{
    m_clock = std::move(clock);
}

QString Pavlon::idleStatusText()
{
    return QString::fromUtf8(Release::title);
}

void Pavlon::Form_Load()
{
    resumeNext({
        [this] { showMaximized(); },
        [this] { tbToolBar->repaint(); },
        [this] { Form_Resize(); },
        [this] {
            Twips::move(cboAddress, 50, Twips::top(lblAddress) + Twips::height(lblAddress) + 15);
        },
        [this] { brwWebBrowser->setFocus(Qt::OtherFocusReason); },
    });
}

void Pavlon::Form_Resize()
{
    const float width = static_cast<float>(m_client->ScaleWidth() - 100);
    const float height = static_cast<float>(
        m_client->ScaleHeight() - (Twips::top(picAddress) + Twips::height(picAddress)) - 100);
    Twips::setWidth(cboAddress, width);
    Twips::setWidth(brwWebBrowser, width);
    Twips::setHeight(brwWebBrowser, height);
}

void Pavlon::cboAddress_KeyPress(int KeyAscii)
{
    resumeNext({[&] {
        if (KeyAscii == 13)
            cboAddress_Click();
    }});
}

void Pavlon::cboAddress_Click()
{
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

bool Pavlon::eventFilter(QObject *watched, QEvent *event)
{
    // A key that types a character is reported with its character code and still reaches
    // the address box.
    if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty())
            cboAddress_KeyPress(text.at(0).unicode());
    }
    return QMainWindow::eventFilter(watched, event);
}

void Pavlon::tbToolBar_ButtonClick(QAction *Button)
{
    QString key;
    resumeNext({
        [&] { timTimer->start(); },
        [&] { key = Button->data().toString(); },
        [&] {
            if (key == QLatin1String("Back")) {
                brwWebBrowser->GoBack();
            } else if (key == QLatin1String("Forward")) {
                brwWebBrowser->GoForward();
            } else if (key == QLatin1String("Refresh")) {
                brwWebBrowser->Refresh();
            } else if (key == QLatin1String("Home")) {
                brwWebBrowser->GoHome();
            } else if (key == QLatin1String("Search")) {
                brwWebBrowser->GoSearch();
            } else if (key == QLatin1String("Stop")) {
                resumeNext({
                    [&] {
                        timTimer->stop();
                        progbar->setText(idleStatusText());
                    },
                    [&] { brwWebBrowser->Stop(); },
                    [&] { setWindowTitle(WindowTitle::literal(brwWebBrowser->LocationName())); },
                });
            }
        },
    });
}

void Pavlon::timTimer_Timer()
{
    if (brwWebBrowser->Busy()) {
        progbar->setText(loadingText);
        return;
    }
    timTimer->stop();
    // The load has ended: the status label returns to its idle text.
    progbar->setText(idleStatusText());
    setWindowTitle(WindowTitle::literal(brwWebBrowser->LocationName()));
}

void Pavlon::brwWebBrowser_DownloadComplete()
{
    resumeNext({[this] { setWindowTitle(WindowTitle::literal(brwWebBrowser->LocationName())); }});
}

void Pavlon::tidTimer_Timer()
{
    Klocka->setText(LocalTime::timeOfDayText(m_clock()));
}

void Pavlon::datumTimer_Timer()
{
    Datum->setText(LocalTime::shortDateText(m_clock()));
}

void Pavlon::mnyom_Click()
{
    om about(this);
    about.exec();
}

void Pavlon::arkivmnyvalavsluta_Click()
{
    // Each close stands alone, so that one that fails does not keep the others open.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            resumeNext({[window] { window->close(); }});
    }
}
