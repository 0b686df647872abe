#include "platform/engine/PageQuestions.h"

#include "platform/toolkit/WebView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Keeps whatever holds a page (a window, a view, the page itself) from being deleted later
// while any page's question is open, and deletes it once the last has returned. Such a
// deletion comes from a close box or File > Exit: its event runs in the loop of the question,
// above the engine's call that waits for the answer.
class DeletionHold : public QObject
{
public:
    static DeletionHold *instance()
    {
        static QPointer<DeletionHold> hold;
        if (!hold)
            hold = new DeletionHold(qApp);
        return hold;
    }

    void take()
    {
        if (m_taken++ == 0)
            qApp->installEventFilter(this);
    }

    void release()
    {
        if (--m_taken > 0)
            return;
        qApp->removeEventFilter(this);
        // Posted from within the engine's call: they run once it has returned.
        for (const QPointer<QObject> &held : std::as_const(m_held)) {
            if (held)
                held->deleteLater();
        }
        m_held.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete ||
            (!qobject_cast<QWebEnginePage *>(watched) && !watched->findChild<QWebEnginePage *>()))
            return false;
        if (!m_held.contains(watched))
            m_held.append(watched);
        return true;
    }

private:
    using QObject::QObject;

    int m_taken = 0;
    QList<QPointer<QObject>> m_held;
};

} // namespace

PageQuestions::PageQuestions(QWebEnginePage *page, QWidget *webView)
    : QObject(page)
    , m_page(page)
    , m_webView(webView)
{}

PageQuestions::~PageQuestions()
{
    // Only a page deleted at once, not later, goes with its questions open: their loops end,
    // and each ask() returns without touching what has gone.
    for (QEventLoop *loop : std::as_const(m_loops)) {
        loop->quit();
        DeletionHold::instance()->release();
    }
    if (m_disabled)
        m_disabled->setEnabled(true);
}

QWidget *PageQuestions::owner() const
{
    return m_webView ? m_webView->window() : nullptr;
}

int PageQuestions::ask(QDialog *dialog)
{
    const QPointer<QDialog> question(dialog);
    const QWidget *window = owner();
    if (m_ending || !window || !window->isVisible()) {
        delete dialog;
        return notAnswered;
    }
    question->setProperty(pageQuestionProperty, true);
    // Modal for the page alone: the page's view is disabled instead.
    question->setWindowModality(Qt::NonModal);
    question->setAttribute(Qt::WA_DeleteOnClose, false);

    int result = notAnswered;
    QEventLoop loop;
    connect(question, &QDialog::finished, &loop, [&result, &loop](int answer) {
        result = answer;
        loop.quit();
    });
    connect(question, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QPointer<PageQuestions> self(this);
    emit opened();
    m_loops.append(&loop);
    begin();
    question->show();
    question->raise();
    question->activateWindow();
    // Returns at once when the program is quitting.
    loop.exec();
    delete question;
    if (!self)
        return notAnswered;
    m_loops.removeOne(&loop);
    end();
    return result;
}

void PageQuestions::endAll(std::function<void()> then)
{
    if (!isAsking()) {
        if (then)
            then();
        return;
    }
    m_ending = true;
    if (then)
        m_then = std::move(then);
    for (QEventLoop *loop : std::as_const(m_loops))
        loop->quit();
}

bool PageQuestions::eventFilter(QObject *watched, QEvent *event)
{
    // Closed or hidden by the program (its close box, File > Exit, Ctrl+W), not minimized: a
    // question left open would stand alone on the screen, and keep the window from going.
    if (watched == m_watched && event->type() == QEvent::Hide && !event->spontaneous())
        endAll({});
    return QObject::eventFilter(watched, event);
}

void PageQuestions::begin()
{
    DeletionHold::instance()->take();
    if (m_loops.size() != 1)
        return;
    m_watched = owner();
    if (m_watched)
        m_watched->installEventFilter(this);
    m_disabled = QWebEngineView::forPage(m_page);
    if (!m_disabled)
        return;
    const QWidget *focus = m_disabled->window()->focusWidget();
    m_viewHadFocus = focus && (focus == m_disabled || m_disabled->isAncestorOf(focus));
    m_disabled->setEnabled(false);
}

void PageQuestions::end()
{
    if (m_loops.isEmpty()) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = nullptr;
        if (m_disabled) {
            m_disabled->setEnabled(true);
            if (m_viewHadFocus)
                m_disabled->setFocus(Qt::OtherFocusReason);
        }
        m_disabled = nullptr;
        if (m_ending) {
            // Once the engine's calls under the questions have returned.
            QTimer::singleShot(0, this, [this] {
                m_ending = false;
                if (const auto then = std::exchange(m_then, {}))
                    then();
            });
        }
    }
    DeletionHold::instance()->release();
}
