// One pass over the bytes of a DBC file: each statement is read by the
// function of its keyword, straight from the text, with no token list and no
// line splitting. The first thing that cannot be read throws a Failure that
// parse() turns into the DbcError; nothing outside this file sees it.

#include "dbc/dbcdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <string_view>

namespace {

constexpr quint32 ExtendedFlag = 0x80000000u; // bit 31 of a BO_ ID
constexpr quint32 StandardIdMax = 0x7FF;
constexpr quint32 ExtendedIdMax = 0x1FFFFFFF;
constexpr int SignalBitsMax = 64;

struct Failure
{
    int line;
    int column;
    QString expected;
};

// Texts are mostly ASCII; the rest is UTF-8 unless it cannot be.
QString textOf(const char *begin, qsizetype size)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = quint8(begin[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(begin, int(size));
    const QString utf8 = QString::fromUtf8(begin, int(size));
    if (utf8.contains(QChar::ReplacementCharacter)
        && !QByteArray::fromRawData(begin, int(size)).contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(begin, int(size));
    return utf8;
}

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Comments and value texts are attached once every message is read, so that
// their order in the file does not matter.
struct PendingComment
{
    quint32 key;
    QString signalName; // empty: the message's own comment
    QString text;
};

struct PendingValues
{
    quint32 key;
    QString signalName;
    QMap<qint64, QString> texts;
};

class Parser
{
public:
    explicit Parser(const QByteArray &text)
        : p(text.constData())
        , end(text.constData() + text.size())
        , lineStart(p)
    {
    }

    QVector<DbcMessage> run();

private:
    using Statement = void (Parser::*)();
    struct Keyword
    {
        std::string_view name;
        Statement read;
    };
    static const Keyword keywords[];

    // The cursor
    [[noreturn]] void fail(const QString &expected) const { failAt(p, expected); }
    [[noreturn]] void failAt(const char *at, const QString &expected) const;
    void newLine()
    {
        ++line;
        lineStart = p + 1;
    }
    void skipSpace();
    void skipLineSpace();
    bool atLineEnd() const { return p == end || *p == '\n' || *p == '\r'; }

    // Tokens
    std::string_view name();
    quint64 unsignedNumber();
    qint64 integer();
    double real();
    QString string();
    void expect(char c);

    // Statements
    void readMessage();
    void readSignal();
    void readComment();
    void readValues();
    void skipVersion() { string(); }
    void skipNewSymbols();
    void skipLine();
    void skipStatement();
    Statement statementOf(std::string_view keyword) const;
    bool keywordAtLineStart() const;
    DbcSignal::Multiplex readMultiplex(DbcSignal &s);

    void finishMessage();
    void attachComments(QVector<DbcMessage> &list) const;

    const char *p;
    const char *const end;
    const char *lineStart;
    int line = 1;

    QVector<DbcMessage> messages;
    std::optional<DbcMessage> current; // the BO_ whose SG_ lines are being read
    bool keepCurrent = false;          // its ID fits a CAN frame
    QVector<PendingComment> comments;
    QVector<PendingValues> values;
};

const Parser::Keyword Parser::keywords[] = {
    {"VERSION", &Parser::skipVersion},
    {"NS_", &Parser::skipNewSymbols},
    {"BS_", &Parser::skipLine},
    {"BU_", &Parser::skipLine},
    {"BO_", &Parser::readMessage},
    {"SG_", &Parser::readSignal},
    {"CM_", &Parser::readComment},
    {"VAL_", &Parser::readValues},
    // Read over: each ends with a semicolon.
    {"VAL_TABLE_", &Parser::skipStatement},
    {"BA_DEF_", &Parser::skipStatement},
    {"BA_DEF_DEF_", &Parser::skipStatement},
    {"BA_", &Parser::skipStatement},
    {"BA_DEF_REL_", &Parser::skipStatement},
    {"BA_DEF_DEF_REL_", &Parser::skipStatement},
    {"BA_REL_", &Parser::skipStatement},
    {"BO_TX_BU_", &Parser::skipStatement},
    {"EV_", &Parser::skipStatement},
    {"ENVVAR_DATA_", &Parser::skipStatement},
    {"SGTYPE_", &Parser::skipStatement},
    {"SIG_VALTYPE_", &Parser::skipStatement},
    {"SIG_GROUP_", &Parser::skipStatement},
    {"SIG_TYPE_REF_", &Parser::skipStatement},
    {"SG_MUL_VAL_", &Parser::skipStatement},
    {"CAT_DEF_", &Parser::skipStatement},
    {"CAT_", &Parser::skipStatement},
    {"FILTER", &Parser::skipStatement},
};

void Parser::failAt(const char *at, const QString &expected) const
{
    // `at` is on the current line or at its end.
    throw Failure{line, int(at - lineStart) + 1, expected};
}

void Parser::skipSpace()
{
    for (; p < end; ++p) {
        if (*p == '\n')
            newLine();
        else if (*p != ' ' && *p != '\t' && *p != '\r')
            return;
    }
}

void Parser::skipLineSpace()
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

std::string_view Parser::name()
{
    skipSpace();
    if (p == end || !isNameStart(*p))
        fail(QCoreApplication::translate("DbcParser", "名称"));
    const char *begin = p;
    while (p < end && isNameChar(*p))
        ++p;
    return std::string_view(begin, size_t(p - begin));
}

quint64 Parser::unsignedNumber()
{
    skipSpace();
    quint64 value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || (next < end && isNameChar(*next)))
        fail(QCoreApplication::translate("DbcParser", "整数"));
    p = next;
    return value;
}

// A value-table key: negative for signed signals, up to 2^64 - 1 for unsigned ones.
qint64 Parser::integer()
{
    skipSpace();
    if (p < end && *p == '-') {
        qint64 value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || (next < end && isNameChar(*next)))
            fail(QCoreApplication::translate("DbcParser", "整数"));
        p = next;
        return value;
    }
    return qint64(unsignedNumber());
}

double Parser::real()
{
    skipSpace();
    const char *begin = p;
    while (p < end && isNumberChar(*p))
        ++p;
    const char *from = begin < p && *begin == '+' ? begin + 1 : begin;
    double value = 0;
    const auto [next, error] = std::from_chars(from, p, value);
    if (from == p || error != std::errc() || next != p)
        failAt(begin, QCoreApplication::translate("DbcParser", "数"));
    return value;
}

QString Parser::string()
{
    skipSpace();
    if (p == end || *p != '"')
        fail(QCoreApplication::translate("DbcParser", "字符串"));
    const char *open = p;
    const int openLine = line;
    const char *openLineStart = lineStart;
    const char *begin = ++p;
    bool escaped = false;
    for (; p < end && *p != '"'; ++p) {
        if (*p == '\\' && p + 1 < end && (p[1] == '"' || p[1] == '\\')) {
            escaped = true;
            ++p;
        } else if (*p == '\n') {
            newLine();
        }
    }
    if (p == end)
        throw Failure{openLine, int(open - openLineStart) + 1,
                      QCoreApplication::translate("DbcParser", "以“\"”结束的字符串")};
    const char *close = p++;
    if (!escaped)
        return textOf(begin, close - begin);
    QByteArray plain;
    plain.reserve(int(close - begin));
    for (const char *c = begin; c < close; ++c) {
        if (*c == '\\' && c + 1 < close && (c[1] == '"' || c[1] == '\\'))
            ++c;
        plain.append(*c);
    }
    return textOf(plain.constData(), plain.size());
}

void Parser::expect(char c)
{
    skipSpace();
    if (p == end || *p != c)
        fail(QCoreApplication::translate("DbcParser", "“%1”").arg(QLatin1Char(c)));
    ++p;
}

Parser::Statement Parser::statementOf(std::string_view keyword) const
{
    for (const Keyword &k : keywords) {
        if (k.name == keyword)
            return k.read;
    }
    return nullptr;
}

QVector<DbcMessage> Parser::run()
{
    for (skipSpace(); p < end; skipSpace()) {
        const char *at = p;
        if (!isNameStart(*p))
            fail(QCoreApplication::translate("DbcParser", "关键字"));
        const std::string_view keyword = name();
        const Statement read = statementOf(keyword);
        if (read != &Parser::readSignal)
            finishMessage();
        if (read == &Parser::readSignal && !current)
            failAt(at, QStringLiteral("BO_"));
        // Unknown statements are read over as the known ones that end in ';'.
        (this->*(read ? read : &Parser::skipStatement))();
    }
    finishMessage();
    attachComments(messages);
    return messages;
}

void Parser::finishMessage()
{
    if (current && keepCurrent)
        messages.append(std::move(*current));
    current.reset();
}

// BO_ 2364540158 EEC1: 8 Engine
void Parser::readMessage()
{
    const char *at = (skipSpace(), p);
    const quint64 rawId = unsignedNumber();
    if (rawId > 0xFFFFFFFFu)
        failAt(at, QCoreApplication::translate("DbcParser", "32位的ID"));
    DbcMessage m;
    m.extended = (rawId & ExtendedFlag) != 0;
    m.id = quint32(rawId) & ~ExtendedFlag;
    keepCurrent = m.id <= (m.extended ? ExtendedIdMax : StandardIdMax);
    const std::string_view n = name();
    m.name = textOf(n.data(), qsizetype(n.size()));
    expect(':');
    m.length = int(qMin<quint64>(unsignedNumber(), 0xFFFF));
    skipLineSpace();
    if (p < end && isNameStart(*p)) {
        const std::string_view t = name();
        m.transmitter = textOf(t.data(), qsizetype(t.size()));
    }
    current = std::move(m);
}

DbcSignal::Multiplex Parser::readMultiplex(DbcSignal &s)
{
    skipSpace();
    if (p < end && *p == ':')
        return DbcSignal::Multiplex::None;
    const char *at = p;
    const std::string_view mux = p < end && isNameStart(*p) ? name() : std::string_view();
    if (mux == "M")
        return DbcSignal::Multiplex::Multiplexor;
    // mN, and mNM of a multiplexor under another, taken as mN.
    std::string_view digits = mux.size() > 1 && mux.front() == 'm' ? mux.substr(1) : std::string_view();
    if (!digits.empty() && digits.back() == 'M')
        digits.remove_suffix(1);
    const auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), s.multiplexValue);
    if (digits.empty() || error != std::errc() || next != digits.data() + digits.size())
        failAt(at, QCoreApplication::translate("DbcParser", "“:”"));
    return DbcSignal::Multiplex::Multiplexed;
}

