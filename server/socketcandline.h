#ifndef SOCKETCANDLINE_H
#define SOCKETCANDLINE_H

// The lines of the socketcand protocol as text alone: what a client may
// write, read into values, and what the server writes back. Each message
// stands between "<" and ">", its words apart by spaces:
//
//   < open can0 >                      the bus, one of can0 to can4
//   < rawmode > < bcmmode > < controlmode > < echo >
//   < send ID DLC BYTE... >            ID in hex: 8 digits an extended one
//   < add SECS USECS ID DLC BYTE... >  a frame sent every SECS.USECS
//   < update ID DLC BYTE... >          a cyclic frame's data, its timing kept
//   < delete ID >
//   < statistics MS >                  0: none
//
// Bytes are one or two hex digits each. To the client go "< hi >", "< ok >",
// "< echo >", "< error TEXT >", "< frame ID SECS.USECS HEX >" with the
// data as one block of hex digits, and "< stat RBYTES RPACKETS TBYTES TPACKETS >".

#include "protocol/canframe.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The longest message a client may write, "<" and ">" included: the longest
// the protocol has ("add" with the largest times and 8 bytes) is about 60
// characters, and clients pad with spaces.
constexpr int LongestClientLine = 256; // bytes
// Where a name of a bus ends, as the protocol bounds it.
constexpr int LongestBusName = 16; // characters

struct ClientLine
{
    enum class Kind { Open, RawMode, BcmMode, ControlMode, Echo, Send, Add, Update, Delete, Statistics };

    Kind kind = Kind::Echo;
    QByteArray bus;       // Open
    CanFrame frame;       // Send, Add, Update; Delete only its ID
    qint64 periodUs = 0;  // Add
    int statisticsMs = 0; // Statistics
};

// A message read, or why it cannot be: the error text the client gets.
struct ParsedClientLine
{
    std::optional<ClientLine> line;
    QByteArray error;
};

// The messages of a client's byte stream, however its reads cut them. Each
// stands between "<" and ">"; what else stands between them but spaces is
// an error, and a message longer than LongestClientLine is refused to its
// end: no more than that is ever held.
class ClientMessages
{
public:
    struct Piece
    {
        QByteArray message; // "<" to ">"; empty for an error
        QByteArray error;
    };

    void append(const QByteArray &bytes) { buffer += bytes; }
    // The next message or error; nothing until more bytes come.
    std::optional<Piece> next();
    int buffered() const { return int(buffer.size()) - at; }

private:
    QByteArray buffer;
    int at = 0; // where the bytes not yet taken begin
    bool skippingLongLine = false;
    bool skippingText = false;
};

// `message` from its "<" to its ">", both included.
ParsedClientLine parseClientLine(const QByteArray &message);

// The messages to the client.
QByteArray frameMessage(const CanFrame &frame);
QByteArray errorMessage(const QByteArray &text);
QByteArray statisticsMessage(quint64 rxBytes, quint64 rxPackets, quint64 txBytes, quint64 txPackets);
// A send as a client writes it, one hex byte a word: what parseClientLine reads back.
QByteArray sendMessage(const CanFrame &frame);

#endif // SOCKETCANDLINE_H
