// Decodes the frames of a file (one "ID#DATA" a line, an 8-digit ID is
// extended, '#' starts a comment line) with a DBC file and prints each
// signal listed as "line signal raw physical text", tab-separated, physical
// with 17 digits, text the value text or nothing: what
// tests/dbc/compare_canmatrix.py checks against another decoder.

#include "dbc/dbcdecode.h"
#include "logformats/candump.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbcdump FILE.dbc FRAMES\n");
        return 2;
    }
    const DbcLoad load = DbcDatabase::load(QString::fromLocal8Bit(argv[1]));
    if (!load.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(load.error->text()));
        return 1;
    }
    QFile frames(QString::fromLocal8Bit(argv[2]));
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
        const DbcMessage *message = frame ? load.database.message(frame->id, frame->extended) : nullptr;
        if (!message) {
            std::fprintf(stderr, "line %d: no frame of the DBC file: %s\n", lineNumber, line.constData());
            return 1;
        }
        const auto *data = reinterpret_cast<const quint8 *>(frame->data.constData());
        for (const DecodedSignal &d : decodeSignals(*message, data, frame->length())) {
            const QByteArray raw = d.signal->isSigned ? QByteArray::number(d.raw) : QByteArray::number(d.rawBits);
            std::printf("%d\t%s\t%s\t%.17g\t%s\n", lineNumber, qPrintable(d.signal->name), raw.constData(),
                        d.physical, d.valueText.toUtf8().constData());
        }
    }
    return 0;
}
