#pragma once

#include <QString>

// The one table of the address schemes that the program knows by name: which ones the engine
// loads by itself (an address of any other is for another program of the desktop), and how
// text typed into the address box that begins with one is taken.
namespace Schemes {

enum Property {
    // The engine loads the scheme's addresses itself, the program's own pages (qrc) included.
    EngineLoads = 0x1,
    // Typed text that begins with "scheme:" is an address as it stands, even without "//"
    // after the colon.
    TypedWithoutSlashes = 0x2,
    // Typed text that begins with "scheme:" is an address even when it holds blanks, as a
    // pasted address whose query has spaces is.
    TypedWithBlanks = 0x4,
};

// Whether the scheme, in any case, has the property; a scheme not in the table has none.
bool has(const QString &scheme, Property property);

} // namespace Schemes
