/*
 * Runs the BLF writer and reader on frame lists built in memory. samples() supplies a list,
 * writeAll turns it into the bytes of a file, readAll turns bytes back into entries and counts,
 * and COMPARE_FRAMES holds the result against the list. For the exchange with python-can the same
 * frames travel as text lines through a script run by runPython. What our writer doesn't produce
 * is assembled by hand from le, object, canBody and storedContainer behind a header taken from a
 * real file. Damaged files are whole ones cut short or patched at the places containerOffsets
 * finds.
 */
#include "capture/recorder.h"
#include "logformats/blf.h"
#include "logformats/logformat.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Binary logs: what is written reads back, python-can reads ours and we read
// python-can's, and a damaged file reads up to the damage and says where.
// CTest runs this eight hours east of UTC, so that a start time written in
// UTC where python-can wants local time shows.
class BlfTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots as tests in this order. A slot ending in _data is no test
    // itself: it fills the rows for the slot of the same name, which then runs once for each row.
    void writtenFrames_readBack();
    void otherObjectsAndHeaders_skippedOrRead();
    void pythonCanReadsOurs_data();
    void pythonCanReadsOurs();
    void weReadPythonCans_data();
    void weReadPythonCans();
    void damagedFile_readsUpToDamage_data();
    void damagedFile_readsUpToDamage();
};

