#pragma once

#include <QIcon>

// The program's icon: the About dialog's picture, which is also every window's icon.
QIcon programIcon();
