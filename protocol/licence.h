#ifndef LICENCE_H
#define LICENCE_H

#include <QString>

// What --version prints, in every program of the package: the program and
// its version, then its licence.
inline QString versionText(const QString &program)
{
    return program + QLatin1Char(' ') + QStringLiteral(CANHUB_VERSION)
        + QStringLiteral("\nCopyright the canhub developers. License GPL-3.0-or-later "
                         "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.");
}

#endif // LICENCE_H
