#pragma once

#include <QUrl>

// What the web engine must not be given, decided from the address alone (and, for local
// files, from what the file is). The web view asks before it loads a typed address; the
// engine's request guard asks for every request a page makes.
namespace AddressRules {

// Addresses that the engine runs as commands instead of loading a page: its chrome debugging
// addresses (chrome://crash, chrome://hang, chrome://inducebrowsercrashforrealz end or hang a
// page, the graphics process or the whole program) and javascript: addresses, which run
// inside the page shown, where a script that never ends hangs that page's process for good.
// A "view-source:" address is judged by the address it wraps; more than maxSourceNesting of
// them are refused.
bool refusesLoad(const QUrl &url);
constexpr int maxSourceNesting = 4;

// Local files that are neither regular files nor folders, on whatever host the address
// names: opening a named pipe waits for a writer and a device may never answer, which would
// leave the load busy for good. Only the file's kind is looked at; nothing is opened.
bool refusesLocalFile(const QUrl &url);

// What a page asks of a local file.
enum class LocalFileUse {
    Page,    // to show it in the window: a typed address, a followed link
    Part,    // as a picture, style sheet, script, font, sound or film that the page shows
    Content, // as anything else: XMLHttpRequest, fetch, a frame, an embedded object, a worker
};

// Local pages stay to themselves. The engine gives every local file one origin and lets a
// local page load local files only while it may also read them, so it cannot tell a saved
// page that shows its pictures from one that reads ~/.ssh. A page therefore gets a local file
// only as a part of it that lies in its own folder or in the "<name>_files" folder beside it
// (where browsers save a page's parts), links resolved, and never as content that it could
// read. Pages from elsewhere get no local file at all.
bool refusesLocalFileFor(const QUrl &url, LocalFileUse use, const QUrl &page);

} // namespace AddressRules
