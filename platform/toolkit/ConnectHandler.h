#pragma once

#include <QObject>

#include <exception>

// Reports a failure that a handler without an error policy of its own let out: one line on
// stderr, after which the failure is dropped and the program goes on.
void reportHandlerFailure(const char *what);

// Connects signal to a handler that has no error policy of its own. A failure leaves the
// handler at the failing statement, as the policy says, and is caught and reported here,
// where the toolkit calls the handler: an exception must never unwind through the toolkit's
// signal code. Handlers that resume next catch their own failures as well; they are
// connected the same way.
template <typename Sender, typename Signal, typename Receiver, typename... Arguments>
QMetaObject::Connection connectHandler(const Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)(Arguments...))
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](Arguments... arguments) {
        try {
            (receiver->*handler)(arguments...);
        } catch (const std::exception &error) {
            reportHandlerFailure(error.what());
        } catch (...) {
            reportHandlerFailure(nullptr);
        }
    });
}
