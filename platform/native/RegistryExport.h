#pragma once

#include "platform/native/PortableHive.h"

#include <cstddef>
#include <iosfwd>
#include <string>

// Reads registry export files, the text that registry editors write and import, into a
// portable hive. Both editions are read:
//
//   Windows Registry Editor Version 5.00    UTF-16LE with its byte order mark, or UTF-8;
//                                           hex(N) data of text types is UTF-16LE
//   REGEDIT4                                ANSI (Latin-1); hex(N) text data is ANSI too
//
// with [ROOT\path] and [-ROOT\path] sections (keys at most maxKeyDepth deep), "name" or @ followed
// by ="text", =dword:, =hex:, =hex(N): (continued over lines ending in a backslash) or =- , \\ \"
// \n \r \0 escapes, blank lines and ; comments.
class RegistryExport
{
public:
    // The most that a file may hold, and how deep its keys may lie (a registry's own limit).
    static constexpr std::size_t maxFileSize = 1 << 20;
    static constexpr std::size_t maxKeyDepth = 512;

    // Parses the contents of an export file into hive. On a malformed file it returns false,
    // with *errorLine and *error saying where and what; the hive is then half filled.
    static bool parse(const std::string &contents, PortableHive &hive, int *errorLine,
                      std::string *error);

    // Reads a file into a fresh hive. Only a regular file of at most maxFileSize bytes is
    // read; one that is not, that cannot be read or that is malformed gives an empty hive
    // and one line on errors naming the file (and the line).
    static PortableHive load(const std::string &fileName, std::ostream &errors);

private:
    enum class FileRead { Whole, Unreadable, NotRegular, TooLarge };
    static FileRead readFile(const std::string &fileName, std::string *contents);
};
