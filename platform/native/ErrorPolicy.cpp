#include "platform/native/ErrorPolicy.h"

#include <exception>

void resumeNext(std::initializer_list<std::function<void()>> statements)
{
    for (const auto &statement : statements) {
        try {
            statement();
        } catch (const std::exception &) {
            // Skipped by design: the next statement runs.
        }
    }
}
