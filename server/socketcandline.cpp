#include "server/socketcandline.h"

#include "protocol/hextext.h"

#include <QList>

#include <cstring>

namespace {

constexpr quint32 LargestStandardId = 0x7FF;
constexpr quint32 LargestExtendedId = 0x1FFFFFFF;
constexpr int ExtendedIdDigits = 8; // socketcand tells an extended ID by its 8 digits
constexpr int LongestCanData = 8;   // bytes
constexpr int LongestByteDigits = 2;
constexpr int LongestDecimalDigits = 10;
constexpr qint64 LongestPeriodSeconds = 86400; // a day; the send list counts in int milliseconds
constexpr qint64 LargestMicros = 999999;
constexpr qint64 MicrosPerSecond = 1000000;
// Statistics more often than this would be a flood of their own.
constexpr int ShortestStatisticsMs = 100;
constexpr int LongestStatisticsMs = 3600000; // an hour

using Words = QList<QByteArray>;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

Words wordsOf(const QByteArray &message)
{
    Words words;
    const int end = int(message.size()) - 1; // the ">"
    int k = 1;
    while (k < end) {
        while (k < end && isSpace(message.at(k)))
            ++k;
        const int from = k;
        while (k < end && !isSpace(message.at(k)))
            ++k;
        if (k > from)
            words.append(message.mid(from, k - from));
    }
    return words;
}

std::optional<quint32> hexWord(const QByteArray &word, int mostDigits)
{
    if (word.isEmpty() || word.size() > mostDigits)
        return std::nullopt;
    return hexNumber(word, 0, int(word.size()));
}

std::optional<qint64> decimalWord(const QByteArray &word)
{
    if (word.isEmpty() || word.size() > LongestDecimalDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct FrameRead
{
    std::optional<CanFrame> frame;
    QByteArray error;
};

// ID, DLC and the bytes from words[at] on, to the end of the message.
FrameRead frameFrom(const Words &words, int at)
{
    if (words.size() < at + 2)
        return {std::nullopt, "missing id or length"};
    const QByteArray &idWord = words.at(at);
    const std::optional<quint32> id = hexWord(idWord, ExtendedIdDigits);
    if (!id || *id > LargestExtendedId)
        return {std::nullopt, "bad id"};
    // Fewer digits than an extended ID are a standard ID where one can be.
    const bool extended = idWord.size() == ExtendedIdDigits || *id > LargestStandardId;
    const std::optional<quint32> dlc = hexWord(words.at(at + 1), LongestByteDigits);
    if (!dlc || *dlc > LongestCanData)
        return {std::nullopt, "bad length"};
    if (words.size() - at - 2 != int(*dlc))
        return {std::nullopt, "length and data differ"};
    QByteArray data;
    for (int k = at + 2; k < words.size(); ++k) {
        const std::optional<quint32> byte = hexWord(words.at(k), LongestByteDigits);
        if (!byte)
            return {std::nullopt, "bad data"};
        data.append(char(*byte));
    }
    return {makeCanFrame(*id, extended, false, data), {}};
}

ParsedClientLine failed(const char *error)
{
    return {std::nullopt, error};
}

ParsedClientLine withFrame(ClientLine::Kind kind, const Words &words, int at)
{
    const FrameRead read = frameFrom(words, at);
    if (!read.frame)
        return {std::nullopt, read.error};
    ClientLine line;
    line.kind = kind;
    line.frame = *read.frame;
    return {line, {}};
}

ParsedClientLine addLine(const Words &words)
{
    if (words.size() < 3)
        return failed("missing interval");
    const std::optional<qint64> secs = decimalWord(words.at(1));
    const std::optional<qint64> usecs = decimalWord(words.at(2));
    if (!secs || !usecs || *secs > LongestPeriodSeconds || *usecs > LargestMicros)
        return failed("bad interval");
    ParsedClientLine parsed = withFrame(ClientLine::Kind::Add, words, 3);
    if (parsed.line)
        parsed.line->periodUs = *secs * MicrosPerSecond + *usecs;
    return parsed;
}

ParsedClientLine deleteLine(const Words &words)
{
    if (words.size() != 2)
        return failed("delete takes an id");
    const std::optional<quint32> id = hexWord(words.at(1), ExtendedIdDigits);
    if (!id || *id > LargestExtendedId)
        return failed("bad id");
    ClientLine line;
    line.kind = ClientLine::Kind::Delete;
    line.frame = makeCanFrame(*id, words.at(1).size() == ExtendedIdDigits || *id > LargestStandardId, false, {});
    return {line, {}};
}

ParsedClientLine statisticsLine(const Words &words)
{
    const std::optional<qint64> ms = words.size() == 2 ? decimalWord(words.at(1)) : std::nullopt;
    if (!ms || (*ms != 0 && (*ms < ShortestStatisticsMs || *ms > LongestStatisticsMs)))
        return failed("statistics takes 0 or 100 to 3600000 ms");
    ClientLine line;
    line.kind = ClientLine::Kind::Statistics;
    line.statisticsMs = int(*ms);
    return {line, {}};
}

ParsedClientLine openLine(const Words &words)
{
    if (words.size() != 2 || words.at(1).size() > LongestBusName)
        return failed("open takes a bus");
    ClientLine line;
    line.kind = ClientLine::Kind::Open;
    line.bus = words.at(1);
    return {line, {}};
}

// The commands of one word alone.
struct Bare
{
    const char *name;
    ClientLine::Kind kind;
};
constexpr Bare BareCommands[] = {
    {"rawmode", ClientLine::Kind::RawMode},
    {"bcmmode", ClientLine::Kind::BcmMode},
    {"controlmode", ClientLine::Kind::ControlMode},
    {"echo", ClientLine::Kind::Echo},
};

} // namespace

std::optional<ClientMessages::Piece> ClientMessages::next()
{
    for (;;) {
        while (at < buffer.size() && isSpace(buffer.at(at)))
            ++at;
        const int end = int(buffer.indexOf('>', at));
        if (skippingLongLine && end >= 0) {
            skippingLongLine = false;
            at = end + 1;
            continue;
        }
        if (skippingLongLine || at == buffer.size()) {
            buffer.clear();
            at = 0;
            return std::nullopt;
        }
        // A run of text outside the messages is one error, however read.
        if (buffer.at(at) != '<') {
            const int next = int(buffer.indexOf('<', at));
            at = next < 0 ? int(buffer.size()) : next;
            const bool said = skippingText;
            skippingText = next < 0;
            if (!said)
                return Piece{{}, "not a message"};
            continue;
        }
        skippingText = false;
        if (end < 0 ? buffer.size() - at > LongestClientLine : end + 1 - at > LongestClientLine) {
            skippingLongLine = end < 0;
            at = end < 0 ? int(buffer.size()) : end + 1;
            return Piece{{}, "line too long"};
        }
        if (end < 0) {
            buffer.remove(0, at);
            at = 0;
            return std::nullopt;
        }
        Piece piece{buffer.mid(at, end + 1 - at), {}};
        at = end + 1;
        return piece;
    }
}

ParsedClientLine parseClientLine(const QByteArray &message)
{
    if (message.size() < 2 || !message.startsWith('<') || !message.endsWith('>'))
        return failed("not a message");
    if (message.size() > LongestClientLine)
        return failed("line too long");
    const Words words = wordsOf(message);
    if (words.isEmpty())
        return failed("empty message");
    const QByteArray &command = words.first();
    for (const Bare &bare : BareCommands) {
        if (command == bare.name) {
            if (words.size() != 1)
                return failed("takes no arguments");
            ClientLine line;
            line.kind = bare.kind;
            return {line, {}};
        }
    }
    if (command == "open")
        return openLine(words);
    if (command == "send")
        return withFrame(ClientLine::Kind::Send, words, 1);
    if (command == "add")
        return addLine(words);
    if (command == "update")
        return withFrame(ClientLine::Kind::Update, words, 1);
    if (command == "delete")
        return deleteLine(words);
    if (command == "statistics")
        return statisticsLine(words);
    return failed("unknown command");
}

QByteArray frameMessage(const CanFrame &frame)
{
    const qint64 secs = frame.timeUs / MicrosPerSecond;
    const qint64 usecs = frame.timeUs % MicrosPerSecond;
    QByteArray text;
    text.reserve(48);
    text += "< frame ";
    text += canIdText(frame.id, frame.extended);
    text += ' ';
    text += QByteArray::number(secs);
    text += '.';
    text += QByteArray::number(usecs).rightJustified(6, '0');
    text += ' ';
    text += frame.remote ? QByteArray() : frame.data.toHex().toUpper();
    text += " >";
    return text;
}

QByteArray errorMessage(const QByteArray &text)
{
    return "< error " + text + " >";
}

QByteArray statisticsMessage(quint64 rxBytes, quint64 rxPackets, quint64 txBytes, quint64 txPackets)
{
    return "< stat " + QByteArray::number(rxBytes) + ' ' + QByteArray::number(rxPackets) + ' '
        + QByteArray::number(txBytes) + ' ' + QByteArray::number(txPackets) + " >";
}

QByteArray sendMessage(const CanFrame &frame)
{
    QByteArray text = "< send " + canIdText(frame.id, frame.extended) + ' ' + QByteArray::number(frame.length());
    for (const char byte : frame.data)
        text += ' ' + QByteArray::number(quint8(byte), 16);
    return text + " >";
}
