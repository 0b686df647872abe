/*
 * Once start() runs, a 20 ms timer polls for the active modal widget; a visible message box has
 * its text noted, then is closed with Ok.
 */
#include "MessageBoxDismisser.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxDismisser::MessageBoxDismisser(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxDismisser::dismissOpenBox);
}

void MessageBoxDismisser::start()
{
    m_timer.start();
}

void MessageBoxDismisser::dismissOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    m_dismissed.append(box->text());
    box->done(QMessageBox::Ok);
}
