// Any bytes a socketcand client can write, in reads cut where the first
// byte says: the stream gives the same messages and errors read whole and
// cut, holds no more than a message once all is taken, and every message it gives is
// within bounds. Whatever the parser takes as a frame is a CAN frame within
// bounds and reads back, written as a client writes it, as the same frame.
// Anything else aborts.

#include "server/socketcandline.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

QList<QByteArray> piecesOf(ClientMessages &messages)
{
    QList<QByteArray> pieces;
    while (const std::optional<ClientMessages::Piece> piece = messages.next()) {
        if (piece->message.size() > LongestClientLine)
            std::abort();
        pieces.append(piece->message.isEmpty() ? "!" + piece->error : piece->message);
    }
    // Once all is taken, what waits is the start of one message.
    if (messages.buffered() > LongestClientLine)
        std::abort();
    return pieces;
}

bool withinBounds(const CanFrame &frame)
{
    return frame.length() <= 8 && frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu);
}

void checkMessage(const QByteArray &message)
{
    const ParsedClientLine parsed = parseClientLine(message);
    if (!parsed.line) {
        if (parsed.error.isEmpty())
            std::abort();
        return;
    }
    using Kind = ClientLine::Kind;
    const Kind kind = parsed.line->kind;
    if (kind != Kind::Send && kind != Kind::Add && kind != Kind::Update)
        return;
    const CanFrame &frame = parsed.line->frame;
    if (!withinBounds(frame) || parsed.line->periodUs < 0)
        std::abort();
    const ParsedClientLine again = parseClientLine(sendMessage(frame));
    if (!again.line || !(again.line->frame == frame))
        std::abort();
    frameMessage(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    const int cut = qMin(int(data[0]), int(stream.size()));

    ClientMessages whole;
    whole.append(stream);
    const QList<QByteArray> pieces = piecesOf(whole);
    ClientMessages twoReads;
    twoReads.append(stream.left(cut));
    QList<QByteArray> cutPieces = piecesOf(twoReads);
    twoReads.append(stream.mid(cut));
    cutPieces += piecesOf(twoReads);
    if (cutPieces != pieces || twoReads.buffered() != whole.buffered())
        std::abort();
    for (const QByteArray &piece : pieces)
        if (piece.startsWith('<'))
            checkMessage(piece);
    return 0;
}
