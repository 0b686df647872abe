#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Plays the user who answers every message box: a script's alert, the System Info message.
// Each box that comes up is dismissed a moment later and its text noted. Other dialogs are
// left alone, unless a test has queued an answer: then the next modal dialog of any kind,
// whatever it is, gets that answer instead (its text noted as well).
class MessageBoxDismisser : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget *dialog)>;

    explicit MessageBoxDismisser(QObject *parent = nullptr);

    void start();
    const QStringList &dismissed() const { return m_dismissed; }

    // Answers the next modal dialog with this, in the order queued.
    void answerNext(Answer answer) { m_answers.append(std::move(answer)); }
    int unanswered() const { return int(m_answers.size()); }
    // Forgets the texts noted and the answers still queued.
    void forget()
    {
        m_dismissed.clear();
        m_answers.clear();
        m_answering = nullptr;
    }

    // The text that a dialog shows: a message box's text, or every label of another dialog.
    static QString textOf(const QWidget *dialog);

private:
    void dismissOpenBox();

    QTimer m_timer;
    QStringList m_dismissed;
    QList<Answer> m_answers;
    // The dialog whose answer is on its way.
    QPointer<QWidget> m_answering;
};
