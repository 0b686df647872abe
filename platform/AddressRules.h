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

} // namespace AddressRules
