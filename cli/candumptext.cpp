#include "cli/candumptext.h"

#include "logformats/candump.h"
#include "protocol/payloads.h"

namespace {
constexpr char DataSeparator = '.';
constexpr int ByteDigits = 2;
} // namespace

// What a command line allows beyond a log line: a dot between two data
// bytes, and a remote frame's r in either case. Anything else is left to
// the log line's own rules.
std::optional<CanFrame> parseCandumpFrame(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const int hash = int(bytes.indexOf('#'));
    if (hash < 0)
        return std::nullopt;
    const QByteArray rest = bytes.mid(hash + 1);
    QByteArray body = bytes.left(hash + 1);
    if (rest.startsWith('r') || rest.startsWith('R'))
        return parseFrameText(body + 'R' + rest.mid(1));
    for (int at = 0; at < rest.size(); at += ByteDigits) {
        if (at > 0 && rest.at(at) == DataSeparator)
            ++at;
        if (rest.size() - at < ByteDigits)
            return std::nullopt;
        body += rest.mid(at, ByteDigits);
    }
    return parseFrameText(body);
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
