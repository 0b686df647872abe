// How long the web view takes to turn a typed text into an address and to ask the address
// rules about it, for texts shaped to make pattern matching or unwrapping slow. Each shape is
// timed at the address box's limit and at a quarter of it: a time that grows much faster
// than the length shows a blow-up. Prints one line per shape and the worst time last.

#include "platform/core/AddressRules.h"
#include "platform/core/TypedAddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    // The text of about the given length.
    std::function<QString(int)> text;
};

// Repeats part until the text is length characters long, then puts end after it.
QString repeated(const QString &start, const QString &part, const QString &end, int length)
{
    QString text = start;
    while (text.size() + part.size() + end.size() <= length)
        text += part;
    return text + end;
}

const QList<Shape> shapes = {
    {"long last label, then '!'", [](int n) { return repeated("a.", "a", "!", n); }},
    {"many labels, then '!'", [](int n) { return repeated("", "a.", "!", n); }},
    {"many labels, digits last", [](int n) { return repeated("", "a.", "1", n); }},
    {"hyphens and dots", [](int n) { return repeated("a", "-.", "-", n); }},
    {"letters of another script, then '!'",
     [](int n) { return repeated(QStringLiteral("ä."), QStringLiteral("ä"), "!", n); }},
    {"one long word", [](int n) { return repeated("", "a", "", n); }},
    {"dotted numbers", [](int n) { return repeated("1", ".1", ".", n); }},
    {"colons after a host", [](int n) { return repeated("localhost", ":1", "x", n); }},
    {"port-like digits", [](int n) { return repeated("a:", "1", "/", n); }},
    {"scheme-like letters", [](int n) { return repeated("a", "+", ":x", n); }},
    {"IPv6-like literal", [](int n) { return repeated("[", ":", "]", n); }},
    {"nested view-source", [](int n) { return repeated("", "view-source:", "chrome://kill", n); }},
    {"nested view-source, spelled with //",
     [](int n) { return repeated("", "view-source://", "x", n); }},
    {"long file path", [](int n) { return repeated("/", "a/", "", n); }},
    {"long file address", [](int n) { return repeated("file:///", "a/", "", n); }},
    {"words", [](int n) { return repeated("", "a ", "a", n); }},
    {"percent signs", [](int n) { return repeated("http://", "%", "", n); }},
    {"at signs", [](int n) { return repeated("", "a@", "a.com", n); }},
};

// The longest of three conversions, in microseconds.
double timeOf(const QString &text)
{
    qint64 worst = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QUrl url = TypedAddress::toUrl(text);
        const bool refused = AddressRules::refusesLoad(url) || AddressRules::refusesLocalFile(url);
        worst = std::max(worst, clock.nsecsElapsed());
        (void)refused;
    }
    return worst / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int limit = TypedAddress::maxLength;
    timeOf(QStringLiteral("example.com")); // compiles the patterns
    std::printf("%-40s %12s %12s %7s\n", "shape", "at limit/4", "at limit", "ratio");
    double worst = 0;
    const char *worstShape = "";
    for (const Shape &shape : shapes) {
        const double quarter = timeOf(shape.text(limit / 4));
        const double whole = timeOf(shape.text(limit));
        std::printf("%-40s %9.0f us %9.0f us %7.1f\n", shape.name, quarter, whole,
                    whole / std::max(quarter, 1.0));
        if (whole > worst) {
            worst = whole;
            worstShape = shape.name;
        }
    }
    std::printf("worst conversion of %d characters: %.1f ms (%s)\n", limit, worst / 1000.0,
                worstShape);
    return 0;
}
