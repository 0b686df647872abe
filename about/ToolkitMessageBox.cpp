/*
 * Shows the prompt in a modal box without an icon, with one OK button, over the owner and titled
 * with the application's title.
 */
#include "about/ToolkitMessageBox.h"

#include "platform/native/ErrorPolicy.h"
#include "platform/toolkit/Application.h"

#include <QMessageBox>

ToolkitMessageBox::ToolkitMessageBox(QWidget *owner)
    : m_owner(owner)
{}

int ToolkitMessageBox::show(const std::u16string &prompt, int buttons)
{
    // Any other button set is refused with PlatformError.
    if (buttons != OkOnly)
        throw PlatformError("message box: only the OK button is offered");
    QMessageBox box(QMessageBox::NoIcon, Application::title(), QString::fromStdU16String(prompt),
                    QMessageBox::Ok, m_owner);
    box.setObjectName(QStringLiteral("MsgBox"));
    box.exec();
    return Ok;
}
