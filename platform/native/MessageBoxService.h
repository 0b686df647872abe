#pragma once

#include <string>

// A modal message box titled with the application's title.
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;

    // A single OK button and no icon.
    static constexpr int OkOnly = 0;
    static constexpr int Ok = 1;

    // Returns the button that closed the box once the user has closed it.
    virtual int show(const std::u16string &prompt, int buttons) = 0;
};
