#pragma once

#include <QString>
#include <QUrl>

// Turns what a user typed into the address box into the address to load, the way users of
// other browsers expect: text with a scheme is used as it is, host-like text becomes a web
// address, the absolute path of an existing file becomes a file address, and anything else
// becomes a query to the web search service that the Search page uses.
namespace TypedAddress {

// The most characters that the address box holds: the toolkit's own limit for a line of text.
constexpr int maxLength = 32767;

QUrl toUrl(const QString &typed);

// The search service's address for a query.
QUrl searchUrl(const QString &query);

} // namespace TypedAddress
