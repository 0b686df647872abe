/*
 * Builds the sign-in dialog: a question naming the host and realm, a name field and a masked
 * password field, and OK and Cancel buttons. userName() and password() read what was typed, while
 * the dialog still exists.
 */
#include "platform/engine/SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignInDialog::SignInDialog(const QString &host, const QString &realm, bool proxy, QWidget *owner)
    : QDialog(owner)
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("signInDialog"));
    setWindowTitle(tr("Sign In"));
    auto *text = new QLabel(question(host, realm, proxy), this);
    text->setObjectName(QStringLiteral("signInQuestion"));
    // Plain text, so a realm that the server chose cannot bring in markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    m_userName->setObjectName(QStringLiteral("userName"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *fields = new QFormLayout;
    // The & marks give Alt+N and Alt+P, which move focus to the field next to each label.
    fields->addRow(tr("&Name:"), m_userName);
    fields->addRow(tr("&Password:"), m_password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Sign In"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

QString SignInDialog::question(const QString &host, const QString &realm, bool proxy)
{
    // For example, a proxy named h with no realm yields "The proxy h asks for a name and
    // password."
    const QString who = proxy ? tr("The proxy %1").arg(host) : tr("The server %1").arg(host);
    if (realm.isEmpty())
        return tr("%1 asks for a name and password.").arg(who);
    // The two-argument arg() fills both places in one pass, so a % sequence inside the host's text
    // is not replaced by the realm.
    return tr("%1 asks for a name and password for \"%2\".").arg(who, realm);
}

QString SignInDialog::userName() const
{
    return m_userName->text();
}

QString SignInDialog::password() const
{
    return m_password->text();
}
