// The conversion of typed text into an address, over any text: UTF-8 for the most part, and
// raw UTF-16 (lone surrogates included) when the first byte says so. Whatever was typed, the
// result is the blank page, a valid address, or the text itself taken as an address with a
// scheme; a search carries the whole text, and text that begins with a scheme the engine
// loads is never one. The address then goes to the rules that keep commands and stalling
// files from the engine, as the web view sends it: a search or a web address made of
// host-like text is never refused.

#include "fuzz/FuzzSupport.h"

#include "platform/core/AddressRules.h"
#include "platform/core/TypedAddress.h"

#include <QRegularExpression>

#include <cstring>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A path with a NUL in it makes the file test warn; that is no finding.
    static const auto previousHandler = qInstallMessageHandler(quiet);
    (void)previousHandler;

    const auto *bytes = reinterpret_cast<const char *>(data);
    QString typed;
    if (size > 0 && data[0] == 0xFF) {
        typed.resize(static_cast<qsizetype>((size - 1) / 2));
        std::memcpy(typed.data(), bytes + 1, typed.size() * sizeof(QChar));
    } else {
        typed = QString::fromUtf8(bytes, static_cast<qsizetype>(size));
    }
    const QString text = typed.trimmed();

    const QUrl url = TypedAddress::toUrl(typed);
    const bool refusedLoad = AddressRules::refusesLoad(url);
    const bool refusedFile = AddressRules::refusesLocalFile(url);
    FUZZ_CHECK(!refusedFile || url.scheme() == QLatin1String("file"));
    if (text.isEmpty()) {
        FUZZ_CHECK(url == QUrl(QStringLiteral("about:blank")));
        return 0;
    }
    // Only text that begins like an address with a scheme is passed on as it is, valid or not.
    static const QRegularExpression schemeStart(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (!url.isValid())
        FUZZ_CHECK(schemeStart.match(text).hasMatch());

    // A search is always a valid address whose query carries the whole text in UTF-8. (Read
    // back byte for byte: QUrl's own decoding turns noncharacters such as U+FFFF into U+FFFD.)
    const QUrl search = TypedAddress::searchUrl(text);
    FUZZ_CHECK(search.isValid());
    FUZZ_CHECK(QByteArray::fromPercentEncoding(search.query(QUrl::FullyEncoded).toLatin1()) ==
               "q=" + text.toUtf8());
    // A web address made of host-like text has a host and, as nothing typed before an '@'
    // passes for a host, no user name.
    if (url == search)
        FUZZ_CHECK(!refusedLoad && !refusedFile);
    // Text that begins with a scheme the engine loads is an address, blanks or not.
    static const QRegularExpression engineScheme(
        QStringLiteral("^(?i:about|data|file|ftp|https?|qrc|view-source):"));
    if (engineScheme.match(text).hasMatch())
        FUZZ_CHECK(url != search);
    if (url != search && url.scheme() == QLatin1String("http") &&
        !text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)) {
        FUZZ_CHECK(!url.host().isEmpty());
        FUZZ_CHECK(url.userInfo().isEmpty());
        FUZZ_CHECK(!refusedLoad && !refusedFile);
    }
    return 0;
}
