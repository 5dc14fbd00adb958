#ifndef DBCDATABASE_H
#define DBCDATABASE_H

// CAN messages and their signals as a DBC file describes them:
//
//   BO_ 2364540158 EEC1: 8 Engine           message (bit 31: extended ID)
//    SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX
//    SG_ Mode M : 0|4@1+ (1,0) [0|15] "" Vector__XXX        multiplexor
//    SG_ Temp m2 : 8|8@0- (0.5,-40) [-40|87] "degC" Vector__XXX  when Mode is 2
//   CM_ BO_ 2364540158 "Electronic engine controller 1";
//   VAL_ 2364540158 Mode 0 "Idle" 1 "Run" ;
//   SIG_VALTYPE_ 2364540158 Temp : 1;            IEEE float (2: double)
//   SG_MUL_VAL_ 2364540158 Temp Mode 2-2, 5-7;   valid for several values
//   BA_ "GenMsgCycleTime" BO_ 2364540158 100;    and the long names,
//                                                GenSigStartValue
//
// The parser recovers per statement: what it cannot read is skipped with a
// warning and the rest loads, as files written by many tools need. Texts are
// UTF-8, or Windows-1252 where they are not valid UTF-8.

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
    enum class ValueType : quint8 { Integer, Float, Double };         // SIG_VALTYPE_ 0, 1, 2
    struct Range                                                      // of multiplexor values, both included
    {
        quint64 from = 0;
        quint64 to = 0;
    };

    // What decoding reads of every signal comes first, together: a frame's
    // signals then share few cache lines.
    //
    // As the file writes it: Intel, the least significant bit; Motorola, the
    // most significant bit, both in the numbering bit (byte * 8 + bit in byte).
    int startBit = 0;
    int length = 1; // bits, 1 to 64
    ByteOrder byteOrder = ByteOrder::Intel;
    bool isSigned = false;                    // two's complement
    ValueType valueType = ValueType::Integer; // Float: 32 bits, Double: 64
    Multiplex multiplex = Multiplex::None;
    // mNM: multiplexed itself, and the multiplexor of others (SG_MUL_VAL_).
    bool alsoMultiplexor = false;
    // The multiplexor deciding a Multiplexed signal (into signalList), and
    // the values for which it is there: SG_MUL_VAL_'s, else N alone.
    int multiplexorIndex = -1;
    double factor = 1;
    double offset = 0;
    double minimum = 0; // both 0: no range given
    double maximum = 0;
    // VAL_ texts by raw value: the two's-complement value for a signed
    // signal, the bits for an unsigned one.
    QMap<qint64, QString> valueTexts;
    QVector<Range> multiplexRanges;
    QString name;
    QString unit;
    QStringList receivers;
    quint64 multiplexValue = 0; // the N of mN
    // GenSigStartValue: the raw value an encoder gives a signal left unset.
    double startValue = 0;
    QString comment;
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
    int cycleTimeMs = 0;           // GenMsgCycleTime; 0 when not periodic
    const DbcSignal *signal(const QString &signalName) const;
};

// Where and why a file could not be read. Line and column count from 1;
// both are 0 when the file itself could not be read.
struct DbcError
{
    QString fileName;
    int line = 0;
    int column = 0;
    QString expected; // what the parser looked for there, as the user reads it
    QString skipped;  // of a warning: the start of what was read over
    // One line for the user: "car.dbc 第12行第7列：应为“:”", and of a
    // warning "，跳过“BO_ 1 A 8”".
    QString text() const;
};

struct DbcLoad;

// The messages of one or more DBC files, found by ID in constant time. Pointers
// it hands out stay valid until the next add().
class DbcDatabase
{
public:
    // What can be read of the file, with a warning for each statement read
    // over; a file with no message that can be read gives an error (its
    // first warning) and an empty database.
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
    QVector<DbcError> warnings; // in the file's order
    bool ok() const { return !error.has_value(); }
};

#endif // DBCDATABASE_H
