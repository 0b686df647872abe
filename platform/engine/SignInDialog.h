#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a name and password when a server or a proxy wants them, naming the host and the
// realm it asks for. What is typed goes to the engine for this sign-in and nowhere else.
class SignInDialog : public QDialog
{
    Q_OBJECT

public:
    SignInDialog(const QString &host, const QString &realm, bool proxy, QWidget *owner);

    QString userName() const;
    QString password() const;

    static QString question(const QString &host, const QString &realm, bool proxy);

private:
    QLineEdit *m_userName;
    QLineEdit *m_password;
};
