#pragma once

#include <QByteArray>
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
// leave the load busy for good. Only the file's kind is looked at, by the name's bytes as the
// engine opens it; nothing is opened. A file that does not tell its kind within
// kindAnswerMs (a mount that hangs) is left to the engine, which reads files on threads of its
// own, so that no window waits longer for it.
bool refusesLocalFile(const QUrl &url);
constexpr int kindAnswerMs = 250;

// The path that a file: address names, as the bytes that the engine opens on this machine
// (whatever host it names); empty for any other address.
QByteArray localFilePath(const QUrl &url);

// What a page asks of a local file.
enum class LocalFileUse {
    Page,    // to show it in the window: a typed address, a followed link
    Part,    // as a picture, style sheet, script, font, sound or film that the page shows
    Content, // as anything else: XMLHttpRequest, fetch, a frame, an embedded object, a worker
};

// Local pages show their parts from wherever their links lead on the disk (a manual's shared
// styles in "../_static/", a saved page's "<name>_files/"), and read no local file as content.
// Pages from elsewhere get no local file at all.
bool refusesLocalFileFor(const QUrl &url, LocalFileUse use, const QUrl &page);

// The engine gives every local file one origin, so a local page can still read what it shows
// (a picture's pixels through a canvas, its sounds and films, the rules of its style sheets):
// such a page sends nothing anywhere. True for any address that leaves the machine (every
// scheme but file:, data:, blob:, about: and filesystem:) that a local page asks for (the page
// in the window, or the page that a request comes from), but for the page that the window goes
// to next, which the engine lets through from a page only when the person clicked.
bool refusesFromLocalPage(const QUrl &url, bool isNextPage, const QUrl &page,
                          const QUrl &requester);

} // namespace AddressRules
