#pragma once

#include <QString>

// The name under which a file that a page hands over is proposed to the person: the server
// chooses it, so it is made plain before anyone sees it.
namespace DownloadName {

// A file's name, in bytes, on the file systems of Linux (NAME_MAX).
constexpr int nameLimitBytes = 255;
// What the engine adds to the name of the file it writes while a download runs.
inline constexpr char partialSuffix[] = ".download";

// The server's name made plain: no directory part, no unseen characters (ShownText), no blanks
// at either end, no leading dot that would hide the file (".bash_login"), and short enough that
// the engine's partial file fits the name limit too: a longer name keeps its extension and loses
// the end of the rest. "download" when nothing is left.
QString proposed(const QString &suggested);

// The name with " (n)" before its extension ("report (2).pdf"), shortened the same way when
// it would not fit.
QString numbered(const QString &name, int n);

} // namespace DownloadName
