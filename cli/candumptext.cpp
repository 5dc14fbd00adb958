#include "cli/candumptext.h"

#include "protocol/payloads.h"

namespace {

constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;

bool hexDigits(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

} // namespace

std::optional<CanFrame> parseCandumpFrame(const QString &text)
{
    const int hash = int(text.indexOf(QLatin1Char('#')));
    if (hash != StandardIdDigits && hash != ExtendedIdDigits)
        return std::nullopt;
    const QString id = text.left(hash);
    QString rest = text.mid(hash + 1);
    if (!hexDigits(id))
        return std::nullopt;
    CanFrame frame;
    frame.extended = hash == ExtendedIdDigits;
    frame.id = id.toUInt(nullptr, 16);
    if (frame.id > (frame.extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    if (rest.startsWith(QLatin1Char('R')) || rest.startsWith(QLatin1Char('r'))) {
        frame.remote = true;
        return rest.size() == 1 || (rest.size() == 2 && rest.at(1) >= QLatin1Char('0') && rest.at(1) <= QLatin1Char('8'))
            ? std::optional<CanFrame>(frame)
            : std::nullopt;
    }
    rest.remove(QLatin1Char('.'));
    if (rest.size() % 2 != 0 || rest.size() > 2 * MaxCanDataBytes || !hexDigits(rest))
        return std::nullopt;
    frame.data = QByteArray::fromHex(rest.toLatin1());
    return frame;
}

QByteArray candumpLine(const CanFrame &frame, const char *interface)
{
    QByteArray line = "  " + QByteArray(interface) + "  ";
    line += frame.extended ? QByteArray::number(frame.id & ExtendedIdMask, 16).rightJustified(8, '0').toUpper()
                           : QByteArray::number(frame.id & StandardIdMask, 16).rightJustified(3, '0').toUpper();
    line += "   [" + QByteArray::number(frame.length()) + "]  ";
    if (frame.remote)
        return line + "remote request\n";
    return line + frame.data.toHex(' ').toUpper() + '\n';
}
