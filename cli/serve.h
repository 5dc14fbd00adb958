#ifndef SERVE_H
#define SERVE_H

#include "server/socketcandserver.h"

#include <QString>
#include <QStringList>

// The servers canhub-cli serves: socketcand.
QString serverKindWrong(const QStringList &args);

// --listen and --allow read into *options: an empty text when they are
// right, else what is wrong.
QString serveOptionsWrong(const QString &listen, const QStringList &allow, SocketcandOptions *options);

#endif // SERVE_H
