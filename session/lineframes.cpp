#include "session/lineframes.h"

#include "protocol/payloads.h"
#include "session/canscan.h"
#include "session/receivebounds.h"

#include <cstring>
#include <utility>

namespace {

// The longest 0x41 frame of a classic CAN frame: an extended ID and 8 data
// bytes. Only a frame up to this long is waited for, so that garbage never
// holds back the frames behind it; a reply's rest is waited for up to the
// receive bound, so that a 0x55 in its payload does not start a frame.
constexpr int LongestCanFrame = canPayloadLength(true, MaxCanDataBytes) + FrameOverhead; // 21 bytes

bool replyOnItsWay(const quint8 *bytes, int n, int i, int length)
{
    return isKnownCommand(bytes[i + CommandPos]) && n - i < length && length <= IncompleteBufferMax;
}

} // namespace

// Most reads end where a frame ends: only a frame cut between two reads is
// copied, the rest of the bytes are searched where they stand.
int LineFrameFinder::take(const QByteArray &read, const Found &found)
{
    if (pending.isEmpty())
        return scan(read, 0, found);
    const int held = int(pending.size());
    pending.append(read);
    const QByteArray bytes = std::exchange(pending, QByteArray());
    return scan(bytes, held, found);
}

int LineFrameFinder::scan(const QByteArray &buffer, int heldBefore, const Found &found)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer.constData());
    const int n = int(buffer.size());
    int damaged = 0;
    int i = 0;
    int end = -1; // the first 0xAA at or after i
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
        if (end < i) {
            const void *at = std::memchr(bytes + i, EndByte, size_t(n - i));
            end = at ? int(static_cast<const quint8 *>(at) - bytes) : n;
        }
        int length = 0;
        switch (judgeLinkStart(bytes, n, i, end, length)) {
        case LinkStart::CanFrame: {
            const bool intact = isIntactCanFrame(bytes + i, length);
            damaged += intact ? 0 : 1;
            found(buffer.mid(i, length), intact, i + length - heldBefore);
            i += length;
            break;
        }
        case LinkStart::Reply:
            // Passed over whole, so that a 0x55 in its payload does not start a frame.
            i += length;
            break;
        case LinkStart::Partial:
            if (length > LongestCanFrame) {
                ++i;
                break;
            }
            pending = buffer.mid(i);
            return damaged;
        case LinkStart::OtherKind:
            if (replyOnItsWay(bytes, n, i, length)) {
                pending = buffer.mid(i);
                return damaged;
            }
            ++i;
            break;
        case LinkStart::FalseStart:
            ++i;
            break;
        }
    }
}
