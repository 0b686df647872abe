#include "tests/support/NextDialog.h"

#include "platform/toolkit/WebView.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

void NextDialog::answerOnce(Answer answer)
{
    // Due when the event loop next turns: within the call that opens the dialog, that is the
    // dialog's own loop.
    QTimer::singleShot(0, [answer = std::move(answer)] { answer(current()); });
}

bool NextDialog::noMoreAsked(int stillQueued)
{
    QTest::qWait(1000);
    return unanswered() == stillQueued && !current();
}

QWidget *NextDialog::current()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const auto isQuestion = [](const QWidget *widget) {
        return widget && widget->isVisible() && widget->property(pageQuestionProperty).toBool();
    };
    if (isQuestion(QApplication::activeWindow()))
        return QApplication::activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto question = std::find_if(windows.cbegin(), windows.cend(), isQuestion);
    return question == windows.cend() ? nullptr : *question;
}

NextDialog::NextDialog(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &NextDialog::dismissOpenBox);
}

void NextDialog::start()
{
    m_timer.start();
}

QString NextDialog::textOf(const QWidget *dialog)
{
    if (auto *box = qobject_cast<const QMessageBox *>(dialog))
        return box->text();
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts.join(QLatin1Char('\n'));
}

void NextDialog::dismissOpenBox()
{
    QWidget *dialog = current();
    if (!dialog || !dialog->isVisible())
        return;
    if (m_answering)
        return;
    if (!m_answers.isEmpty()) {
        m_dismissed.append(textOf(dialog));
        // From the event loop, not from this tick: an answer may open a dialog of its own (a
        // file dialog asks before it replaces a file), which the next tick answers.
        m_answering = dialog;
        const Queued next = m_answers.takeFirst();
        QTimer::singleShot(next.afterMs, this, [this, answer = next.answer] {
            QPointer<QWidget> dialog = m_answering;
            m_answering = nullptr;
            if (dialog)
                answer(dialog);
            // An answer that failed half-way leaves its dialog open: closed, so that the test
            // goes on to report it.
            auto *open = qobject_cast<QDialog *>(dialog.data());
            if (open && open->isVisible() && QTest::currentTestFailed())
                open->reject();
        });
        return;
    }
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return;
    m_dismissed.append(box->text());
    box->done(QMessageBox::Ok);
}
