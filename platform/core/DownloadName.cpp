#include "platform/core/DownloadName.h"

#include "platform/core/ShownText.h"

#include <QStringView>

namespace DownloadName {

namespace {

constexpr int fittingBytes = nameLimitBytes - int(sizeof partialSuffix - 1);
// An extension longer than this is no extension a program would know the file by.
constexpr int longestExtension = 16;

int utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int utf8Bytes(QStringView text)
{
    int bytes = 0;
    for (const char32_t c : text.toUcs4())
        bytes += utf8Bytes(c);
    return bytes;
}

// The beginning of the text that takes at most maxBytes in UTF-8, in whole characters.
QString headOf(const QString &text, int maxBytes)
{
    QString head;
    int bytes = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        bytes += utf8Bytes(c);
        if (bytes > maxBytes)
            break;
        head.append(QString::fromUcs4(&c, 1));
    }
    return head;
}

// Where the extension begins ("report.pdf": at ".pdf"), or the name's end.
qsizetype extensionAt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot > longestExtension + 1)
        return name.size();
    return dot;
}

// Base and extension together, the base cut so that the whole fits the limit.
QString fitted(const QString &base, const QString &extension)
{
    const int extensionBytes = utf8Bytes(extension);
    if (extensionBytes >= fittingBytes)
        return headOf(base + extension, fittingBytes);
    QString head = headOf(base, fittingBytes - extensionBytes);
    // Cut, it ends in a character, not in blanks before the extension.
    if (head.size() < base.size()) {
        while (head.endsWith(QLatin1Char(' ')))
            head.chop(1);
    }
    return head + extension;
}

} // namespace

QString proposed(const QString &suggested)
{
    // Some servers give Windows paths: either separator ends a directory.
    const qsizetype slash =
        qMax(suggested.lastIndexOf(QLatin1Char('/')), suggested.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const char32_t c : QStringView(suggested).mid(slash + 1).toUcs4()) {
        if (!ShownText::isUnseen(c))
            name.append(QString::fromUcs4(&c, 1));
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (name.isEmpty())
        return QStringLiteral("download");
    const qsizetype at = extensionAt(name);
    return fitted(name.left(at), name.mid(at));
}

QString numbered(const QString &name, int n)
{
    const qsizetype at = extensionAt(name);
    return fitted(name.left(at), QStringLiteral(" (%1)").arg(n) + name.mid(at));
}

} // namespace DownloadName
