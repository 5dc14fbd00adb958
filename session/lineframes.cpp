#include "session/lineframes.h"

#include "protocol/payloads.h"
#include "session/receivebounds.h"

#include <cstring>
#include <utility>

namespace {

// The longest 0x41 frame of a classic CAN frame: an extended ID and 8 data
// bytes. Only a frame up to this long is waited for; a longer one is judged
// only when it arrived whole, so that garbage never holds back the frames
// behind it.
constexpr int LongestCanFrame = canPayloadLength(true, MaxCanDataBytes) + FrameOverhead; // 21 bytes

enum class Start { Intact, Damaged, OtherFrame, Partial, NotFrame };

// What the bytes from `i` on hold, and how long it is.
Start judge(const quint8 *bytes, int n, int i, int *length)
{
    const int available = n - i;
    if (available <= LengthPos)
        return Start::Partial;
    const quint8 command = bytes[i + CommandPos];
    if (!isKnownCommand(command))
        return Start::NotFrame;
    const int total = bytes[i + LengthPos] + FrameOverhead;
    *length = total;
    const bool canFrame = command == Command::CanFrame;
    if (available < total)
        return total <= (canFrame ? LongestCanFrame : IncompleteBufferMax) ? Start::Partial : Start::NotFrame;
    if (bytes[i + total - 1] != EndByte)
        return Start::NotFrame;
    // A whole reply is passed over whole, so that a 0x55 in its payload does
    // not start a frame.
    if (!canFrame)
        return Start::OtherFrame;
    const bool checked = bytes[i + total - 2] == checkByte(bytes + i, quint8(total));
    const bool extended = bytes[i + FrameInfoPos] & ExtendedIdBit;
    const int dataLength = bytes[i + LengthPos] - canPayloadLength(extended, 0);
    return checked && dataLength >= 0 && dataLength <= MaxCanDataBytes ? Start::Intact : Start::Damaged;
}

} // namespace

// Most reads end where a frame ends: only a frame cut between two reads is
// copied, the rest of the bytes are searched where they stand.
int LineFrameFinder::take(const QByteArray &read, const Found &found)
{
    if (pending.isEmpty())
        return scan(read, found);
    pending.append(read);
    const QByteArray bytes = std::exchange(pending, QByteArray());
    return scan(bytes, found);
}

int LineFrameFinder::scan(const QByteArray &buffer, const Found &found)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer.constData());
    const int n = int(buffer.size());
    int damaged = 0;
    int i = 0;
    for (;;) {
        if (i >= n)
            return damaged;
        // In a flood of 0x55 every byte starts a look: only the bytes
        // between two of them are searched.
        if (bytes[i] != StartByte) {
            const void *start = std::memchr(bytes + i, StartByte, size_t(n - i));
            if (!start)
                return damaged;
            i = int(static_cast<const quint8 *>(start) - bytes);
        }
        int length = 0;
        switch (judge(bytes, n, i, &length)) {
        case Start::Intact:
            found(buffer.mid(i, length), true);
            i += length;
            break;
        case Start::Damaged:
            ++damaged;
            found(buffer.mid(i, length), false);
            i += length;
            break;
        case Start::OtherFrame:
            i += length;
            break;
        case Start::NotFrame:
            ++i;
            break;
        case Start::Partial:
            pending = buffer.mid(i);
            return damaged;
        }
    }
}
