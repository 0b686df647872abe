/*
 * Builds a page's prompt: its question, a line prefilled with the default value, and a check box
 * with stopText. OK accepts and Cancel rejects, and value() and stopsDialogs() read the line and
 * the box while the dialog still exists.
 */
#include "platform/engine/PromptDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PromptDialog::PromptDialog(const QString &title, const QString &question,
                           const QString &defaultValue, const QString &stopText, QWidget *owner)
    : QDialog(owner)
    , m_value(new QLineEdit(defaultValue, this))
    , m_stop(new QCheckBox(stopText, this))
{
    setObjectName(QStringLiteral("promptDialog"));
    setWindowTitle(title);
    auto *text = new QLabel(question, this);
    // Plain text, so markup in the page's question shows as typed instead of being drawn.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_value);
    layout->addWidget(m_stop);
    layout->addWidget(buttons);
}

QString PromptDialog::value() const
{
    return m_value->text();
}

bool PromptDialog::stopsDialogs() const
{
    return m_stop->isChecked();
}
