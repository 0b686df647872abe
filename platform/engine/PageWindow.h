#pragma once

#include <QWidget>

#include <functional>

class PageKeys;
class PageWindows;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// A window of its own for what a page opens (a link or form with a target, window.open after
// a click, the page's source): a plain top-level window holding a web view of the same profile,
// captioned with its page's title. Its page does all that the browser window's page does. The
// script that opened it may write into it and talk to it; its own window.close(), or the
// opener's, closes it.
class PageWindow : public QWidget
{
    Q_OBJECT

public:
    PageWindow(QWebEngineProfile *profile, PageWindows *windows);

    QWebEnginePage *page() const;

    // Takes the page that the request opens and shows the window where the opening page asked
    // (its screen position, the size of its web view), within the screen of the window it came
    // from; without a request it takes a size of its own there.
    void openFor(QWebEngineNewWindowRequest &request, const QWidget *opener,
                 const QUrl &openerAddress);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createKeys();
    void placeAsRequested(const QRect &requested, const QWidget *opener);
    void loadWhatTheOpenerWrote(const QUrl &openerAddress, std::function<void()> then);

    QWebEngineView *m_view;
    PageKeys *m_keys;
};
