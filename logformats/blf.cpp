/*
 * Turns a log file's container objects into CAN frames and back. On reading, each container is
 * unpacked behind whatever the one before left over, and frames are taken from that one buffer
 * until it runs short, so an object may straddle two containers. On writing, frames gather as
 * fixed-size objects in an open chunk, which is compressed into the output once it is full or a
 * second old. The writer's calls have an order: append() for the frames, footer() for the last
 * container, then finish() once all of that output is on the device, to replace the provisional
 * header.
 */
#include "logformats/blf.h"

#include "protocol/payloads.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr char FileSignature[] = "LOGG";
constexpr char ObjectSignature[] = "LOBJ";
// The signature arrays hold a terminating NUL as well, so compares and copies take this length and
// not their sizeof.
constexpr int SignatureBytes = 4;

constexpr int FileHeaderBytes = 144;                // as written
constexpr int FileHeaderFieldsBytes = 72;           // the fields; a header is at least this
constexpr int MaxFileHeaderBytes = 64 * 1024;       // bytes a reader takes of a header
constexpr int SystemTimeFields = 8;                 // u16 each
constexpr int ObjectBaseBytes = 16;                 // "LOBJ" to the type
constexpr int ObjectV1Bytes = ObjectBaseBytes + 16; // with flags, client, version, timestamp
constexpr int ObjectV2Bytes = ObjectBaseBytes + 24; // with the original timestamp as well
constexpr int ContainerFieldsBytes = 16;            // method, unpacked size, reserved
constexpr int ContainerHeadBytes = ObjectBaseBytes + ContainerFieldsBytes;
constexpr int CanMessageBytes = 16; // channel, flags, DLC, ID, data
constexpr int CanObjectBytes = ObjectV1Bytes + CanMessageBytes;
constexpr int PaddingSearchBytes = 8; // where python-can looks for the next inner object

// Offsets of the fields.
constexpr int HeaderSizeAt = 4;
constexpr int ApplicationAt = 8;
constexpr int FileSizeAt = 16;
constexpr int UncompressedSizeAt = 24;
constexpr int ObjectCountAt = 32;
constexpr int StartTimeAt = 40;
constexpr int StopTimeAt = 56;
constexpr int ObjectHeaderSizeAt = 4;
constexpr int ObjectVersionAt = 6;
constexpr int ObjectSizeAt = 8;
constexpr int ObjectTypeAt = 12;
constexpr int ObjectFlagsAt = 16;
constexpr int ObjectTimeAt = 24; // in both header versions
// These two count from the end of the 16-byte object base, so the writer adds ObjectBaseBytes to
// them while the reader, whose body starts there, does not.
constexpr int MethodAt = 0;      // of a container's fields
constexpr int UnpackedSizeAt = 8;

constexpr quint32 CanMessageType = 1;
constexpr quint32 LogContainerType = 10;
constexpr quint32 CanMessage2Type = 86;
constexpr quint16 StoredMethod = 0;
constexpr quint16 ZlibMethod = 2;
constexpr quint32 TimeTenMicros = 1; // the flags of a timestamp in 10 µs units
constexpr quint32 TimeOneNanos = 2;
constexpr qint64 NanosPerMicro = 1000;
constexpr qint64 MicrosPerTenMicros = 10;
constexpr qint64 MicrosPerMilli = 1000;
constexpr quint8 SentFlag = 0x01;
constexpr quint8 RemoteFlag = 0x80;
constexpr quint32 ExtendedIdFlag = 0x80000000u;

// The application number and format version python-can's files carry.
constexpr quint8 Application[8] = {5, 0, 0, 0, 2, 6, 8, 1};

// Containers as python-can packs them, and no more than a second of frames,
// so that a crash loses about what the recorder's batches would.
constexpr int ContainerBytes = 128 * 1024; // unpacked
constexpr qint64 ContainerSpanUs = 1000000;
// The fastest level: it takes half the time of python-can's default of 6,
// for containers a fifth to a quarter larger.
constexpr int CompressionLevel = Z_BEST_SPEED;

