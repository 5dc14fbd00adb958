#ifndef RECEIVETEXT_H
#define RECEIVETEXT_H

#include "support/hubfixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

// Puts the window into the state a row needs before its reads.
using Setup = std::function<void(HubFixture &)>;
Q_DECLARE_METATYPE(Setup)

// The receive window without the "接收←" lines that show each read.
inline QString statusText(const HubFixture &f)
{
    static const QRegularExpression readLine(QStringLiteral("接收←[0-9a-f ]*\n"));
    return f.receiveText().remove(readLine);
}

// Everything the window wrote that is still on its way, taken from the line.
inline QByteArray written(HubFixture &f)
{
    if (f.session.reader().port())
        f.session.reader().port()->flush();
    return f.hub.takeWritten();
}

#endif // RECEIVETEXT_H
