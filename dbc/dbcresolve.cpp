// The statements that name a message or signal, applied once all are read.

#include "dbc/dbcpending.h"
#include "dbc/dbctext.h"

#include <QCoreApplication>

#include <limits>

namespace {

constexpr std::string_view MessageLongName = "SystemMessageLongSymbol";
constexpr std::string_view SignalLongName = "SystemSignalLongSymbol";
const QString CycleTime = QStringLiteral("GenMsgCycleTime");
const QString StartValue = QStringLiteral("GenSigStartValue");
constexpr std::string_view CycleTimeName = "GenMsgCycleTime";
constexpr std::string_view StartValueName = "GenSigStartValue";

// A name as the file writes it against one as read: in place where the
// bytes are ASCII, as they nearly always are. UTF-8 is never shorter than
// the text it encodes; Windows-1252 is as long.
bool sameName(const QString &name, std::string_view raw)
{
    if (qsizetype(raw.size()) < name.size())
        return false;
    if (qsizetype(raw.size()) == name.size() && name == QLatin1String(raw.data(), int(raw.size())))
        return true;
    for (char c : raw) {
        if (quint8(c) >= 0x80)
            return name == dbcText(raw.data(), qsizetype(raw.size()));
    }
    return false;
}

// A file's period in whole ms; one no int holds (or not a number) is no
// period anyone can mean, and converting it would be undefined.
int cycleTimeOf(const QString &text)
{
    const double ms = text.toDouble();
    if (!(ms > 0))
        return 0;
    return ms < double(std::numeric_limits<int>::max()) ? int(ms) : std::numeric_limits<int>::max();
}

constexpr int SingleBits = 32;
constexpr int DoubleBits = 64;

class Resolver
{
public:
    Resolver(QVector<DbcMessage> &list, QVector<DbcError> &w)
        : messages(list)
        , warnings(w)
    {
        for (int i = 0; i < messages.size(); ++i)
            byKey.insert(dbcKey(messages[i]), i);
    }

    DbcMessage *message(quint32 key)
    {
        const auto found = byKey.constFind(key);
        return found == byKey.constEnd() ? nullptr : &messages[*found];
    }

    // Statements about signals mostly come in the order of the signals: the
    // search starts after the one found last.
    int signalIndex(const DbcMessage &m, std::string_view name)
    {
        const int n = int(m.signalList.size());
        const int from = &m == lastMessage ? lastIndex + 1 : 0;
        for (int k = 0; k < n; ++k) {
            const int i = (from + k) % n;
            if (sameName(m.signalList.at(i).name, name)) {
                lastMessage = &m;
                lastIndex = i;
                return i;
            }
        }
        return -1;
    }

    DbcSignal *signal(quint32 key, std::string_view name)
    {
        DbcMessage *m = message(key);
        const int i = m ? signalIndex(*m, name) : -1;
        return i < 0 ? nullptr : &m->signalList[i];
    }

    void applyDefaults(const QHash<QString, QString> &defaults);
    void applyMultiplexing(const QVector<DbcPendingMultiplex> &list);
    void applyValueTypes(const QVector<DbcPendingValueType> &list);
    void applyAttributes(const QVector<DbcPendingAttribute> &list, bool names);

    QVector<DbcMessage> &messages;
    QVector<DbcError> &warnings;
    QHash<quint32, int> byKey;
    const DbcMessage *lastMessage = nullptr;
    int lastIndex = -1;
};

void Resolver::applyDefaults(const QHash<QString, QString> &defaults)
{
    const int cycle = cycleTimeOf(defaults.value(CycleTime));
    const double start = defaults.value(StartValue).toDouble();
    for (DbcMessage &m : messages) {
        m.cycleTimeMs = cycle;
        for (DbcSignal &s : m.signalList)
            s.startValue = start;
    }
}

// mN signals are decided by the message's multiplexor, unless SG_MUL_VAL_
// names another and the values.
void Resolver::applyMultiplexing(const QVector<DbcPendingMultiplex> &list)
{
    for (DbcMessage &m : messages) {
        for (DbcSignal &s : m.signalList) {
            if (s.multiplex != DbcSignal::Multiplex::Multiplexed)
                continue;
            s.multiplexorIndex = m.multiplexorIndex;
            s.multiplexRanges = {DbcSignal::Range{s.multiplexValue, s.multiplexValue}};
        }
    }
    for (const DbcPendingMultiplex &x : list) {
        DbcMessage *m = message(x.key);
        const int i = m ? signalIndex(*m, x.signalName) : -1;
        const int by = m ? signalIndex(*m, x.multiplexorName) : -1;
        if (i < 0 || by < 0 || i == by)
            continue;
        DbcSignal &s = m->signalList[i];
        s.multiplex = DbcSignal::Multiplex::Multiplexed;
        s.multiplexorIndex = by;
        s.multiplexRanges = x.ranges;
    }
}

void Resolver::applyValueTypes(const QVector<DbcPendingValueType> &list)
{
    for (const DbcPendingValueType &t : list) {
        DbcSignal *s = signal(t.key, t.signalName);
        if (!s)
            continue;
        const int bits = t.type == DbcSignal::ValueType::Float ? SingleBits : DoubleBits;
        if (t.type != DbcSignal::ValueType::Integer && s->length != bits) {
            DbcError w = t.where;
            w.expected = QCoreApplication::translate("DbcParser", "%1位的信号").arg(bits);
            warnings.append(w);
            continue;
        }
        s->valueType = t.type;
    }
}

// The values first, by the names the other statements use; the long names
// last.
void Resolver::applyAttributes(const QVector<DbcPendingAttribute> &list, bool names)
{
    for (const DbcPendingAttribute &a : list) {
        if (a.signalName.empty()) {
            DbcMessage *m = message(a.key);
            if (!m)
                continue;
            if (names && a.name == MessageLongName && !a.value.isEmpty())
                m->name = a.value;
            else if (!names && a.name == CycleTimeName)
                m->cycleTimeMs = cycleTimeOf(a.value);
            continue;
        }
        DbcSignal *s = signal(a.key, a.signalName);
        if (!s)
            continue;
        if (names && a.name == SignalLongName && !a.value.isEmpty())
            s->name = a.value;
        else if (!names && a.name == StartValueName)
            s->startValue = a.value.toDouble();
    }
}

} // namespace

void resolveDbcPending(QVector<DbcMessage> &messages, const DbcPending &pending, QVector<DbcError> &warnings)
{
    Resolver r(messages, warnings);
    for (const DbcPendingText &c : pending.comments) {
        if (c.signalName.empty()) {
            if (DbcMessage *m = r.message(c.key))
                m->comment = c.text;
        } else if (DbcSignal *s = r.signal(c.key, c.signalName)) {
            s->comment = c.text;
        }
    }
    for (const DbcPendingValues &v : pending.values) {
        if (DbcSignal *s = r.signal(v.key, v.signalName))
            s->valueTexts = v.texts;
    }
    r.applyDefaults(pending.attributeDefaults);
    r.applyMultiplexing(pending.multiplexing);
    r.applyValueTypes(pending.valueTypes);
    r.applyAttributes(pending.attributes, false);
    r.applyAttributes(pending.attributes, true);
}