// Beyond what any writer puts in one container or object (python-can's are
// 128 KiB), and what a reader holds at most twice at once.
constexpr qint64 MaxContainerBytes = 16 * 1024 * 1024;
constexpr qint64 MaxObjectBytes = MaxContainerBytes;
// Output room is added in steps of this size, so a small stream that claims 16 MiB costs one step
// of memory and not the whole claim.
constexpr int InflateStepBytes = 256 * 1024;
// Offsets from the start time beyond this (some 146,000 years) are cut to it.
constexpr quint64 MaxOffsetUs = quint64(1) << 62;

// Reads through a pointer of any alignment, which matters because fields lie wherever the object
// before happened to end.
quint16 u16At(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32At(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint64 u64At(const char *p)
{
    return qFromLittleEndian<quint64>(p);
}

// Callers name T explicitly: it sets how many bytes are written, whatever the type of the
// argument, so a wrong T would run over the next field.
template <typename T> void put(char *p, T value)
{
    qToLittleEndian<T>(value, p);
}

// Without a time all eight fields stay zero, which systemTimeUs() reads back as the epoch.
// Microseconds below the millisecond are dropped, so a caller that needs them must carry them in
// the objects' offsets.
void putSystemTime(char *p, std::optional<qint64> timeUs)
{
    quint16 fields[SystemTimeFields] = {};
    if (timeUs) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(*timeUs / MicrosPerMilli);
        const QDate d = t.date();
        const QTime c = t.time();
        // Qt counts Monday 1 to Sunday 7 and the format Sunday 0 to Saturday 6; the remainder
        // turns 7 into 0 and leaves the others.
        const int fromSunday = d.dayOfWeek() % 7;
        const int values[SystemTimeFields] = {d.year(), d.month(),  fromSunday, d.day(),
                                              c.hour(), c.minute(), c.second(), c.msec()};
        for (int k = 0; k < SystemTimeFields; ++k)
            fields[k] = quint16(qBound(0, values[k], 0xFFFF));
    }
    for (int k = 0; k < SystemTimeFields; ++k)
        put<quint16>(p + 2 * k, fields[k]);
}

// All zero, or any date that is none, is no time: the epoch, as for python-can.
qint64 systemTimeUs(const char *p)
{
    quint16 f[SystemTimeFields];
    for (int k = 0; k < SystemTimeFields; ++k)
        f[k] = u16At(p + 2 * k);
    // f[2], the day of the week, is not used: the date follows from the other fields. A zero month
    // or day makes the date invalid and so ends in the epoch below.
    const QDate date(f[0], f[1], f[3]);
    const QTime time(f[4], f[5], f[6], f[7]);
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTime(date, time).toMSecsSinceEpoch() * MicrosPerMilli;
}

// Gives microseconds from the start time. With flags 1 a stamp of 150 is 1500 µs; otherwise
// nanoseconds are rounded to the nearest, so 1499 gives 1 and 1500 gives 2.
qint64 offsetUs(quint32 flags, quint64 stamp)
{
    // The limit is tested before multiplying, and rounding looks at the remainder instead of
    // adding 500 first, so that no 64-bit stamp can wrap around. The cut to MaxOffsetUs also
    // leaves room in a qint64 for adding the start time.
    const quint64 us = flags == TimeTenMicros
        ? (stamp > MaxOffsetUs / MicrosPerTenMicros ? MaxOffsetUs : stamp * MicrosPerTenMicros)
        : stamp / NanosPerMicro + (stamp % NanosPerMicro >= NanosPerMicro / 2 ? 1 : 0);
    return qint64(qMin(us, MaxOffsetUs));
}

QByteArray unreadableText(qint64 offset, const char *why)
{
    return "byte " + QByteArray::number(offset) + ": " + why;
}

// Holds the device by reference, so the device must outlive the reader. A failing step stores its
// reason in why and returns a Damaged value or false; next() alone turns that into an item.
class Reader : public BlfReader
{
public:
    explicit Reader(QIODevice &device)
        : device(device)
    {
    }

    // Frames already unpacked come first; another container is read only when nextInner() asks for
    // more. After the end or the first damage, ended makes each further call return an untouched
    // Item until rewind().
    Item next() override
    {
        Item item;
        if (ended)
            return item;
        if (!headerRead && !readHeader())
            return damage(0, why);
        for (;;) {
            switch (nextInner(item)) {
            case Inner::Frame:
                return item;
            case Inner::Damaged:
                // A bad inner object has no file position of its own, so the container read last
                // is named; a bad outer object is reported at offset, where it starts.
                return damage(containerOffset, why);
            case Inner::NeedMore:
                break;
            }
            switch (readContainer()) {
            case Outer::Read:
                continue;
            case Outer::Damaged:
                return damage(offset, why);
            case Outer::End:
                // The file ended cleanly between outer objects, but an inner object still waiting
                // for its remainder means that a container is missing.
                if (heldObject()) {
                    why = "the file ends inside an object";
                    return damage(containerOffset, why);
                }
                ended = true;
                return item;
            }
        }
    }

    // The header is read again by the next call of next(), which also sets the start time anew. A
    // sequential device cannot seek, so the result is false there.
    bool rewind() override
    {
        headerRead = false;
        ended = false;
        offset = 0;
        containerOffset = 0;
        inner.clear();
        innerPos = 0;
        skipped = 0;
        return device.seek(0);
    }

    qint64 skippedObjects() const override { return skipped; }

private:
    enum class Inner { Frame, NeedMore, Damaged };
    enum class Outer { Read, End, Damaged };

    Item damage(qint64 at, const char *reason)
    {
        ended = true;
        Item item;
        item.kind = Item::Unreadable;
        // The line number is an int and stops at its maximum for files beyond 2 GiB; the text
        // carries the full offset.
        item.lineNumber = int(qMin<qint64>(at, std::numeric_limits<int>::max()));
        item.text = unreadableText(at, reason);
        return item;
    }

    // What is left of a device that knows its size.
    bool fits(qint64 bytes) const { return device.isSequential() || bytes <= device.size() - device.pos(); }

    // Runs once, on the first next(). It reads the 72 bytes of fields, checks signature and size,
    // then reads past the remainder so that the device stands at the first object; for a 144-byte
    // header that is another 72 bytes.
    bool readHeader()
    {
        const QByteArray head = device.read(FileHeaderFieldsBytes);
        if (head.size() < FileHeaderFieldsBytes) {
            why = "the file header is cut short";
            return false;
        }
        if (std::memcmp(head.constData(), FileSignature, SignatureBytes) != 0) {
            why = "no binary log file";
            return false;
        }
        const quint32 size = u32At(head.constData() + HeaderSizeAt);
        // The lower bound keeps the remainder below from going negative, the upper one limits what
        // is read into memory for it.
        if (size < quint32(FileHeaderFieldsBytes) || size > quint32(MaxFileHeaderBytes)) {
            why = "the file header gives a size no header has";
            return false;
        }
        const qint64 rest = qint64(size) - FileHeaderFieldsBytes;
        if (!fits(rest) || device.read(rest).size() != rest) {
            why = "the file header is cut short";
            return false;
        }
        startUs = systemTimeUs(head.constData() + StartTimeAt);
        offset = size;
        headerRead = true;
        return true;
    }

    // The next object of the containers read so far, skipping all but CAN
    // messages.
    Inner nextInner(Item &item)
    {
        const char *const bytes = inner.constData();
        const int size = int(inner.size());
        for (;;) {
            const int left = size - innerPos;
            int at = -1;
            for (int k = 0; k + SignatureBytes <= qMin(left, PaddingSearchBytes); ++k) {
                if (std::memcmp(bytes + innerPos + k, ObjectSignature, SignatureBytes) == 0) {
                    at = innerPos + k;
                    break;
                }
            }
            if (at < 0) {
                // With fewer than 8 bytes left the signature itself may be split between
                // containers, so this is no damage yet. With 8 or more, every permitted position
                // has been tried.
                if (left < PaddingSearchBytes)
                    return Inner::NeedMore;
                why = "no object where the one before ends";
                return Inner::Damaged;
            }
            if (size - at < ObjectBaseBytes)
                return Inner::NeedMore;
            const char *const object = bytes + at;
            const quint16 version = u16At(object + ObjectVersionAt);
            const quint32 objectSize = u32At(object + ObjectSizeAt);
            const quint32 type = u32At(object + ObjectTypeAt);
            // A size below 16 would let innerPos stand still or land inside this object's header;
            // one above the limit would make the reader gather containers for an object that never
            // completes.
            if (objectSize < quint32(ObjectBaseBytes) || objectSize > quint64(MaxObjectBytes)) {
                why = "an object gives a size no object has";
                return Inner::Damaged;
            }
            if (objectSize > quint32(size - at)) {
                innerPos = at;
                return Inner::NeedMore;
            }
            // Moved before the type is looked at, so that skipped objects and returned frames
            // alike leave innerPos at the end of the object.
            innerPos = at + int(objectSize);
            const int headerBytes = version == 1 ? ObjectV1Bytes : version == 2 ? ObjectV2Bytes : 0;
            if (headerBytes == 0 || (type != CanMessageType && type != CanMessage2Type)) {
                ++skipped;
                continue;
            }
            // The object must hold 48 bytes with a version 1 header or 56 with version 2;
            // readCanMessage() relies on this and checks no bounds itself.
            if (objectSize < quint32(headerBytes + CanMessageBytes)) {
                why = "a CAN message is shorter than its fields";
                return Inner::Damaged;
            }
            readCanMessage(object, headerBytes, item);
            return Inner::Frame;
        }
    }

    // The whole object must be in the buffer, as nextInner() ensures. The data are copied into the
    // frame, because the buffer is shifted and refilled by the next container.
    void readCanMessage(const char *object, int headerBytes, Item &item) const
    {
        const char *const fields = object + headerBytes;
        const quint8 flags = quint8(fields[2]);
        const int dlc = quint8(fields[3]);
        const quint32 id = u32At(fields + 4);
        CanFrame &frame = item.entry.frame;
        frame.timeUs = startUs + offsetUs(u32At(object + ObjectFlagsAt), u64At(object + ObjectTimeAt));
        frame.extended = id & ExtendedIdFlag;
        frame.id = id & ExtendedIdMask;
        frame.remote = flags & RemoteFlag;
        frame.direction = flags & SentFlag ? CanFrame::Direction::Sent : CanFrame::Direction::Received;
        // A remote frame carries the length it asks for as zero bytes.
        const int length = qMin(dlc, MaxCanDataBytes);
        frame.data = frame.remote ? QByteArray(length, '\0') : QByteArray(fields + 8, length);
        item.entry.interface = interfaceOfChannel(u16At(fields));
        item.kind = Item::Frame;
    }

    // An object begun and not ended in the last container; anything else
    // left there is padding.
    bool heldObject() const
    {
        const int left = int(inner.size()) - innerPos;
        for (int k = 0; k + SignatureBytes <= qMin(left, PaddingSearchBytes); ++k)
            if (std::memcmp(inner.constData() + innerPos + k, ObjectSignature, SignatureBytes) == 0)
                return true;
        return false;
    }

    // Reads objects of the file until a container, whose data then follows
    // what is left of the one before.
    Outer readContainer()
    {
        for (;;) {
            const QByteArray head = device.read(ObjectBaseBytes);
            // No byte at all is the regular end of the file; a partial header is damage.
            if (head.isEmpty())
                return Outer::End;
            if (head.size() < ObjectBaseBytes) {
                why = "an object's header is cut short";
                return Outer::Damaged;
            }
            if (std::memcmp(head.constData(), ObjectSignature, SignatureBytes) != 0) {
                why = "no object where the one before ends";
                return Outer::Damaged;
            }
            const quint32 objectSize = u32At(head.constData() + ObjectSizeAt);
            const quint32 type = u32At(head.constData() + ObjectTypeAt);
            // A container must hold its 16 bytes of fields too, since unpack() reads them without
            // a check of its own.
            const qint64 minimum = type == LogContainerType ? ContainerHeadBytes : ObjectBaseBytes;
            if (objectSize < minimum || objectSize > MaxContainerBytes + ContainerHeadBytes) {
                why = "an object gives a size no object has";
                return Outer::Damaged;
            }
            const qint64 rest = qint64(objectSize) - ObjectBaseBytes;
            if (!fits(rest)) {
                why = "an object runs past the end of the file";
                return Outer::Damaged;
            }
            const QByteArray body = device.read(rest);
            if (body.size() != rest) {
                why = "an object runs past the end of the file";
                return Outer::Damaged;
            }
            // Keeps the object's start, as offset moves past the object and its padding before the
            // container is unpacked. On damage offset is set back to it, so next() reports the
            // container and not the place after it.
            const qint64 at = offset;
            // Padding the file ends without does no harm.
            offset += objectSize + device.read(objectSize % 4).size();
            if (type != LogContainerType) {
                ++skipped;
                continue;
            }
            containerOffset = at;
            const Outer unpacked = unpack(body);
            if (unpacked == Outer::Damaged)
                offset = at;
            return unpacked;
        }
    }

    // Appends the container's bytes to inner. A stored container is bounded by its object size,
    // already checked, so its unpacked size is not consulted.
    Outer unpack(const QByteArray &body)
    {
        const quint16 method = u16At(body.constData() + MethodAt);
        const quint32 unpacked = u32At(body.constData() + UnpackedSizeAt);
        const char *const data = body.constData() + ContainerFieldsBytes;
        const int dataBytes = int(body.size()) - ContainerFieldsBytes;
        // What is left of the container before, an object begun there, moves
        // to the front.
        inner.remove(0, innerPos);
        innerPos = 0;
        if (method == StoredMethod) {
            inner.append(data, dataBytes);
            return Outer::Read;
        }
        if (method != ZlibMethod) {
            why = "a container is packed in a way this reader does not know";
            return Outer::Damaged;
        }
        if (unpacked > MaxContainerBytes) {
            why = "a container gives an unpacked size no container has";
            return Outer::Damaged;
        }
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            why = "no memory to unpack a container";
            return Outer::Damaged;
        }
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream.avail_in = uInt(dataBytes);
        // The room grows as the stream fills it, not by what the container claims.
        const int base = int(inner.size());
        int produced = 0;
        int result = Z_OK;
        // Ends when the stream does, when the claimed size is reached, or on an error. Input that
        // runs out early makes inflate() return Z_BUF_ERROR, so a cut stream cannot loop forever.
        // A stream that ends short of its claim is accepted, and the resize below trims the unused
        // room.
        while (result == Z_OK && produced < int(unpacked)) {
            const int step = qMin(int(unpacked) - produced, InflateStepBytes);
            inner.resize(base + produced + step);
            stream.next_out = reinterpret_cast<Bytef *>(inner.data() + base + produced);
            stream.avail_out = uInt(step);
            result = inflate(&stream, Z_NO_FLUSH);
            produced += step - int(stream.avail_out);
        }
        inner.resize(base + produced);
        // With the output full, inflate() may not yet have read the stream's end and checksum, so
        // it gets one more call with a single spare byte. Z_STREAM_END means the size was right; a
        // byte written into the spare means there is more data than claimed.
        if (result == Z_OK) {
            // Full: the stream must end here, with no byte more.
            Bytef more = 0;
            stream.next_out = &more;
            stream.avail_out = 1;
            result = inflate(&stream, Z_NO_FLUSH);
            if (stream.avail_out == 0)
                result = Z_DATA_ERROR;
        }
        // Reached on each path after inflateInit() succeeded, so zlib's state is freed for damaged
        // streams too.
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            why = "a container's zlib stream is damaged or longer than it says";
            return Outer::Damaged;
        }
        return Outer::Read;
    }

    QIODevice &device;
    bool headerRead = false;
    bool ended = false;
    qint64 startUs = 0;
    qint64 offset = 0;          // of the next object in the file
    qint64 containerOffset = 0; // of the container read last
    QByteArray inner;           // unpacked objects of the containers read
    // Stays within inner's size, since an object is passed only when it is there in full.
    int innerPos = 0;           // the first of them not yet read
    qint64 skipped = 0;
    // Points only to string literals, so it stays valid however long it is kept.
    const char *why = "";
};

