#ifndef DBCDATABASE_H
#define DBCDATABASE_H

// CAN messages and their signals as a DBC file describes them, read by a
// small parser of the constructs a decoder needs:
//
//   BO_ 2364540158 EEC1: 8 Engine           message (bit 31: extended ID)
//    SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX
//    SG_ Mode M : 0|4@1+ (1,0) [0|15] "" Vector__XXX        multiplexor
//    SG_ Temp m2 : 8|8@0- (0.5,-40) [-40|87] "degC" Vector__XXX  when Mode is 2
//   CM_ BO_ 2364540158 "Electronic engine controller 1";
//   CM_ SG_ 2364540158 EngineSpeed "Actual \"engine\" speed";
//   VAL_ 2364540158 Mode 0 "Idle" 1 "Run" ;
//
// Everything else (VERSION, NS_, BS_, BU_, BA_DEF_, BA_, BA_DEF_DEF_,
// VAL_TABLE_, SIG_VALTYPE_, BO_TX_BU_, EV_, SIG_GROUP_, SG_MUL_VAL_, network
// and node comments, ...) is read over and left out. Texts (names, units,
// comments, value texts) are taken as UTF-8, or as Latin-1 where they are not
// valid UTF-8. A BO_ whose ID fits no CAN frame (such as the pseudo-message
// 0xC0000000 that some tools write for signals of no message) is read and
// dropped.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <optional>

struct DbcSignal
{
    enum class ByteOrder : quint8 { Intel, Motorola };                // @1, @0
    enum class Multiplex : quint8 { None, Multiplexor, Multiplexed }; // "", M, mN

    QString name;
    // As the file writes it: Intel, the least significant bit; Motorola, the
    // most significant bit, both in the numbering bit (byte * 8 + bit in byte).
    int startBit = 0;
    int length = 1; // bits, 1 to 64
    ByteOrder byteOrder = ByteOrder::Intel;
    bool isSigned = false; // two's complement
    double factor = 1;
    double offset = 0;
    double minimum = 0; // both 0: no range given
    double maximum = 0;
    QString unit;
    QStringList receivers;
    Multiplex multiplex = Multiplex::None;
    quint64 multiplexValue = 0; // the N of mN
    QString comment;
    // VAL_ texts by raw value: the two's-complement value for a signed
    // signal, the bits for an unsigned one.
    QMap<qint64, QString> valueTexts;
};

struct DbcMessage
{
    quint32 id = 0; // without the extended flag of bit 31
    bool extended = false;
    QString name;
    int length = 0; // the data length the file gives
    QString transmitter;
    QString comment;
    QVector<DbcSignal> signalList; // in the file's order
    int multiplexorIndex = -1;     // into signalList; -1 when not multiplexed
};

// Where and why a file could not be read. Line and column count from 1;
// both are 0 when the file itself could not be read.
struct DbcError
{
    QString fileName;
    int line = 0;
    int column = 0;
    QString expected; // what the parser looked for there, as the user reads it
    // One line for the user: "car.dbc 第12行第7列：应为“:”".
    QString text() const;
};

struct DbcLoad;

// The messages of one or more DBC files, found by ID in constant time. Pointers
// it hands out stay valid until the next add().
class DbcDatabase
{
public:
    // The whole file or nothing: a file with a syntax error gives the error
    // and an empty database.
    static DbcLoad parse(const QByteArray &text, const QString &fileName);
    // The file at `path`, named by its name without the folder.
    static DbcLoad load(const QString &path);

    // Takes in the messages of `more`. A message whose ID (and ID type) is
    // already here is replaced by the one of `more`, so that a file loaded
    // later corrects one loaded before; returns how many were replaced.
    int add(const DbcDatabase &more);

    const DbcMessage *message(quint32 id, bool extended) const;
    const QVector<DbcMessage> &messages() const { return messageList; }
    // The files taken in, in order.
    const QStringList &fileNames() const { return files; }
    bool isEmpty() const { return messageList.isEmpty(); }

private:
    // Adds or replaces one message; true when it replaced one.
    bool insert(DbcMessage message);
    static constexpr quint32 ExtendedFlag = 0x80000000u; // in the key as in a BO_ ID
    static quint32 key(quint32 id, bool extended) { return id | (extended ? ExtendedFlag : 0u); }
    QVector<DbcMessage> messageList;
    QHash<quint32, int> indexByKey; // into messageList
    QStringList files;
};

struct DbcLoad
{
    DbcDatabase database;
    std::optional<DbcError> error;
    bool ok() const { return !error.has_value(); }
};

#endif // DBCDATABASE_H
