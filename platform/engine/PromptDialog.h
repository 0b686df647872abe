#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// A page's prompt: its question, a line to answer it in, and the choice to stop the page's
// dialogs.
class PromptDialog : public QDialog
{
    Q_OBJECT

public:
    PromptDialog(const QString &title, const QString &question, const QString &defaultValue,
                 const QString &stopText, QWidget *owner);

    QString value() const;
    bool stopsDialogs() const;

private:
    QLineEdit *m_value;
    QCheckBox *m_stop;
};