// Writes nothing to the device before finish(): append() and footer() fill the caller's array, and
// the byte counts here assume that the caller stores all of it, starting at position 0.
class Writer : public LogWriter
{
public:
    // An object is added only while the chunk is below ContainerBytes, so it ends at most 48 bytes
    // above it and this reserve is never outgrown.
    Writer() { chunk.reserve(ContainerBytes + CanObjectBytes); }

    void append(QByteArray &out, const LoggedFrame &frame) override
    {
        const qint64 timeUs = qMax<qint64>(0, frame.timeUs);
        // The first frame fixes the start time, which must be set before appendHeader() because
        // the header contains it. A first frame at 1234567 µs starts the file at 1234000, and its
        // own object carries the other 567 µs as 567000 ns.
        if (!startUs) {
            // The header's start time has milliseconds, the objects' offsets nanoseconds.
            startUs = timeUs - timeUs % MicrosPerMilli;
            stopUs = *startUs;
            appendHeader(out);
        }
        // Tested before the frame is added, so the late frame opens the next container: with
        // frames at 0, 0.9 and 1.0 s, the third closes a container of two. The age is tested only
        // here, so an idle log keeps its open chunk until another frame or footer().
        if (!chunk.isEmpty() && timeUs - chunkStartUs >= ContainerSpanUs)
            closeContainer(out);
        if (chunk.isEmpty())
            chunkStartUs = timeUs;
        appendCanObject(frame, timeUs);
        // Frames may come out of time order, so the stop time is the latest seen and not the last.
        stopUs = qMax(stopUs, timeUs);
        ++objects;
        // At 48 bytes an object, the 2731st passes 131072 bytes and closes the container with
        // 131088.
        if (chunk.size() >= ContainerBytes)
            closeContainer(out);
    }

