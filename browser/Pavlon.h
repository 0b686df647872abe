#pragma once

#include <QMainWindow>

#include <ctime>
#include <functional>

class ClientArea;
class ImageList;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class WebView;

// The browser window: a toolbar, an address strip, a status strip and the web view, with a
// File and a Help menu. Controls are named members whose object names are their own names;
// each handler is bound to one event of one control or of the window.
class Pavlon : public QMainWindow
{
    Q_OBJECT

public:
    // Takes ownership of the web view.
    explicit Pavlon(WebView *webView, QWidget *parent = nullptr);

    // Where the clock and date labels read the time; the system clock by default.
    void setClock(std::function<std::time_t()> clock);

    static QString idleStatusText();

    // The first showing, whichever way it is asked for (show(), showNormal(), ...), loads the
    // window: its Load handler runs inside that call and shows it maximized.
    void setVisible(bool visible) override;

private slots:
    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(int KeyAscii);
    void tbToolBar_ButtonClick(QAction *Button);
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void tidTimer_Timer();
    void datumTimer_Timer();
    void mnyom_Click();
    void arkivmnyvalavsluta_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void createTimers();
    void createToolBar();
    void placeWebView(WebView *webView);
    void createAddressStrip();
    void createStatusStrip();
    void createMenus();
    void createWindowKeys();
    void setTabOrder();
    QLabel *createStatusLabel(const QString &name, const QString &caption, double left,
                              double width);

    ClientArea *m_client;
    QTimer *datumTimer;
    QTimer *tidTimer;
    QToolBar *tbToolBar;
    WebView *brwWebBrowser;
    QTimer *timTimer;
    QWidget *picAddress;
    QComboBox *cboAddress;
    QLabel *lblAddress;
    ImageList *imlIcons;
    QLabel *räknare;
    QLabel *Datum;
    QLabel *Klocka;
    QLabel *progbar;
    QMenu *arkivmny;
    QAction *arkivmnyvalavsluta;
    QMenu *mnyhjälp;
    QAction *mnyom;

    // The controls that Tab walks, in order.
    QList<QWidget *> m_tabOrder;
    bool m_loaded = false;
    std::function<std::time_t()> m_clock;
};