//  SG_ Temp m2 : 8|8@0- (0.5,-40) [-40|87] "degC" Vector__XXX,Gateway
void Parser::readSignal()
{
    DbcSignal s;
    const std::string_view n = name();
    s.name = textOf(n.data(), qsizetype(n.size()));
    s.multiplex = readMultiplex(s);
    expect(':');
    s.startBit = int(qMin<quint64>(unsignedNumber(), 0xFFFF));
    expect('|');
    const char *lengthAt = (skipSpace(), p);
    const quint64 length = unsignedNumber();
    if (length < 1 || length > SignalBitsMax)
        failAt(lengthAt, QCoreApplication::translate("DbcParser", "1到64的信号长度"));
    s.length = int(length);
    expect('@');
    if (p == end || (*p != '0' && *p != '1'))
        fail(QCoreApplication::translate("DbcParser", "“0”或“1”"));
    s.byteOrder = *p++ == '1' ? DbcSignal::ByteOrder::Intel : DbcSignal::ByteOrder::Motorola;
    if (p == end || (*p != '+' && *p != '-'))
        fail(QCoreApplication::translate("DbcParser", "“+”或“-”"));
    s.isSigned = *p++ == '-';
    expect('(');
    s.factor = real();
    expect(',');
    s.offset = real();
    expect(')');
    expect('[');
    s.minimum = real();
    expect('|');
    s.maximum = real();
    expect(']');
    s.unit = string();
    for (skipLineSpace(); p < end && isNameStart(*p); skipLineSpace()) {
        const std::string_view r = name();
        s.receivers.append(textOf(r.data(), qsizetype(r.size())));
        skipLineSpace();
        if (p < end && *p == ',')
            ++p;
    }
    if (!atLineEnd())
        fail(QCoreApplication::translate("DbcParser", "接收节点名称"));
    if (s.multiplex == DbcSignal::Multiplex::Multiplexor && current->multiplexorIndex < 0)
        current->multiplexorIndex = int(current->signalList.size());
    current->signalList.append(std::move(s));
}