namespace {

constexpr qint64 T0 = 1700000000250000; // µs; on a millisecond, as python-can's start times are
// The first object of a file starts at this byte, so a file with one hand-built container right
// after the header has its damage reported at 144.
constexpr int FileHeaderBytes = 144;
constexpr quint32 ContainerType = 10;

// How a capture file comes to its end in pythonCanReadsOurs. The values pass through the test
// table as int, so both the column and the QFETCH there have to say int.
enum How { Stopped, Dropped, NeverFinished };

struct Sample
{
    qint64 timeUs;
    QByteArray interface;
    CanFrame frame; // a remote frame's data: as many zero bytes as it asks for
};

// Every length of data and of remote request, standard and extended, on
// every interface, both ways, over some four seconds.
QList<Sample> samples()
{
    // The index picks each property: 0 to 8 are standard data frames, 9 to 17 extended data, 18 to
    // 26 standard remote and 27 to 35 extended remote, with lengths 0 to 8 in each group. The last
    // one lies 35 * 123457 = 4320995 µs after T0.
    QList<Sample> list;
    for (int i = 0; i < 36; ++i) {
        const bool extended = (i / 9) % 2;
        const bool remote = i >= 18;
        const int length = i % 9;
        QByteArray data(length, '\0');
        // Bytes differ by frame and by position, so swapped or shifted data shows. Sample 12 has
        // three bytes: 192, 229 and 266, the last of which wraps to 10, giving C0 E5 0A. Remote
        // frames keep their zeros.
        for (int j = 0; j < length && !remote; ++j)
            data[j] = char(i * 16 + j * 37);
        // Counting down from the highest ID keeps both kinds in range: the last standard one,
        // sample 26, is 0x7FF - 26 * 0x21 = 0x4A5.
        CanFrame frame = makeCanFrame(extended ? 0x1FFFFFFFu - quint32(i) * 0x10101u : 0x7FFu - quint32(i) * 0x21u,
                                      extended, remote, data);
        frame.direction = i % 3 ? CanFrame::Direction::Received : CanFrame::Direction::Sent;
        list.append({T0 + i * 123457, InterfaceNames[i % InterfaceCount], frame});
    }
    return list;
}

// The interface is a pointer into the sample's own bytes, so the sample has to outlive the
// LoggedFrame made from it.
LoggedFrame logged(const Sample &s)
{
    LoggedFrame frame = loggedFrame(s.frame);
    frame.timeUs = s.timeUs;
    frame.interface = s.interface.constData();
    return frame;
}

// The calls follow the order the writer needs: header, frames, footer, and finish only after all
// bytes are in the device.
QByteArray writeAll(const QList<Sample> &list)
{
    QByteArray file;
    QBuffer device(&file);
    device.open(QIODevice::WriteOnly);
    const std::unique_ptr<LogWriter> writer = formatForPath(QStringLiteral("x.blf")).writer();
    QByteArray out = writer->header();
    for (const Sample &s : list)
        writer->append(out, logged(s));
    out += writer->footer();
    device.write(out);
    // Without this step the file still reads, but its header gives no frame count and no file
    // size, as the pipe row of pythonCanReadsOurs expects.
    writer->finish(device);
    return file;
}

// What one pass over a file yields: frames and unreadable places each in file order, and the count
// of objects passed over.
struct Read
{
    QList<LogEntry> frames;
    QList<LogReader::Item> unreadable;
    qint64 skipped = 0;
};

// Until End, and no further than any file of this size could hold frames.
Read readAll(const QByteArray &file)
{
    // QBuffer works on a byte array it can be given a non-const pointer to, and the copy must live
    // as long as the reader does.
    QByteArray copy = file;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<LogReader> reader = formatForPath(QStringLiteral("x.BLF")).reader(device);
    Read read;
    // The bound ends the loop even if the reader never reports End, so such a mistake shows as a
    // failed comparison rather than a hang.
    for (qint64 n = 0; n <= file.size(); ++n) {
        LogReader::Item item = reader->next();
        if (item.kind == LogReader::Item::End)
            break;
        if (item.kind == LogReader::Item::Frame)
            read.frames.append(item.entry);
        else
            read.unreadable.append(item);
    }
    // The count is not part of LogReader. The cast is to a reference, so a reader of another type
    // throws std::bad_cast here.
    read.skipped = dynamic_cast<BlfReader &>(*reader).skippedObjects();
    return read;
}

// Time and direction are compared on their own, so the result doesn't depend on whether CanFrame's
// equality covers them.
bool sameFrame(const LogEntry &entry, const Sample &s)
{
    const CanFrame &f = entry.frame;
    return f.timeUs == s.timeUs && entry.interface == s.interface && f == s.frame
        && f.isReceived() == s.frame.isReceived();
}

QByteArray describe(const LogEntry &entry)
{
    const CanFrame &f = entry.frame;
    return QByteArray::number(f.timeUs) + ' ' + entry.interface + ' ' + canIdText(f.id, f.extended)
        + (f.remote ? " R" : " D") + QByteArray::number(f.length()) + ' ' + f.data.toHex() + (f.isReceived() ? " rx" : " tx");
}

// A macro and not a function, because QCOMPARE and QVERIFY2 leave the function they stand in: from
// a helper they would return to a test that goes on. The sizes are compared first, which keeps the
// indexing below in range. Both arguments are evaluated many times over, so pass plain variables.
#define COMPARE_FRAMES(read, list)                                                                                     \
    do {                                                                                                               \
        QCOMPARE((read).size(), (list).size());                                                                        \
        for (int i_ = 0; i_ < (list).size(); ++i_) {                                                                   \
            LogEntry want_{(list)[i_].frame, (list)[i_].interface};                                                    \
            want_.frame.timeUs = (list)[i_].timeUs;                                                                    \
            QVERIFY2(sameFrame((read)[i_], (list)[i_]),                                                                \
                     (describe((read)[i_]) + " instead of " + describe(want_)).constData());                          \
        }                                                                                                              \
    } while (false)

// The line blflog.py reads and prints for a frame.
QByteArray pythonLine(const Sample &s)
{
    // Channels count from 0 on python-can's side and from 1 on ours. A standard frame 0x7DE with
    // the one byte 10, received on uart (our channel 6), ends in "5 7DE 0 0 1 10 R". The "-" keeps
    // the number of fields the same when there is no data to show.
    const CanFrame &f = s.frame;
    return QByteArray::number(s.timeUs) + ' ' + QByteArray::number(channelNumber(s.interface) - 1) + ' '
        + QByteArray::number(f.id, 16).toUpper() + ' ' + (f.extended ? '1' : '0') + ' ' + (f.remote ? '1' : '0') + ' '
        + QByteArray::number(f.length()) + ' ' + (f.remote || f.data.isEmpty() ? QByteArray("-") : f.data.toHex().toUpper())
        + ' ' + (f.isReceived() ? 'R' : 'T');
}

// ok turns false when the script takes over 60 seconds, crashes or exits with anything but 0; its
// error output then goes to the test log. The lines come back in either case, so callers check ok
// before using them.
QList<QByteArray> runPython(const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess python;
    python.start(QStringLiteral(BLF_PYTHON), QStringList{QStringLiteral(BLF_SCRIPT)} + arguments);
    python.write(input);
    // Ends the script's standard input; a script that reads to the end of its input would
    // otherwise wait until the timeout.
    python.closeWriteChannel();
    *ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    if (!*ok)
        qWarning() << python.readAllStandardError();
    // Output that ends in a newline leaves an empty last element, and no output at all still gives
    // one empty element.
    return python.readAllStandardOutput().split('\n');
}

// Doesn't check the range: the four bytes from at on must lie within the file. They need no
// alignment.
quint32 u32At(const QByteArray &file, qint64 at)
{
    return qFromLittleEndian<quint32>(file.constData() + at);
}

void setU32(QByteArray &file, qint64 at, quint32 value)
{
    // data() detaches the array first, so patching a copy of a file leaves the file it was copied
    // from as it was.
    qToLittleEndian<quint32>(value, file.data() + at);
}

// Where the objects after the file header start, their sizes and types
// taken as they are.
QList<qint64> containerOffsets(const QByteArray &file)
{
    QList<qint64> offsets;
    // Sixteen bytes reach to the end of the type field, the last one read here.
    for (qint64 at = FileHeaderBytes; at + 16 <= file.size();) {
        const quint32 size = u32At(file, at + 8);
        if (u32At(file, at + 12) == ContainerType)
            offsets.append(at);
        // The padding is size % 4 bytes, not what is missing to a multiple of four: an object of
        // 49 bytes is followed by one byte, and the next starts 50 bytes on. The size field leaves
        // the padding out.
        at += size + size % 4;
    }
    return offsets;
}

// Objects as other writers make them, for what ours never writes.
QByteArray le(quint64 value, int bytes)
{
    QByteArray b(bytes, '\0');
    // Lowest byte first, so le(0x1234, 2) gives 34 12. At most 8 bytes, since a shift by 64 or
    // more is undefined for a 64-bit value.
    for (int k = 0; k < bytes; ++k)
        b[k] = char(value >> (8 * k));
    return b;
}

// The common part is 16 bytes, with the size at byte 8 and the type at byte 12, where
// containerOffsets looks for them. Flags, a zero field and the time stamp bring it to 32, and
// version 2 adds 8 more. Versions other than 2 get the 32-byte layout.
QByteArray object(quint32 type, int version, quint32 flags, quint64 stamp, const QByteArray &body)
{
    const int headerBytes = version == 2 ? 40 : 32;
    QByteArray o = "LOBJ" + le(headerBytes, 2) + le(version, 2) + le(headerBytes + body.size(), 4) + le(type, 4)
        + le(flags, 4) + le(0, 4) + le(stamp, 8) + (version == 2 ? le(0, 8) : QByteArray()) + body;
    // Both header lengths are multiples of four, so the body's remainder equals that of the whole
    // object.
    return o + QByteArray(body.size() % 4, '\0');
}

// Comes to 16 bytes whatever the data: shorter data is filled with zeros and longer data is cut at
// 8. With a 32-byte header the object takes 48.
QByteArray canBody(int channel, quint8 flags, int dlc, quint32 id, const QByteArray &data)
{
    return le(channel, 2) + le(flags, 1) + le(dlc, 1) + le(id, 4) + data.leftJustified(8, '\0', true);
}

// The contents go in as they are, without compression, from byte 32 on. Their unpacked size stands
// at byte 24, the field the tests read and patch.
QByteArray storedContainer(const QByteArray &inner)
{
    const int size = 32 + inner.size();
    return "LOBJ" + le(16, 2) + le(1, 2) + le(size, 4) + le(ContainerType, 4) + le(0, 8) + le(inner.size(), 4)
        + le(0, 4) + inner + QByteArray(size % 4, '\0');
}

// Taken from a real file of one frame at T0, so the start time is T0 and the stamps of hand-built
// objects count from there. Its totals still describe that one-frame file.
QByteArray fileHeaderAtT0()
{
    return writeAll({{T0, "can0", makeCanFrame(1, false, false, {})}}).left(FileHeaderBytes);
}

} // namespace

