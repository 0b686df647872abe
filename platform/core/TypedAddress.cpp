#include "platform/core/TypedAddress.h"

#include "platform/core/Schemes.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace TypedAddress {

namespace {

// Text that begins with a scheme whose typed addresses may hold blanks (Schemes.h).
bool beginsWithBlankTakingScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() && Schemes::has(match.captured(1), Schemes::TypedWithBlanks);
}

bool hasScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(//)?"));
    const QRegularExpressionMatch match = scheme.match(text);
    if (!match.hasMatch())
        return false;
    // "localhost:8080" and "example.com:80/x" are hosts with a port, not schemes.
    static const QRegularExpression port(QStringLiteral("^[^:/]+:\\d{1,5}(?:[/?#]|$)"));
    if (port.match(text).hasMatch())
        return false;
    return !match.captured(2).isEmpty() ||
           Schemes::has(match.captured(1), Schemes::TypedWithoutSlashes);
}

// The host part of text without a scheme: up to the first '/', '?' or '#', port removed.
QString hostPart(const QString &text)
{
    QString host = text.section(QRegularExpression(QStringLiteral("[/?#]")), 0, 0);
    static const QRegularExpression port(QStringLiteral(":\\d{1,5}$"));
    return host.remove(port);
}

// What a host name holds, in any script: each label letters, digits, hyphens and
// underscores, and the top-level label a letter (or a number that is no decimal digit), so
// that it is not all digits.
bool isLabelCharacter(uint c)
{
    return QChar::isLetterOrNumber(c) || c == '-' || c == '_';
}

bool isLetterLike(uint c)
{
    return QChar::isLetter(c) || (QChar::isNumber(c) && !QChar::isDigit(c));
}

// A domain name: two or more labels with dots between them and perhaps one after them.
// Checked label by label, each character once, so that no text makes it slow.
bool isDomainName(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QStringView label : labels) {
        const QList<uint> characters = label.toUcs4();
        if (characters.isEmpty() ||
            !std::all_of(characters.begin(), characters.end(), isLabelCharacter))
            return false;
    }
    const QList<uint> topLevel = labels.last().toUcs4();
    return std::any_of(topLevel.begin(), topLevel.end(), isLetterLike);
}

bool isHostLike(const QString &text)
{
    const QString host = hostPart(text);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // An IPv6 literal, and nothing after it but the port: "[::1]@example.com" is a user
    // name at another host. Its digits, colons and dots alone: QHostAddress takes anything
    // after a '%' as a zone, so that "[::%@[::1]" would pass for an address.
    if (host.startsWith(QLatin1Char('['))) {
        static const QRegularExpression literal(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
        if (!literal.match(host).hasMatch())
            return false;
        QHostAddress address;
        return address.setAddress(host.mid(1, host.size() - 2)) &&
               address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // A dotted quad; shorter forms such as "1.2" read as numbers, not addresses.
    static const QRegularExpression quad(QStringLiteral("^\\d{1,3}(?:\\.\\d{1,3}){3}$"));
    if (quad.match(host).hasMatch())
        return QHostAddress().setAddress(host);
    return isDomainName(host);
}

} // namespace

QUrl searchUrl(const QString &query)
{
    QUrl url(QStringLiteral("https://duckduckgo.com/"));
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(query)),
                 QUrl::StrictMode);
    return url;
}

QUrl toUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    if (text.startsWith(QLatin1Char('/')) && QFileInfo::exists(text))
        return QUrl::fromLocalFile(text);
    // The blanks are escaped, and tabs and line breaks (a pasted address broken over lines)
    // removed, as other browsers do.
    if (beginsWithBlankTakingScheme(text)) {
        static const QRegularExpression tabsAndLineBreaks(QStringLiteral("[\\t\\r\\n]"));
        return QUrl(QString(text).remove(tabsAndLineBreaks), QUrl::TolerantMode);
    }
    if (text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return searchUrl(text);
    if (hasScheme(text))
        return QUrl(text, QUrl::TolerantMode);
    if (isHostLike(text)) {
        const QUrl url(QStringLiteral("http://") + text, QUrl::TolerantMode);
        if (url.isValid()) // a port out of range is no address
            return url;
    }
    return searchUrl(text);
}

} // namespace TypedAddress
