#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// The next modal dialog, answered as the user would: a dialog modal for the whole program, or
// a page's question, modal for its page alone (pageQuestionProperty in WebView.h).
//
// Once, for a dialog that the next call opens: NextDialog::answerOnce(answer) just before that
// call; the answer gets the dialog from its own event loop (or nullptr if none came up).
//
// All along, for a suite whose dialogs come up as the engine goes: a started NextDialog plays
// the user who answers every message box (a script's alert, the System Info message), each
// dismissed a moment later and its text noted. Other dialogs are left alone, unless a test has
// queued an answer: then the next modal dialog of any kind gets that answer instead (its text
// noted as well).
class NextDialog : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget *dialog)>;

    static void answerOnce(Answer answer);

    explicit NextDialog(QObject *parent = nullptr);

    void start();
    const QStringList &dismissed() const { return m_dismissed; }

    // Answers the next modal dialog with this, in the order queued; after afterMs, during
    // which the dialog stays open as the program goes on.
    void answerNext(Answer answer, int afterMs = 0)
    {
        m_answers.append({std::move(answer), afterMs});
    }
    int unanswered() const { return int(m_answers.size()); }
    // Waits a second in which nothing more may be asked: true when the answers still queued
    // are this many and no dialog waits.
    bool noMoreAsked(int stillQueued);
    // Forgets the texts noted and the answers still queued.
    void forget()
    {
        m_dismissed.clear();
        m_answers.clear();
        m_answering = nullptr;
    }

    // The text that a dialog shows: a message box's text, or every label of another dialog.
    static QString textOf(const QWidget *dialog);

    // The dialog that waits for the person now: the modal one, else the page's question that is
    // the active window, else any page's question on the screen; nullptr when there is none.
    static QWidget *current();

private:
    void dismissOpenBox();

    QTimer m_timer;
    QStringList m_dismissed;
    struct Queued
    {
        Answer answer;
        int afterMs;
    };
    QList<Queued> m_answers;
    // The dialog whose answer is on its way.
    QPointer<QWidget> m_answering;
};