// Containers close by time and by size, and the frames come back across them.
void BlfTest::writtenFrames_readBack()
{
    QList<Sample> list = samples();
    // Counting 48 bytes an object, 4000 frames make 192000 bytes, well over 131072, while 4000
    // steps of 31 µs span only 124 ms. This run therefore fills a container by size.
    for (int n = 0; n < 4000; ++n) // more than one container's worth in a tenth of a second
        list.append({list.last().timeUs + 31, "can1", makeCanFrame(quint32(n) & 0x7FF, false, false, QByteArray(8, char(n)))});
    QCOMPARE(QLatin1String(formatForPath(QStringLiteral("x.blf")).name), QLatin1String("blf"));
    // Compares addresses: the lookup by name and the one by path must lead to the same format
    // object.
    QCOMPARE(formatNamed(QStringLiteral("blf")), &formatForPath(QStringLiteral("x.blf")));

    const QByteArray file = writeAll(list);
    const QList<qint64> containers = containerOffsets(file);
    // Unpacked, python-can's bound and one object over it.
    constexpr quint32 FullContainer = 128 * 1024;
    int full = 0;
    for (const qint64 at : containers) {
        // A container closes once it has reached the bound, so it goes over by less than one
        // object: 2731 objects of 48 bytes make 131088, below the 131120 allowed here.
        QVERIFY(u32At(file, at + 24) < FullContainer + 48);
        full += u32At(file, at + 24) >= FullContainer;
    }
    QVERIFY(full > 0);
    QVERIFY(containers.size() > full + 1); // the others but the last closed by time

    const Read read = readAll(file);
    QVERIFY(read.unreadable.isEmpty());
    QCOMPARE(read.skipped, 0);
    COMPARE_FRAMES(read.frames, list);

    QByteArray copy = file;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<LogReader> reader = blfReader(device);
    // Forty items reach past the 36 samples into the dense run, so the rewind has to come back
    // from well inside the file.
    for (int n = 0; n < 40; ++n)
        reader->next();
    QVERIFY(reader->rewind());
    const LogReader::Item first = reader->next();
    QCOMPARE(first.kind, LogReader::Item::Frame);
    QVERIFY(sameFrame(first.entry, list.first()));
}

