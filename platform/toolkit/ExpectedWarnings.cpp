#include "platform/toolkit/ExpectedWarnings.h"

#include <cstdio>

namespace {

// Never freed: messages come up to the program's last moment, after its static objects have
// gone.
const QStringList *expected = nullptr;
QtMessageHandler passOn = nullptr;

void leaveOutExpected(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && expected->contains(message.trimmed()))
        return;
    if (passOn)
        passOn(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

namespace ExpectedWarnings {

void leaveOut(const QStringList &warnings)
{
    // Installed twice, the filter would hand its messages on to itself.
    Q_ASSERT_X(!expected, "ExpectedWarnings::leaveOut", "called more than once");
    if (expected)
        return;
    expected = new QStringList(warnings);
    passOn = qInstallMessageHandler(leaveOutExpected);
}

} // namespace ExpectedWarnings
