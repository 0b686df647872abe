#pragma once

#include "platform/native/MessageBoxService.h"

class QWidget;

// The toolkit's message box, modal over its owner and titled with the application's title.
class ToolkitMessageBox : public MessageBoxService
{
public:
    explicit ToolkitMessageBox(QWidget *owner);

    int show(const std::u16string &prompt, int buttons) override;

private:
    QWidget *m_owner;
};