// CAN_MESSAGE2, version 2 headers, 10 µs units and a DLC beyond 8 are read;
// other objects, inside containers and out, are passed over and counted.
void BlfTest::otherObjectsAndHeaders_skippedOrRead()
{
    const QByteArray data = QByteArray::fromHex("0102030405060708");
    // Stamps with flags 2 are nanoseconds. In the first object the DLC of 15 stands for 8 bytes,
    // the top bit of the ID marks it extended, bit 0x01 marks it sent, and 1500 ns is expected as
    // 2 µs. In the third, 0x80 marks a remote frame and 12345 units of 10 µs make 123450 µs.
    const QByteArray inner = object(86, 1, 2, 1500, canBody(3, 0x01, 15, 0x80000123, data) + le(111, 4) + le(0, 4))
        + object(73, 1, 2, 2000, QByteArray(32, '\x7f'))                       // an error frame
        + object(1, 2, 1, 12345, canBody(6, 0x80, 4, 0x7FF, {}))                // 10 µs units
        + object(1, 3, 2, 0, canBody(1, 0, 8, 0x100, data))                     // a header version unknown
        + object(1, 1, 0, 7000, canBody(7, 0, 1, 0x55, data));                  // flags that are no unit: ns
    const QByteArray file = fileHeaderAtT0() + object(96, 1, 2, 0, QByteArray(40, '\0')) + storedContainer(inner);

    CanFrame message2 = makeCanFrame(0x123, true, false, data);
    message2.direction = CanFrame::Direction::Sent;
    // In file order, not in order of time: the frame at T0 + 7 comes last because its object does.
    const QList<Sample> want = {{T0 + 2, "can2", message2},
                                {T0 + 123450, "uart", makeCanFrame(0x7FF, false, true, QByteArray(4, '\0'))},
                                {T0 + 7, "hub", makeCanFrame(0x55, false, false, data.left(1))}};
    const Read read = readAll(file);
    QVERIFY(read.unreadable.isEmpty());
    COMPARE_FRAMES(read.frames, want);
    // The object ahead of the container, the error frame and the object of header version 3.
    QCOMPARE(read.skipped, 3);
}

void BlfTest::pythonCanReadsOurs_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("finished");
    // The recorder finishes the file; a pipe takes it as the writer makes it.
    QTest::newRow("recorded and stopped") << int(Stopped) << true;
    QTest::newRow("recorder dropped while recording") << int(Dropped) << true;
    QTest::newRow("never finished, as on a pipe") << int(NeverFinished) << false;
}

