/*
 * Parses export text into a hive, turning a failure into an exception carrying the parser's line
 * and message.
 */
#include "tests/support/TestHive.h"

#include "platform/native/RegistryExport.h"

#include <stdexcept>

PortableHive hiveFromExport(const std::string &text)
{
    PortableHive hive;
    int line = 0;
    std::string error;
    if (!RegistryExport::parse(text, hive, &line, &error))
        throw std::runtime_error("fixture line " + std::to_string(line) + ": " + error);
    return hive;
}
