#pragma once

#include <QString>

// The two credit lines, shown under the program's picture on the splash screen and beside it in
// the About box. Kept in one place so the two windows never disagree, and short: the About box
// leaves them about 140 pixels.
inline QString creditLine1()
{
    return QStringLiteral("By the Helixor team");
}

inline QString creditLine2()
{
    return QStringLiteral("Built on Qt 6 and ICU");
}