void BlfTest::pythonCanReadsOurs()
{
    QFETCH(int, how);
    QFETCH(bool, finished);
    const QList<Sample> list = samples();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.blf"));
    // The footer is written but finish is not called, since a pipe offers no way back to the
    // header.
    if (how == NeverFinished) {
        const std::unique_ptr<LogWriter> writer = blfWriter();
        QByteArray out = writer->header();
        for (const Sample &s : list)
            writer->append(out, logged(s));
        out += writer->footer();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(out), qint64(out.size()));
    } else {
        // The recorder lives in this block so that its destructor has run before python reads the
        // file; the dropped row depends on that alone to finish it.
        FrameRecorder recorder;
        QString reason;
        QVERIFY2(recorder.start(path, &reason), qPrintable(reason));
        for (const Sample &s : list)
            recorder.record(logged(s));
        if (how == Stopped)
            QVERIFY(recorder.stop());
    }

    bool ok = false;
    QList<QByteArray> lines = runPython({QStringLiteral("read"), path}, {}, &ok);
    QVERIFY(ok);
    const QList<QByteArray> header = lines.takeFirst().split(' ');
    const qint64 fileSize = QFileInfo(path).size();
    // The header's times hold whole milliseconds: the last frame, at 1700000004570995, gives
    // 1700000004570000.
    const qint64 lastMs = list.last().timeUs - list.last().timeUs % 1000;
    // Frame count, file size, start and stop. An unfinished file has zero for the first two and
    // its start time as the stop time.
    const QList<QByteArray> wantHeader = {QByteArray::number(finished ? list.size() : 0),
                                          QByteArray::number(finished ? fileSize : 0), QByteArray::number(T0),
                                          QByteArray::number(finished ? lastMs : T0)};
    QCOMPARE(header, wantHeader);
    lines.removeAll(QByteArray());
    QCOMPARE(lines.size(), list.size());
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(lines[i], pythonLine(list[i]));

    // python-can's reader leaves the file as it was: ours reads it the same.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Read read = readAll(file.readAll());
    QVERIFY(read.unreadable.isEmpty());
    COMPARE_FRAMES(read.frames, list);
}

void BlfTest::weReadPythonCans_data()
{
    QTest::addColumn<int>("maxContainer");
    QTest::addColumn<int>("level");
    QTest::newRow("zlib, objects split between containers") << 100 << -1;
    QTest::newRow("stored, python-can's container size") << 128 * 1024 << 0;
}

// python-can writes a marker after the first frame, which we pass over.
void BlfTest::weReadPythonCans()
{
    QFETCH(int, maxContainer);
    QFETCH(int, level);
    const QList<Sample> list = samples();
    QByteArray input;
    for (const Sample &s : list)
        input += pythonLine(s) + '\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("python.blf"));
    bool ok = false;
    runPython({QStringLiteral("write"), path, QString::number(maxContainer), QString::number(level)}, input, &ok);
    QVERIFY(ok);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The small container size is there to split objects, so this makes sure that several
    // containers really came out.
    if (maxContainer < 1024)
        QVERIFY(containerOffsets(bytes).size() > 2);
    const Read read = readAll(bytes);
    QVERIFY(read.unreadable.isEmpty());
    QCOMPARE(read.skipped, 1);
    COMPARE_FRAMES(read.frames, list);
}

