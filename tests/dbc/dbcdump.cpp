// What tests/dbc/compare_canmatrix.py checks against another decoder and
// encoder, on a DBC file:
//
//   dbcdump FILE.dbc FRAMES   decodes the frames of a file (one "ID#DATA" a
//     line, an 8-digit ID is extended, '#' starts a comment line) and prints
//     each signal listed as "line signal raw physical text", tab-separated,
//     physical (and a float's raw value) with 17 digits, text the value text
//     or nothing;
//   dbcdump --encode FILE.dbc reads lines "line ID extended NAME=VALUE..."
//     (tab-separated, ID in hex, extended 0 or 1) and prints "line DATA" of
//     each, DATA in hex, or "line !reason".

#include "dbc/dbcdecode.h"
#include "dbc/dbcencode.h"
#include "logformats/candump.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

int decodeFrames(const DbcDatabase &db, const QString &path)
{
    QFile frames(path);
    if (!frames.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s\n", qPrintable(frames.errorString()));
        return 1;
    }
    int lineNumber = 0;
    while (!frames.atEnd()) {
        const QByteArray line = frames.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::optional<CanFrame> frame = parseFrameText(line);
        const DbcMessage *message = frame ? db.message(frame->id, frame->extended) : nullptr;
        if (!message) {
            std::fprintf(stderr, "line %d: no frame of the DBC file: %s\n", lineNumber, line.constData());
            return 1;
        }
        const auto *data = reinterpret_cast<const quint8 *>(frame->data.constData());
        for (const DecodedSignal &d : decodeSignals(*message, data, frame->length())) {
            const QByteArray raw = d.signal->valueType != DbcSignal::ValueType::Integer
                ? QByteArray::number(rawNumber(*d.signal, d.rawBits), 'g', 17)
                : d.signal->isSigned ? QByteArray::number(d.raw) : QByteArray::number(d.rawBits);
            std::printf("%d\t%s\t%s\t%.17g\t%s\n", lineNumber, d.signal->name.toUtf8().constData(), raw.constData(),
                        d.physical, d.valueText.toUtf8().constData());
        }
    }
    return 0;
}

int encodeLines(const DbcDatabase &db)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    while (!in.atEnd()) {
        const QList<QByteArray> fields = in.readLine().trimmed().split('\t');
        if (fields.size() < 3)
            continue;
        const DbcMessage *m = db.message(fields[1].toUInt(nullptr, 16), fields[2] == "1");
        QVector<DbcSignalValue> values;
        for (const QByteArray &f : fields.mid(3))
            values.append(*parseSignalAssignment(QString::fromUtf8(f)));
        const DbcEncoding encoded = m ? encodeMessage(*m, values) : DbcEncoding{{}, QStringLiteral("no message")};
        std::printf("%s\t%s\n", fields[0].constData(),
                    encoded.ok() ? encoded.data.toHex().constData() : ("!" + encoded.error.toUtf8()).constData());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool encode = argc == 3 && QByteArray(argv[1]) == "--encode";
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbcdump FILE.dbc FRAMES | dbcdump --encode FILE.dbc\n");
        return 2;
    }
    const DbcLoad load = DbcDatabase::load(QString::fromLocal8Bit(argv[encode ? 2 : 1]));
    if (!load.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(load.error->text()));
        return 1;
    }
    return encode ? encodeLines(load.database) : decodeFrames(load.database, QString::fromLocal8Bit(argv[2]));
}
