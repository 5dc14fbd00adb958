/*
 * Converts CAN frames to slcan text lines and back, with one table of kind letters serving both
 * directions. Parsing works from left to right through letter, ID, length digit, total size and
 * data, and gives up at the first part that does not fit. Writing does no such checks and only
 * cuts the data to what a line can hold. No state is kept between calls.
 */
#include "cli/slcanframe.h"

#include "protocol/hextext.h"
#include "protocol/payloads.h"

namespace {

struct LineKind
{
    char letter;
    bool extended;
    bool remote;
};

constexpr LineKind LineKinds[] = {
    {'t', false, false},
    {'T', true, false},
    {'r', false, true},
    {'R', true, true},
};

constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;

const LineKind *lineKind(char letter)
{
    for (const LineKind &kind : LineKinds)
        if (kind.letter == letter)
            return &kind;
    return nullptr;
}

char kindLetter(const CanFrame &frame)
{
    for (const LineKind &kind : LineKinds)
        if (kind.extended == frame.extended && kind.remote == frame.remote)
            return kind.letter;
    // The four rows cover both values of both flags, so this is reached only if a row is taken
    // out.
    return LineKinds[0].letter;
}

} // namespace

std::optional<CanFrame> parseSlcanFrame(const QByteArray &line)
{
    const LineKind *kind = line.isEmpty() ? nullptr : lineKind(line.at(0));
    if (!kind)
        return std::nullopt;
    const int idDigits = kind->extended ? ExtendedIdDigits : StandardIdDigits;
    const std::optional<quint32> id = hexNumber(line, 1, idDigits);
    // The digits can say more than an ID may: three hex digits reach FFF, but a standard ID ends
    // at 7FF.
    if (!id || *id > (kind->extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    const int lengthAt = 1 + idDigits;
    if (line.size() <= lengthAt)
        return std::nullopt;
    const char lengthDigit = line.at(lengthAt);
    if (lengthDigit < '0' || lengthDigit > '0' + MaxCanDataBytes)
        return std::nullopt;
    const int length = lengthDigit - '0';
    const int dataAt = lengthAt + 1;
    // The size must match exactly, so a trailing carriage return is refused too. For t1232AABB the
    // length digit is at 4, the data starts at 5, and 5 + 2 * 2 gives the 9 characters.
    if (line.size() != dataAt + (kind->remote ? 0 : 2 * length))
        return std::nullopt;
    if (kind->remote)
        return makeCanFrame(*id, kind->extended, true, QByteArray(length, '\0'));
    const std::optional<QByteArray> data = hexBytes(line, dataAt, length);
    if (!data)
        return std::nullopt;
    return makeCanFrame(*id, kind->extended, false, *data);
}

QByteArray slcanLine(const CanFrame &frame)
{
    QByteArray line(1, kindLetter(frame));
    line += canIdText(frame.id, frame.extended);
    // The cap keeps the length to one digit, in step with the data cut below.
    line += QByteArray::number(qMin(frame.length(), MaxCanDataBytes));
    if (!frame.remote)
        line += frame.data.left(MaxCanDataBytes).toHex().toUpper();
    return line;
}
