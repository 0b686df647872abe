#pragma once

#include <QString>
#include <QUrl>

// Text that a page or a server chose, made fit to be shown in a question: what it names must
// read as it is.
namespace ShownText {

// Characters that change how the text around them reads instead of showing themselves: the
// control characters (C0, DEL, C1), the line and paragraph separators, and the marks,
// embeddings, overrides and isolates of bidirectional text, with which "evil\u202Etxt.exe"
// reads "evilexe.txt".
bool isUnseen(char32_t c);

// The address as a question names it: readable (percent escapes decoded where that is safe,
// unseen characters left escaped), and no longer than maxLength characters. A longer one
// keeps its beginning, scheme first, and its end, with an ellipsis in the middle.
QString address(const QUrl &url, int maxLength);
constexpr int addressLength = 120;

// The text cut to at most maxLength characters, its middle given for an ellipsis; keep more
// of the head than of the tail. Whole characters only.
QString elideMiddle(const QString &text, int maxLength, int keepHead);

} // namespace ShownText
