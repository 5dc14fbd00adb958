#ifndef PORTFAILURE_H
#define PORTFAILURE_H

#include <QString>

class QSerialPort;

// Why the system would not open the port, in the user's words, with the
// system's own text; the port is called as the port list shows it.
QString openFailureReason(const QSerialPort &port, const QString &listedName);

// The port exists but this user may not open it (not merely held by
// another program).
bool openDeniedToUser(const QSerialPort &port, const QString &listedName);

// What lets a user open serial ports on Debian and its derivatives.
QString permissionHint();

#endif // PORTFAILURE_H