void BlfTest::damagedFile_readsUpToDamage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("frames");    // read before the damage, their IDs 0, 1, ...
    QTest::addColumn<qint64>("offset"); // named by the one Unreadable

    // Two frames in each of three containers, a second and a half apart.
    QList<Sample> list;
    for (int i = 0; i < 6; ++i)
        list.append({T0 + (i / 2) * 1500000 + i % 2 * 1000, "can0", makeCanFrame(quint32(i), false, false, "ab")});
    const QByteArray whole = writeAll(list);
    const QList<qint64> c = containerOffsets(whole);
    // In a data function a failure returns before any row is added, which also keeps c[1] and c[2]
    // below in range.
    QCOMPARE(c.size(), 3);

    QByteArray corrupt = whole;
    // The packed stream starts at byte 32 of the container, so its first 8 bytes stay intact and
    // the damage lies further in. XOR with a value other than zero changes each byte it touches.
    for (int at = int(c[1]) + 40; at < int(c[1]) + 48; ++at)
        corrupt[at] = char(corrupt[at] ^ 0x5A);
    QByteArray pastEnd = whole;
    // Claims 64 bytes more than the file has left from this container on.
    setU32(pastEnd, c[2] + 8, quint32(whole.size() - c[2] + 64));
    QByteArray huge = whole;
    setU32(huge, c[1] + 8, 0xFFFFFFF0u);
    QByteArray hugeUnpacked = whole;
    setU32(hugeUnpacked, c[1] + 24, 0xFFFFFFFFu);
    QByteArray understated = whole;
    // One byte less than the stream unpacks to, the smallest amount by which it can be too long.
    setU32(understated, c[1] + 24, u32At(whole, c[1] + 24) - 1);
    QByteArray hugeHeader = whole;
    setU32(hugeHeader, 4, 0x7FFFFFFFu);

    const QByteArray first = object(1, 1, 2, 0, canBody(1, 0, 2, 0, "ab"));
    const QByteArray second = object(1, 1, 2, 1000000, canBody(1, 0, 2, 1, "ab"));
    QByteArray hugeInner = second;
    setU32(hugeInner, 8, 0xFFFFFF00u);

    QTest::newRow("header cut short") << whole.left(60) << 0 << qint64(0);
    QTest::newRow("header size beyond any") << hugeHeader << 0 << qint64(0);
    QTest::newRow("not a binary log") << QByteArray("(1700000000.000000) can0 123#11 R\n").repeated(3) << 0 << qint64(0);
    QTest::newRow("cut inside the second container") << whole.left(c[1] + 40) << 2 << c[1];
    // Ten bytes end in the middle of the container's size field, so not even its length can be
    // read.
    QTest::newRow("cut inside the second container's header") << whole.left(c[1] + 10) << 2 << c[1];
    QTest::newRow("corrupt zlib stream") << corrupt << 2 << c[1];
    QTest::newRow("size past the end of the file") << pastEnd << 4 << c[2];
    QTest::newRow("container of gigabytes") << huge << 2 << c[1];
    QTest::newRow("unpacked size of gigabytes") << hugeUnpacked << 2 << c[1];
    QTest::newRow("zlib stream longer than its unpacked size") << understated << 2 << c[1];
    QTest::newRow("bytes after the last container") << whole + QByteArray(20, 'x') << 6 << qint64(whole.size());
    const QByteArray header = fileHeaderAtT0();
    // The offset expected is the container's, even though the damage lies after the first object
    // inside it.
    QTest::newRow("inner object of gigabytes") << header + storedContainer(first + hugeInner) << 1 << qint64(FileHeaderBytes);
    QTest::newRow("file ends inside an inner object") << header + storedContainer(first + second.left(30)) << 1
                                                      << qint64(FileHeaderBytes);
    // The intact object behind the stray bytes is not expected: reading stops at the damage and
    // doesn't search for the next object.
    QTest::newRow("no inner object where one ends") << header + storedContainer(first + QByteArray(12, 'x') + second) << 1
                                                    << qint64(FileHeaderBytes);
}

void BlfTest::damagedFile_readsUpToDamage()
{
    QFETCH(QByteArray, file);
    QFETCH(int, frames);
    QFETCH(qint64, offset);

    QByteArray copy = file;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<LogReader> reader = blfReader(device);
    for (int i = 0; i < frames; ++i) {
        const LogReader::Item item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Frame);
        QCOMPARE(item.entry.frame.id, quint32(i));
        QCOMPARE(item.entry.frame.data, QByteArray("ab"));
    }
    const LogReader::Item damage = reader->next();
    QCOMPARE(damage.kind, LogReader::Item::Unreadable);
    // For a binary log lineNumber carries a byte offset, and the text has to name the same one.
    QCOMPARE(qint64(damage.lineNumber), offset);
    QVERIFY2(damage.text.startsWith("byte " + QByteArray::number(offset) + ": "), damage.text.constData());
    // Asked twice, since End must hold once the damage has been reported.
    QCOMPARE(reader->next().kind, LogReader::Item::End);
    QCOMPARE(reader->next().kind, LogReader::Item::End);
}

// The tests need no GUI, so a core application is enough. The class with Q_OBJECT is defined in a
// source file, which is why moc's output is included below it.
QTEST_GUILESS_MAIN(BlfTest)
#include "tst_blf.moc"
