#pragma once

#include <QString>

namespace WindowTitle {

// The toolkit takes "[*]" in a window title for the place of its modified marker and leaves
// it out; doubled, it shows as written. A page's name is shown as the page gives it.
QString literal(QString name);

} // namespace WindowTitle