// CM_ BO_ 123 "text";  CM_ SG_ 123 Name "text";  the others are read over.
void Parser::readComment()
{
    skipSpace();
    if (p < end && isNameStart(*p)) {
        const char *at = p;
        const std::string_view object = name();
        if (object == "BO_" || object == "SG_") {
            PendingComment c;
            c.key = quint32(unsignedNumber());
            if (object == "SG_") {
                const std::string_view n = name();
                c.signalName = textOf(n.data(), qsizetype(n.size()));
            }
            c.text = string();
            comments.append(std::move(c));
        } else if (object == "BU_" || object == "EV_") {
            name();
            string();
        } else {
            failAt(at, QCoreApplication::translate("DbcParser", "BO_、SG_、BU_、EV_或字符串"));
        }
    } else {
        string();
    }
    expect(';');
}

// VAL_ 123 Mode 0 "Idle" 1 "Run" ;  (of an environment variable: read over)
void Parser::readValues()
{
    skipSpace();
    if (p < end && isNameStart(*p)) {
        skipStatement();
        return;
    }
    PendingValues v;
    v.key = quint32(unsignedNumber());
    const std::string_view n = name();
    v.signalName = textOf(n.data(), qsizetype(n.size()));
    for (skipSpace(); p < end && *p != ';'; skipSpace()) {
        const qint64 raw = integer();
        v.texts.insert(raw, string());
    }
    expect(';');
    values.append(std::move(v));
}

