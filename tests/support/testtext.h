#pragma once

#include <QString>

// A UTF-8 literal (a Polish text, an object name) as a QString; the build forbids the
// implicit conversion from const char *.
inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}
