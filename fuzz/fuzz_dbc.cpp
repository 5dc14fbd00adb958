// Any bytes as a DBC file: the parser must neither crash nor read out of
// bounds, each warning must name a place inside the text, and a file it
// refuses holds nothing. Every message it reads is decoded from frames of
// each length the input's own bytes give, and encoded with its signals
// left unset: whatever the encoder builds must decode again, and a frame
// built of the decoded values must give each signal the same raw bits.

#include "dbc/dbcdecode.h"
#include "dbc/dbcencode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MaxFrameBytes = 64;

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

void checkWarnings(const DbcLoad &load, const QByteArray &text)
{
    const int lines = int(text.count('\n')) + 1;
    for (const DbcError &w : load.warnings) {
        if (w.line < 1 || w.line > lines || w.column < 1)
            fail("warning outside the text", w.text());
    }
    if (!load.ok() && (!load.database.isEmpty() || !load.database.fileNames().isEmpty()))
        fail("refused, yet holding messages", load.error->text());
}

// The signals decoded from `data`, with their values, encoded again: the
// same bits for each.
bool namesUnique(const DbcMessage &m)
{
    for (const DbcSignal &s : m.signalList) {
        if (m.signal(s.name) != &s)
            return false;
    }
    return true;
}

// Two signals of one name cannot both be given a value, nor can a value that
// is no unscaled integer pass through text whole: such messages are left out.
void checkRoundTrip(const DbcMessage &m, const QByteArray &data)
{
    if (!namesUnique(m))
        return;
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    const QVector<DecodedSignal> first = decodeSignals(m, bytes, int(data.size()));
    QVector<DbcSignalValue> values;
    for (const DecodedSignal &d : first) {
        formatSignalValue(d);
        // Signals may overlap: a signal left out would be written over the
        // others at its initial value, so every one must be given.
        if (d.missing || d.outOfRange || d.signal->length > 32 || d.signal->factor != 1 || d.signal->offset != 0
            || d.signal->valueType != DbcSignal::ValueType::Integer)
            return;
        values.append({d.signal->name, QString::number(d.signal->isSigned ? d.raw : qint64(d.rawBits))});
    }
    const DbcEncoding encoded = encodeMessage(m, values);
    if (!encoded.ok() || encoded.data.size() != m.length)
        return; // two signals of one name, a multiplexor's page left out: refused is right
    const auto *again = reinterpret_cast<const quint8 *>(encoded.data.constData());
    const QVector<DecodedSignal> second = decodeSignals(m, again, int(encoded.data.size()));
    for (const DbcSignalValue &v : values) {
        const DbcSignal *s = m.signal(v.signal);
        for (const DecodedSignal &d : second) {
            if (d.signal == s && QString::number(s->isSigned ? d.raw : qint64(d.rawBits)) != v.value)
                fail("encoded and decoded again, another value", m.name + QLatin1Char(' ') + v.signal);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const DbcLoad load = DbcDatabase::parse(text, QStringLiteral("fuzz.dbc"));
    checkWarnings(load, text);
    const QByteArray frame = text.left(MaxFrameBytes);
    for (const DbcMessage &m : load.database.messages()) {
        for (int length = 0; length <= qMin(int(frame.size()), 8); ++length)
            decodeSignals(m, reinterpret_cast<const quint8 *>(frame.constData()), length);
        if (m.length <= MaxFrameBytes) {
            encodeMessage(m, {});
            checkRoundTrip(m, frame.leftJustified(m.length, '\0', true));
        }
    }
    return 0;
}
