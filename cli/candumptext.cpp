#include "cli/candumptext.h"

#include "logformats/candump.h"
#include "protocol/payloads.h"

// What a command line allows beyond a log line: dots between data bytes,
// and a remote frame's r in either case.
std::optional<CanFrame> parseCandumpFrame(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    const int hash = int(bytes.indexOf('#'));
    if (hash >= 0) {
        QByteArray rest = bytes.mid(hash + 1).replace('.', QByteArray());
        if (rest.startsWith('r'))
            rest[0] = 'R';
        bytes = bytes.left(hash + 1) + rest;
    }
    return parseFrameText(bytes);
}

QByteArray candumpLine(const CanFrame &frame, const char *interface)
{
    QByteArray line = "  " + QByteArray(interface) + "  ";
    line += canIdText(frame.id, frame.extended);
    line += "   [" + QByteArray::number(frame.length()) + "]  ";
    if (frame.remote)
        return line + "remote request\n";
    return line + frame.data.toHex(' ').toUpper() + '\n';
}