    QByteArray footer() override
    {
        QByteArray out;
        // A log without frames still becomes a file with a valid header, its start and stop times
        // all zero.
        if (!startUs)
            appendHeader(out);
        closeContainer(out);
        return out;
    }

    // Needs the device positioned after the last byte of footer(). The new header has the same
    // length as the provisional one, so it replaces it in place, and the position returns to the
    // end. A sequential device keeps the provisional header, which counts as success.
    bool finish(QIODevice &device) override
    {
        if (device.isSequential())
            return true;
        // Set before fileHeader(), which leaves file size and object count zero without it.
        finished = true;
        const qint64 end = device.pos();
        const QByteArray header = fileHeader();
        return device.seek(0) && device.write(header) == header.size() && device.seek(end);
    }

private:
    QByteArray fileHeader()
    {
        char header[FileHeaderBytes] = {};
        std::memcpy(header, FileSignature, SignatureBytes);
        put<quint32>(header + HeaderSizeAt, FileHeaderBytes);
        std::memcpy(header + ApplicationAt, Application, sizeof Application);
        put<quint64>(header + UncompressedSizeAt, unpackedBytes);
        if (finished) {
            put<quint64>(header + FileSizeAt, writtenBytes);
            put<quint32>(header + ObjectCountAt, objects);
        }
        putSystemTime(header + StartTimeAt, startUs);
        putSystemTime(header + StopTimeAt, startUs ? std::optional<qint64>(stopUs) : std::nullopt);
        return QByteArray(header, FileHeaderBytes);
    }

