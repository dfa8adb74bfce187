#pragma once

#include <QString>

// The two credit lines, shown under the program's picture on the splash screen and beside it in
// the About box. Kept in one place so the two windows never disagree.
inline QString creditLine1()
{
    return QStringLiteral("Written by the Helixor developers");
}

inline QString creditLine2()
{
    return QStringLiteral("Built with Qt 6 and ICU");
}
