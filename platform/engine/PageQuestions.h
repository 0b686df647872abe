#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QEvent;
class QEventLoop;
class QWebEnginePage;
class QWidget;

// The questions that one page asks (its alerts, sign-ins, where to save what it hands over,
// ...), each modal for that page alone, as other browsers' tab-modal dialogs are: a dialog
// owned by the page's window that leaves the window's menu bar, its other controls and its
// close box working, while the page's view takes no input. The engine waits for most answers
// inside its call into the page, so each question runs an event loop of its own until it is
// answered.
//
// While any page's question is open, a window or view that holds a page and is due to be
// deleted (its close box, File > Exit) stays until the last question has returned: the
// engine's call is on the stack under the question's loop and must not return into a page
// that has gone.
class PageQuestions : public QObject
{
    Q_OBJECT

public:
    // What ask() returns for a question that ended without the person's answer.
    static constexpr int notAnswered = -1;

    // The questions of the page; the window of webView, the widget that shows it, owns them.
    PageQuestions(QWebEnginePage *page, QWidget *webView);
    ~PageQuestions() override;

    // The window that owns the questions: the view's, or none once the view has gone.
    QWidget *owner() const;

    // Shows the dialog, made by the caller as a child of owner(), and waits for the answer:
    // the dialog's result, or notAnswered when it ended otherwise (its window went, the
    // program quits, endAll()). The dialog has gone when this returns; its finished() signal
    // is where the caller reads what was typed or chosen. Nothing is asked (notAnswered at
    // once) while the window is not on the screen or the questions are being ended.
    int ask(QDialog *dialog);

    bool isAsking() const { return !m_loops.isEmpty(); }

    // Ends every open question unanswered and asks no more until then has run, which it does
    // once the engine's calls under the questions have returned (at once when none is open).
    void endAll(std::function<void()> then);

signals:
    // A question is about to show.
    void opened();

protected:
    // The window that owns the questions closing: they end with it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void end();

    QWebEnginePage *m_page;
    QPointer<QWidget> m_webView;
    QList<QEventLoop *> m_loops;
    // The engine's view of the page, which takes no input while a question is open, and the
    // window watched meanwhile.
    QPointer<QWidget> m_disabled;
    QPointer<QWidget> m_watched;
    bool m_viewHadFocus = false;
    bool m_ending = false;
    std::function<void()> m_then;
};
