#ifndef DBCTEXT_H
#define DBCTEXT_H

// The texts of a DBC file (names, units, comments, value texts): UTF-8 where
// they are valid UTF-8, else Windows-1252, the code page most tools that
// write DBC files use.

#include <QString>
#include <QtGlobal>

QString dbcText(const char *begin, qsizetype size);

#endif // DBCTEXT_H
