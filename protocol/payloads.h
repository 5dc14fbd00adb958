#ifndef PAYLOADS_H
#define PAYLOADS_H

// The payload of each command, as byte positions in its link frame: one
// definition for the builders, the decoders, the acknowledgement checks and
// the simulated hub.

#include "protocol/linkframe.h"

// Bit 7 of frame info, frameMode and transIdType: extended (29-bit) IDs.
constexpr quint8 ExtendedIdBit = 0x80;

constexpr quint32 StandardIdMask = 0x7FF;      // 11-bit IDs
constexpr quint32 ExtendedIdMask = 0x1FFFFFFF; // 29-bit IDs
constexpr int StandardIdBytes = 2;
constexpr int ExtendedIdBytes = 4;
constexpr int idByteCount(bool extended)
{
    return extended ? ExtendedIdBytes : StandardIdBytes;
}

// A CAN frame (0x41) in a link frame's payload: frame info, target mask (or
// the channel it came in on), then the ID most significant byte first and
// the data.
constexpr int FrameInfoPos = PayloadPos;
constexpr int TargetMaskPos = PayloadPos + 1;
constexpr int CanIdPos = PayloadPos + 2;
constexpr int CanHeaderBytes = CanIdPos - PayloadPos; // frame info and target mask
constexpr quint8 RemoteFrameBit = 0x40;               // frame info
constexpr int MaxCanDataBytes = 8;                    // a CAN data field
constexpr int canPayloadLength(bool extended, int dataBytes)
{
    return CanHeaderBytes + idByteCount(extended) + dataBytes;
}
// The longest frame the window builds: extended ID and 8 data bytes.
constexpr int TxFrameSize = canPayloadLength(true, MaxCanDataBytes) + FrameOverhead; // 21 bytes

// Transparent mode carries CAN frames raw: the ID, then 8 data bytes.
constexpr int StandardChunkSize = StandardIdBytes + MaxCanDataBytes; // bytes
constexpr int ExtendedChunkSize = ExtendedIdBytes + MaxCanDataBytes; // bytes
constexpr int rawChunkSize(bool extended)
{
    return extended ? ExtendedChunkSize : StandardChunkSize;
}

// Channel settings (0x31), echoed by the hub; the channel query reply (0x32)
// carries the same fields and then the bus state.
namespace ChannelSettingsField {
constexpr int ChannelNoPos = PayloadPos;         // 0 to 4 for CAN0 to CAN4, 5 for UART
constexpr int RateCodePos = PayloadPos + 1;      // index into the channel's rate list
constexpr int RouteMaskPos = PayloadPos + 2;     // bit n: pass to CANn, bit 5: to the UART
constexpr int FrameModePos = PayloadPos + 3;     // ExtendedIdBit plus the check mode code
constexpr int CheckIntervalPos = PayloadPos + 4; // two bytes, most significant first
constexpr quint8 PayloadLength = 6;
constexpr int CheckPos = checkBytePos(PayloadLength);
constexpr int FrameLength = PayloadLength + FrameOverhead;

constexpr int BusStatePos = PayloadPos + 6; // query reply only
constexpr quint8 QueryReplyLength = 7;      // payload bytes of the query reply

constexpr quint8 CheckModeMask = 0x7F; // frameMode without ExtendedIdBit
constexpr int RateCodeCount = 9;       // codes 0 to 8 of every rate list

// Check mode codes in frameMode, below ExtendedIdBit.
constexpr quint8 OnceCheck = 1;
constexpr quint8 CycleCheck = 2;
constexpr quint8 NoCheck = 3;
} // namespace ChannelSettingsField

constexpr quint8 UartRouteBit = 0x20; // routeMask: pass to the serial side

// Channel query (0x32).
namespace ChannelQueryField {
constexpr int ChannelNoPos = PayloadPos;
constexpr quint8 PayloadLength = 1;
} // namespace ChannelQueryField

// Transparent setting (0x51), echoed by the hub; the transparent query reply
// (0x52) carries the same fields.
namespace TransparentField {
constexpr int TransModePos = PayloadPos;       // TransparentOnBit or 0
constexpr int TransIdTypePos = PayloadPos + 1; // ExtendedIdBit or 0
constexpr int IdOffsetPos = PayloadPos + 2;    // ID bit offset
constexpr quint8 PayloadLength = 3;
constexpr int CheckPos = checkBytePos(PayloadLength);
constexpr int FrameLength = PayloadLength + FrameOverhead;
} // namespace TransparentField

constexpr quint8 TransparentOnBit = 0x80; // transMode

// System reset (0xD1), echoed with flag byte ResetAckFlag: "SYS_RESET".
inline constexpr quint8 resetPayload[9] = {0x53, 0x59, 0x53, 0x5F, 0x52, 0x45, 0x53, 0x45, 0x54};
namespace ResetField {
constexpr quint8 PayloadLength = sizeof resetPayload;
constexpr int CheckPos = checkBytePos(PayloadLength);
constexpr int FrameLength = PayloadLength + FrameOverhead;
} // namespace ResetField

#endif // PAYLOADS_H
