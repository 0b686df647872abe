#pragma once

#include "PortableHive.h"

#include <iosfwd>
#include <string>

// Reads registry export files, the text that registry editors write and import, into a
// portable hive. Both editions are read:
//
//   Windows Registry Editor Version 5.00    UTF-16LE with its byte order mark, or UTF-8;
//                                           hex(N) data of text types is UTF-16LE
//   REGEDIT4                                ANSI (Latin-1); hex(N) text data is ANSI too
//
// with [ROOT\path] and [-ROOT\path] sections, "name" or @ followed by ="text", =dword:,
// =hex:, =hex(N): (continued over lines ending in a backslash) or =- , \\ \" \n \r \0
// escapes, blank lines and ; comments.
class RegistryExport
{
public:
    // Parses the contents of an export file into hive. On a malformed file it returns false,
    // with *errorLine and *error saying where and what; the hive is then half filled.
    static bool parse(const std::string &contents, PortableHive &hive, int *errorLine,
                      std::string *error);

    // Reads a file into a fresh hive. A file that cannot be read or that is malformed gives
    // an empty hive and one line on errors naming the file and the line.
    static PortableHive load(const std::string &fileName, std::ostream &errors);
};
