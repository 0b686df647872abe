#pragma once

#include "platform/native/PortableHive.h"

#include <string>

// A hive read from the text of an export file; throws std::runtime_error, naming the line,
// when the text is malformed, so that a broken fixture cannot pass for an empty hive.
PortableHive hiveFromExport(const std::string &text);