    void appendHeader(QByteArray &out)
    {
        out += fileHeader();
        writtenBytes += FileHeaderBytes;
    }

    // What every object begins with: its signature, the size of its header,
    // version 1, its whole size and its type.
    static void putObjectBase(char *object, quint16 headerBytes, quint32 objectBytes, quint32 type)
    {
        std::memcpy(object, ObjectSignature, SignatureBytes);
        put<quint16>(object + ObjectHeaderSizeAt, headerBytes);
        put<quint16>(object + ObjectVersionAt, 1);
        put<quint32>(object + ObjectSizeAt, objectBytes);
        put<quint32>(object + ObjectTypeAt, type);
    }

    // Builds the object in a zeroed local array, so fields not set here, such as the client index
    // and unused data bytes, are written as zero.
    void appendCanObject(const LoggedFrame &frame, qint64 timeUs)
    {
        char object[CanObjectBytes] = {};
        putObjectBase(object, ObjectV1Bytes, CanObjectBytes, CanMessageType);
        put<quint32>(object + ObjectFlagsAt, TimeOneNanos);
        // A frame earlier than the first one gets offset 0, as the unsigned field cannot go below
        // the start time.
        put<quint64>(object + ObjectTimeAt, quint64(qMax<qint64>(0, timeUs - *startUs)) * NanosPerMicro);

        char *const fields = object + ObjectV1Bytes;
        // Wraps the name without copying it, which suffices because it is used only in the next
        // statement. The name must end in a NUL for strlen().
        const QByteArray interface = QByteArray::fromRawData(frame.interface, int(std::strlen(frame.interface)));
        put<quint16>(fields, quint16(channelNumber(interface)));
        // Combines both bits: a remote frame that was sent gives 0x81, a received data frame 0.
        fields[2] = char((frame.received ? 0 : SentFlag) | (frame.remote ? RemoteFlag : 0));
        const quint32 id = frame.extended ? (frame.id & ExtendedIdMask) | ExtendedIdFlag : frame.id & StandardIdMask;
        put<quint32>(fields + 4, id);
        // A remote frame has only a length; its data bytes stay zero and frame.data is not
        // touched.
        if (frame.remote) {
            fields[3] = char(qBound(0, frame.remoteLength, MaxCanDataBytes));
        } else {
            const int length = qBound(0, frame.dataLength, MaxCanDataBytes);
            fields[3] = char(length);
            if (length > 0)
                std::memcpy(fields + 8, frame.data, size_t(length));
        }
        chunk.append(object, CanObjectBytes);
    }

