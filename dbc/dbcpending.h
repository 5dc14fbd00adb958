#ifndef DBCPENDING_H
#define DBCPENDING_H

// What the parser holds of the statements that refer to messages and
// signals by ID and name, attached once the whole file is read so that their
// order in the file does not matter. Names are views into the file's text,
// which outlives them: a file of many signals makes no copy of each name.
// Inside the DBC library only.

#include "dbc/dbcdatabase.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

#include <string_view>

struct DbcPendingText // CM_ of a message or signal
{
    quint32 key;
    std::string_view signalName; // empty: the message's own comment
    QString text;
};

struct DbcPendingValues // VAL_
{
    quint32 key;
    std::string_view signalName;
    QMap<qint64, QString> texts;
};

struct DbcPendingValueType // SIG_VALTYPE_
{
    quint32 key;
    std::string_view signalName;
    DbcSignal::ValueType type;
    DbcError where; // the warning, should the signal's length not fit the type
};

struct DbcPendingMultiplex // SG_MUL_VAL_
{
    quint32 key;
    std::string_view signalName;
    std::string_view multiplexorName;
    QVector<DbcSignal::Range> ranges;
};

// BA_ of a message (signalName empty) or signal: its value as the file
// writes it, a string's without the quotes.
struct DbcPendingAttribute
{
    std::string_view name;
    quint32 key;
    std::string_view signalName;
    QString value;
};

struct DbcPending
{
    QVector<DbcPendingText> comments;
    QVector<DbcPendingValues> values;
    QVector<DbcPendingValueType> valueTypes;
    QVector<DbcPendingMultiplex> multiplexing;
    QVector<DbcPendingAttribute> attributes;
    QHash<QString, QString> attributeDefaults; // BA_DEF_DEF_
};

// Attaches everything pending to `messages`, adding a warning for what
// cannot be applied.
void resolveDbcPending(QVector<DbcMessage> &messages, const DbcPending &pending, QVector<DbcError> &warnings);

constexpr quint32 DbcExtendedFlag = 0x80000000u; // bit 31 of a BO_ ID

inline quint32 dbcKey(const DbcMessage &m)
{
    return m.id | (m.extended ? DbcExtendedFlag : 0u);
}

#endif // DBCPENDING_H
