#include "platform/core/ShownText.h"

#include <QStringView>

#include <algorithm>

namespace ShownText {

namespace {

const QChar ellipsis(0x2026);

// Where a cut may fall in text: not between the halves of a surrogate pair.
qsizetype wholeCharacters(QStringView text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

} // namespace

bool isUnseen(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString elideMiddle(const QString &text, int maxLength, int keepHead)
{
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 1)
        return maxLength == 1 ? QString(ellipsis) : QString();
    const qsizetype room = maxLength - 1;
    const qsizetype head = wholeCharacters(text, std::clamp<qsizetype>(keepHead, 0, room));
    const qsizetype tailStart = text.size() - (room - head);
    // A tail that would begin inside a pair begins after it.
    const qsizetype tail =
        tailStart > 0 && tailStart < text.size() && text[tailStart].isLowSurrogate() ? tailStart + 1
                                                                                     : tailStart;
    return text.left(head) + ellipsis + text.mid(tail);
}

QString address(const QUrl &url, int maxLength)
{
    const QString decoded = url.toDisplayString();
    // Escaped again where decoding gave an unseen character.
    QString shown;
    shown.reserve(decoded.size());
    for (const char32_t c : QStringView(decoded).toUcs4()) {
        if (!isUnseen(c)) {
            shown.append(QString::fromUcs4(&c, 1));
            continue;
        }
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            shown.append(QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper());
    }
    // Two thirds of the room for the beginning, which names the scheme and the host; more for
    // a long scheme, so that it shows whole, but a sixth always for the end.
    const int head =
        qMax(maxLength * 2 / 3, qMin(int(url.scheme().size()) + 1, maxLength - 1 - maxLength / 6));
    return elideMiddle(shown, maxLength, head);
}

} // namespace ShownText