    // Compresses straight into out, leaving room for the 32-byte head, which is filled in last
    // because it needs the packed size. An empty chunk writes nothing, so footer() may call this
    // at any time.
    void closeContainer(QByteArray &out)
    {
        if (chunk.isEmpty())
            return;
        // Kept as an index and not a pointer, because the resizes below may move the array's
        // memory.
        const int at = int(out.size());
        // Holds the room on offer when compress2() is called and the bytes used when it returns;
        // the bound is enough for any content.
        uLongf packed = compressBound(uLong(chunk.size()));
        out.resize(at + ContainerHeadBytes + int(packed));
        quint16 method = ZlibMethod;
        if (compress2(reinterpret_cast<Bytef *>(out.data() + at + ContainerHeadBytes), &packed,
                      reinterpret_cast<const Bytef *>(chunk.constData()), uLong(chunk.size()), CompressionLevel)
            != Z_OK) {
            // Only memory can run out; the container goes as it is then.
            method = StoredMethod;
            packed = uLongf(chunk.size());
            out.resize(at + ContainerHeadBytes);
            out.append(chunk);
        }
        const quint32 objectSize = quint32(ContainerHeadBytes + packed);
        char head[ContainerHeadBytes] = {};
        putObjectBase(head, ObjectBaseBytes, objectSize, LogContainerType);
        put<quint16>(head + ObjectBaseBytes + MethodAt, method);
        put<quint32>(head + ObjectBaseBytes + UnpackedSizeAt, quint32(chunk.size()));
        // Cuts off the part of the compression bound that was not used.
        out.resize(at + int(objectSize));
        std::memcpy(out.data() + at, head, ContainerHeadBytes);
        // This is the remainder itself and not the distance to the next multiple of 4: an object
        // of 51 bytes gets 3 and takes 54. readContainer() skips by the same rule, so the two must
        // change together.
        const int padding = int(objectSize % 4);
        out.append(QByteArray(padding, '\0'));
        writtenBytes += objectSize + padding;
        // Counts the container heads but not the padding: two frames in one container give 144 +
        // 32 + 96 = 272.
        unpackedBytes += ContainerHeadBytes + chunk.size();
        // Unlike clear(), this keeps the reserved memory for the next container.
        chunk.resize(0);
    }

    std::optional<qint64> startUs; // the file's start time, once it has one
    qint64 stopUs = 0;
    qint64 chunkStartUs = 0;
    QByteArray chunk; // the objects of the open container
    quint32 objects = 0;
    quint64 writtenBytes = 0;
    // Starts with the header's own size, which belongs to the uncompressed total.
    quint64 unpackedBytes = FileHeaderBytes;
    bool finished = false;
};

} // namespace

// The returned reader keeps a reference to the device and reads from its current position, which
// must be the start of the file.
std::unique_ptr<BlfReader> openBlf(QIODevice &device)
{
    return std::make_unique<Reader>(device);
}

std::unique_ptr<LogReader> blfReader(QIODevice &device)
{
    return openBlf(device);
}

std::unique_ptr<LogWriter> blfWriter()
{
    return std::make_unique<Writer>();
}