// NS_ : then the names it lists, each indented on a line of its own; the
// block ends at the first line that starts with a name.
void Parser::skipNewSymbols()
{
    expect(':');
    for (skipSpace(); p < end && p != lineStart; skipSpace())
        name();
}

void Parser::skipLine()
{
    while (p < end && *p != '\n')
        ++p;
}

bool Parser::keywordAtLineStart() const
{
    const char *q = p;
    while (q < end && isNameChar(*q))
        ++q;
    return q > p && statementOf(std::string_view(p, size_t(q - p))) != nullptr;
}

// Up to and with the ';', over strings; a keyword at the start of a line
// before it means the ';' was left out.
void Parser::skipStatement()
{
    while (p < end) {
        if (*p == '"') {
            string();
        } else if (*p == ';') {
            ++p;
            return;
        } else if (*p == '\n') {
            newLine();
            ++p;
            if (keywordAtLineStart())
                fail(QCoreApplication::translate("DbcParser", "“;”"));
        } else {
            ++p;
        }
    }
    fail(QCoreApplication::translate("DbcParser", "“;”"));
}

void Parser::attachComments(QVector<DbcMessage> &list) const
{
    QHash<quint32, int> byKey;
    for (int i = 0; i < list.size(); ++i)
        byKey.insert(list[i].id | (list[i].extended ? ExtendedFlag : 0), i);
    auto signalIn = [](DbcMessage &m, const QString &signalName) -> DbcSignal * {
        for (DbcSignal &s : m.signalList) {
            if (s.name == signalName)
                return &s;
        }
        return nullptr;
    };
    for (const PendingComment &c : comments) {
        const auto found = byKey.constFind(c.key);
        if (found == byKey.constEnd())
            continue;
        DbcMessage &m = list[*found];
        if (c.signalName.isEmpty())
            m.comment = c.text;
        else if (DbcSignal *s = signalIn(m, c.signalName))
            s->comment = c.text;
    }
    for (const PendingValues &v : values) {
        const auto found = byKey.constFind(v.key);
        if (found == byKey.constEnd())
            continue;
        if (DbcSignal *s = signalIn(list[*found], v.signalName))
            s->valueTexts = v.texts;
    }
}

} // namespace

QString DbcError::text() const
{
    if (line == 0)
        return QStringLiteral("%1：%2").arg(fileName, expected);
    return QCoreApplication::translate("DbcParser", "%1 第%2行第%3列：应为%4")
        .arg(fileName)
        .arg(line)
        .arg(column)
        .arg(expected);
}

DbcLoad DbcDatabase::parse(const QByteArray &text, const QString &fileName)
{
    DbcLoad load;
    try {
        Parser parser(text);
        QVector<DbcMessage> messages = parser.run();
        for (DbcMessage &m : messages)
            load.database.insert(std::move(m));
        load.database.files.append(fileName);
    } catch (const Failure &failure) {
        load.database = DbcDatabase();
        load.error = DbcError{fileName, failure.line, failure.column, failure.expected};
    }
    return load;
}

DbcLoad DbcDatabase::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DbcLoad load;
        load.error = DbcError{QFileInfo(path).fileName(), 0, 0, file.errorString()};
        return load;
    }
    return parse(file.readAll(), QFileInfo(path).fileName());
}
