#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>

// A failing platform operation (going back with no earlier page, a registry value that
// cannot be converted, a program that cannot be started) throws this.
class PlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs each statement in turn; a statement that throws is skipped and the next one runs.
// This is the policy of the handlers that must never stop half-way, such as the window's
// Load handler and the toolbar's ButtonClick.
void resumeNext(std::initializer_list<std::function<void()>> statements);
