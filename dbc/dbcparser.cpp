// One pass over the bytes of a DBC file: each statement is read by the
// function of its keyword, straight from the text, with no token list and no
// line splitting. What cannot be read throws a Failure; run() makes it a
// warning, reads over the rest of the statement and goes on with the next,
// so that one statement no tool but its writer reads costs only itself.

#include "dbc/dbcdatabase.h"
#include "dbc/dbcpending.h"
#include "dbc/dbctext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <string_view>
#include <unordered_map>

namespace {

constexpr quint32 StandardIdMax = 0x7FF;
constexpr quint32 ExtendedIdMax = 0x1FFFFFFF;
// Where tools put the signals of no message; no frame, so read over quietly.
constexpr quint64 LooseSignalsId = 0xC0000000u;
constexpr int SignalBitsMax = 64;
constexpr int SkippedShown = 40; // characters of a skipped statement in its warning
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

struct Failure
{
    int line;
    int column;
    QString expected;
};

// Names as DBC files really write them: digits first too, and non-ASCII
// letters in UTF-8 or a code page.
constexpr bool nameByte(int b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || (b >= '0' && b <= '9') || b >= 0x80;
}

// The tokenizer asks of every byte: a table.
struct NameBytes
{
    bool of[256] = {};
    constexpr NameBytes()
    {
        for (int b = 0; b < 256; ++b)
            of[b] = nameByte(b);
    }
};
constexpr NameBytes NameTable;

bool isNameChar(char c)
{
    return NameTable.of[quint8(c)];
}

bool isKeywordStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// The start of what a warning reads over, on one line.
QString shortened(const char *from, const char *to)
{
    QString text = dbcText(from, qsizetype(to - from)).simplified();
    if (text.size() > SkippedShown)
        text = text.left(SkippedShown) + QChar(0x2026);
    return text;
}

QString textOf(std::string_view s)
{
    return dbcText(s.data(), qsizetype(s.size()));
}

class Parser
{
public:
    Parser(const QByteArray &text, const QString &file)
        : p(text.constData())
        , end(text.constData() + text.size())
        , lineStart(p)
        , fileName(file)
    {
    }

    QVector<DbcMessage> run();
    QVector<DbcError> warnings;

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
    // A place in the text, taken while the cursor is on its line.
    struct Place
    {
        int line;
        int column;
    };
    Place placeOf(const char *at) const { return Place{line, int(at - lineStart) + 1}; }
    void warnAt(Place at, const QString &expected, const char *from, const char *to);
    void newLine()
    {
        ++line;
        lineStart = p + 1;
    }
    void skipSpace();
    void skipLineSpace();
    void skipToLineEnd();
    bool atKeyword() const;
    bool atKeywordOfLine() const;
    void recover(const Failure &failure, const char *statement, bool message);

    // Tokens
    std::string_view name();
    quint64 unsignedNumber();
    qint64 integer();
    double real();
    QString string();
    void expect(char c);
    bool optional(char c);

    // Statements
    void statement(const char *at);
    void readMessage();
    void readSignal();
    void readComment();
    void readValues();
    void readValueTable();
    void readValuePairs(QMap<qint64, QString> &texts);
    void readAttribute();
    void readAttributeDefault();
    void readValueType();
    void readMultiplexValues();
    void skipVersion() { string(); }
    void skipNewSymbols();
    void skipNodes();
    void skipLine() { skipToLineEnd(); }
    void skipStatement();
    Statement statementOf(std::string_view keyword) const;
    void readMultiplex(DbcSignal &s);
    void readReceivers(DbcSignal &s);
    QString attributeValue();
    const QString &shared(std::string_view text);
    QString sharedString();
    std::string_view attributeName();

    void finishMessage();

    const char *p;
    const char *const end;
    const char *lineStart;
    int line = 1;
    const QString fileName;

    QVector<DbcMessage> messages;
    std::optional<DbcMessage> current; // the BO_ whose SG_ lines are being read
    bool keepCurrent = false;          // its ID fits a CAN frame
    bool inDroppedMessage = false;     // SG_ lines of a BO_ not read are read over
    DbcPending pending;
    // Node names and units recur on every signal: one QString each, shared.
    std::unordered_map<std::string_view, QString> sharedTexts;
};

const Parser::Keyword Parser::keywords[] = {
    // The most frequent first: the table is searched in order.
    {"SG_", &Parser::readSignal},
    {"CM_", &Parser::readComment},
    {"BO_", &Parser::readMessage},
    {"BA_", &Parser::readAttribute},
    {"VAL_", &Parser::readValues},
    {"VERSION", &Parser::skipVersion},
    {"NS_", &Parser::skipNewSymbols},
    {"BS_", &Parser::skipLine},
    {"BU_", &Parser::skipNodes},
    {"VAL_TABLE_", &Parser::readValueTable},
    {"BA_DEF_", &Parser::skipStatement},
    {"BA_DEF_DEF_", &Parser::readAttributeDefault},
    {"SIG_VALTYPE_", &Parser::readValueType},
    {"SG_MUL_VAL_", &Parser::readMultiplexValues},
    // Read over: each ends with a semicolon.
    {"BA_DEF_REL_", &Parser::skipStatement},
    {"BA_DEF_DEF_REL_", &Parser::skipStatement},
    {"BA_REL_", &Parser::skipStatement},
    {"BA_DEF_SGTYPE_", &Parser::skipStatement},
    {"BA_SGTYPE_", &Parser::skipStatement},
    {"BO_TX_BU_", &Parser::skipStatement},
    {"BU_SG_REL_", &Parser::skipStatement},
    {"BU_EV_REL_", &Parser::skipStatement},
    {"BU_BO_REL_", &Parser::skipStatement},
    {"EV_", &Parser::skipStatement},
    {"ENVVAR_DATA_", &Parser::skipStatement},
    {"SGTYPE_", &Parser::skipStatement},
    {"SGTYPE_VAL_", &Parser::skipStatement},
    {"SIG_GROUP_", &Parser::skipStatement},
    {"SIG_TYPE_REF_", &Parser::skipStatement},
    {"SIGTYPE_VALTYPE_", &Parser::skipStatement},
    {"CAT_DEF_", &Parser::skipStatement},
    {"CAT_", &Parser::skipStatement},
    {"FILTER", &Parser::skipStatement},
};

void Parser::failAt(const char *at, const QString &expected) const
{
    // `at` is on the current line or at its end.
    throw Failure{line, int(at - lineStart) + 1, expected};
}

void Parser::warnAt(Place at, const QString &expected, const char *from, const char *to)
{
    warnings.append(DbcError{fileName, at.line, at.column, expected, shortened(from, to)});
}

void Parser::skipSpace()
{
    for (; p < end; ++p) {
        if (*p == '\n') {
            newLine();
        } else if (*p == '/' && p + 1 < end && p[1] == '/') {
            skipToLineEnd();
            if (p == end)
                return;
            newLine();
        } else if (*p != ' ' && *p != '\t' && *p != '\r') {
            return;
        }
    }
}

void Parser::skipLineSpace()
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

void Parser::skipToLineEnd()
{
    while (p < end && *p != '\n')
        ++p;
}

// A known keyword at the cursor, followed by no more name.
bool Parser::atKeyword() const
{
    const char *q = p;
    while (q < end && isNameChar(*q))
        ++q;
    return q > p && statementOf(std::string_view(p, size_t(q - p))) != nullptr;
}

// A keyword with only indentation before it on its line.
bool Parser::atKeywordOfLine() const
{
    for (const char *q = lineStart; q < p; ++q) {
        if (*q != ' ' && *q != '\t')
            return false;
    }
    return atKeyword();
}

const QString &Parser::shared(std::string_view text)
{
    auto found = sharedTexts.find(text);
    if (found == sharedTexts.end())
        found = sharedTexts.emplace(text, textOf(text)).first;
    return found->second;
}

// A string, shared with the same text before: units recur. One with
// escapes or over lines is read as any other.
QString Parser::sharedString()
{
    skipSpace();
    if (p == end || *p != '"')
        return string();
    const char *q = p + 1;
    while (q < end && *q != '"' && *q != '\\' && *q != '\n')
        ++q;
    if (q == end || *q != '"')
        return string();
    const std::string_view text(p + 1, size_t(q - p - 1));
    p = q + 1;
    return shared(text);
}

std::string_view Parser::name()
{
    skipSpace();
    if (p == end || !isNameChar(*p))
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

// Factors, offsets and ranges are mostly short decimals ("0.125", "-40"): a
// mantissa of at most 15 digits over a power of ten is exact in a double,
// and its one division rounds correctly, as a full reading would.
std::optional<double> shortDecimal(const char *begin, const char *end)
{
    constexpr int MantissaDigits = 15;
    constexpr double PowersOfTen[MantissaDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *c = begin;
    const bool negative = c < end && *c == '-';
    if (c < end && (*c == '-' || *c == '+'))
        ++c;
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; c < end; ++c) {
        if (*c == '.' && decimals < 0) {
            decimals = 0;
        } else if (*c >= '0' && *c <= '9' && digits < MantissaDigits) {
            mantissa = mantissa * 10 + (*c - '0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double value = double(mantissa) / PowersOfTen[qMax(0, decimals)];
    return negative ? -value : value;
}

double Parser::real()
{
    skipSpace();
    const char *begin = p;
    while (p < end && isNumberChar(*p))
        ++p;
    if (const std::optional<double> quick = shortDecimal(begin, p))
        return *quick;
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
    if (p == end) {
        // Read on from the line of the quote: a stray one takes no more.
        p = open;
        line = openLine;
        lineStart = openLineStart;
        fail(QCoreApplication::translate("DbcParser", "以“\"”结束的字符串"));
    }
    const char *close = p++;
    if (!escaped)
        return dbcText(begin, close - begin);
    QByteArray plain(int(close - begin), Qt::Uninitialized);
    char *to = plain.data();
    for (const char *c = begin; c < close; ++c) {
        if (*c == '\\' && c + 1 < close && (c[1] == '"' || c[1] == '\\'))
            ++c;
        *to++ = *c;
    }
    return dbcText(plain.constData(), qsizetype(to - plain.constData()));
}

void Parser::expect(char c)
{
    skipSpace();
    if (p == end || *p != c)
        fail(QCoreApplication::translate("DbcParser", "“%1”").arg(QLatin1Char(c)));
    ++p;
}

// A closing ';' that files often leave out where the statement's end is plain.
bool Parser::optional(char c)
{
    skipSpace();
    if (p == end || *p != c)
        return false;
    ++p;
    return true;
}

Parser::Statement Parser::statementOf(std::string_view keyword) const
{
    // Asked of every receiver and value text's neighbour: names that end in
    // no '_' are no keyword but for two.
    if (keyword.empty() || (keyword.back() != '_' && keyword != "VERSION" && keyword != "FILTER"))
        return nullptr;
    for (const Keyword &k : keywords) {
        if (k.name == keyword)
            return k.read;
    }
    return nullptr;
}

QVector<DbcMessage> Parser::run()
{
    if (std::string_view(p, size_t(end - p)).substr(0, Utf8Bom.size()) == Utf8Bom) {
        p += Utf8Bom.size();
        lineStart = p;
    }
    for (skipSpace(); p < end; skipSpace()) {
        const char *at = p;
        const bool message = std::string_view(p, size_t(end - p)).substr(0, 4) == "BO_ ";
        try {
            statement(at);
        } catch (const Failure &failure) {
            recover(failure, at, message);
        }
    }
    finishMessage();
    resolveDbcPending(messages, pending, warnings);
    return messages;
}

void Parser::statement(const char *at)
{
    if (!isKeywordStart(*p))
        fail(QCoreApplication::translate("DbcParser", "关键字"));
    const std::string_view keyword = name();
    const Statement read = statementOf(keyword);
    if (read != &Parser::readSignal) {
        finishMessage();
        inDroppedMessage = false;
    } else if (!current) {
        if (inDroppedMessage) {
            skipToLineEnd();
            return;
        }
        failAt(at, QStringLiteral("BO_"));
    }
    // Unknown statements are read over as the known ones that end in ';'.
    (this->*(read ? read : &Parser::skipStatement))();
}

// On to the next line that starts with a keyword; the SG_ lines of a BO_
// that failed go with it.
void Parser::recover(const Failure &failure, const char *statement, bool message)
{
    if (message) {
        current.reset();
        inDroppedMessage = true;
    }
    const char *skippedEnd = p;
    if (p == statement || !atKeywordOfLine()) {
        skipToLineEnd();
        skippedEnd = p;
        while (p < end) {
            newLine();
            ++p;
            skipLineSpace();
            if (p < end && atKeyword())
                break;
            skipToLineEnd();
        }
    }
    warnings.append(
        DbcError{fileName, failure.line, failure.column, failure.expected, shortened(statement, skippedEnd)});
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
    const Place idPlace = placeOf(at);
    const quint64 rawId = unsignedNumber();
    if (rawId > 0xFFFFFFFFu)
        failAt(at, QCoreApplication::translate("DbcParser", "32位的ID"));
    DbcMessage m;
    m.extended = (rawId & DbcExtendedFlag) != 0;
    m.id = quint32(rawId) & ~DbcExtendedFlag;
    const std::string_view n = name();
    m.name = textOf(n);
    expect(':');
    m.length = int(qMin<quint64>(unsignedNumber(), 0xFFFF));
    skipLineSpace();
    if (p < end && isNameChar(*p))
        m.transmitter = shared(name());
    keepCurrent = m.id <= (m.extended ? ExtendedIdMax : StandardIdMax);
    if (!keepCurrent && rawId != LooseSignalsId)
        warnAt(idPlace,
               m.extended ? QCoreApplication::translate("DbcParser", "29位的扩展ID")
                          : QCoreApplication::translate("DbcParser", "11位的标准ID（扩展ID另加0x80000000）"),
               at, p);
    current = std::move(m);
}

// "", M, mN, mNM (multiplexed, and the multiplexor of others). A lone m
// says of no value: the signal is read over, as other tools do.
void Parser::readMultiplex(DbcSignal &s)
{
    skipSpace();
    if (p < end && *p == ':')
        return;
    const char *at = p;
    const std::string_view mux = p < end && isNameChar(*p) ? name() : std::string_view();
    if (mux == "M") {
        s.multiplex = DbcSignal::Multiplex::Multiplexor;
        return;
    }
    if (mux == "m")
        failAt(at, QCoreApplication::translate("DbcParser", "复用值"));
    std::string_view digits = mux.size() > 1 && mux.front() == 'm' ? mux.substr(1) : std::string_view();
    if (!digits.empty() && digits.back() == 'M') {
        digits.remove_suffix(1);
        s.alsoMultiplexor = true;
    }
    const auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), s.multiplexValue);
    if (digits.empty() || error != std::errc() || next != digits.data() + digits.size())
        failAt(at, QCoreApplication::translate("DbcParser", "“:”"));
    s.multiplex = DbcSignal::Multiplex::Multiplexed;
}

// Names apart by commas or spaces, on to indented lines where a file wraps
// them; a keyword there or a line that starts in its first column ends them.
// Anything else on the line is read over.
void Parser::readReceivers(DbcSignal &s)
{
    for (bool wrapped = false;;) {
        skipLineSpace();
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n' && p + 1 < end && (p[1] == ' ' || p[1] == '\t')) {
            newLine();
            ++p;
            wrapped = true;
            continue;
        }
        if (p == end || (*p != ',' && (!isNameChar(*p) || (wrapped && atKeyword()))))
            break;
        if (*p == ',')
            ++p;
        else
            s.receivers.append(shared(name()));
    }
    if (p < end && *p != '\n' && !atKeywordOfLine()) {
        const char *at = p;
        skipToLineEnd();
        warnAt(placeOf(at), QCoreApplication::translate("DbcParser", "接收节点名称"), at, p);
    }
}

//  SG_ Temp m2 : 8|8@0- (0.5,-40) [-40|87] "degC" Vector__XXX,Gateway
void Parser::readSignal()
{
    DbcSignal s;
    s.name = textOf(name());
    readMultiplex(s);
    expect(':');
    s.startBit = int(qMin<quint64>(unsignedNumber(), 0xFFFF));
    expect('|');
    const char *lengthAt = (skipSpace(), p);
    const quint64 length = unsignedNumber();
    if (length < 1 || length > SignalBitsMax)
        failAt(lengthAt, QCoreApplication::translate("DbcParser", "1到64的信号长度"));
    s.length = int(length);
    expect('@');
    skipLineSpace();
    if (p == end || (*p != '0' && *p != '1'))
        fail(QCoreApplication::translate("DbcParser", "“0”或“1”"));
    s.byteOrder = *p++ == '1' ? DbcSignal::ByteOrder::Intel : DbcSignal::ByteOrder::Motorola;
    skipLineSpace();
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
    s.unit = sharedString();
    readReceivers(s);
    if (s.multiplex == DbcSignal::Multiplex::Multiplexor && current->multiplexorIndex < 0)
        current->multiplexorIndex = int(current->signalList.size());
    current->signalList.append(std::move(s));
}

// CM_ BO_ 123 "text";  CM_ SG_ 123 Name "text";  the others are read over.
void Parser::readComment()
{
    skipSpace();
    if (p < end && isNameChar(*p)) {
        const char *at = p;
        const std::string_view object = name();
        if (object == "BO_" || object == "SG_") {
            DbcPendingText c;
            c.key = quint32(unsignedNumber());
            skipSpace();
            const bool named = object == "SG_" && p < end && *p != '"';
            if (named)
                c.signalName = name();
            const Place textPlace = placeOf(p);
            c.text = string();
            if (object == "BO_" || named)
                pending.comments.append(std::move(c));
            else
                warnAt(textPlace, QCoreApplication::translate("DbcParser", "信号名称"), at, p);
        } else if (object == "BU_" || object == "EV_") {
            name();
            string();
        } else {
            failAt(at, QCoreApplication::translate("DbcParser", "BO_、SG_、BU_、EV_或字符串"));
        }
    } else {
        string();
    }
    optional(';');
}

// Raw value and text pairs up to the ';' or, where that is left out, the
// next statement.
void Parser::readValuePairs(QMap<qint64, QString> &texts)
{
    for (skipSpace(); p < end && *p != ';' && !atKeyword(); skipSpace()) {
        const qint64 raw = integer();
        texts.insert(raw, string());
    }
    optional(';');
}

// VAL_ 123 Mode 0 "Idle" 1 "Run" ;  (of an environment variable: read over)
void Parser::readValues()
{
    skipSpace();
    if (p < end && isKeywordStart(*p)) {
        name();
        QMap<qint64, QString> ignored;
        readValuePairs(ignored);
        return;
    }
    DbcPendingValues v;
    v.key = quint32(unsignedNumber());
    v.signalName = name();
    readValuePairs(v.texts);
    pending.values.append(std::move(v));
}

// VAL_TABLE_ OnOff 1 "On" 0 "Off" ;  named tables no signal refers to here.
void Parser::readValueTable()
{
    name();
    QMap<qint64, QString> ignored;
    readValuePairs(ignored);
}

// A number, or a string without its quotes.
QString Parser::attributeValue()
{
    skipSpace();
    if (p < end && *p == '"')
        return string();
    const char *begin = p;
    while (p < end && (isNumberChar(*p) || isNameChar(*p)))
        ++p;
    if (p == begin)
        fail(QCoreApplication::translate("DbcParser", "数或字符串"));
    return textOf(std::string_view(begin, size_t(p - begin)));
}

// BA_ "Name" BO_ 123 100;  BA_ "Name" SG_ 123 Signal "text";  of nodes,
// variables and the network: read over.
void Parser::readAttribute()
{
    DbcPendingAttribute a;
    a.name = attributeName();
    skipSpace();
    const char *at = p;
    if (p < end && isKeywordStart(*p)) {
        const std::string_view object = name();
        if (object == "BO_" || object == "SG_") {
            a.key = quint32(unsignedNumber());
            if (object == "SG_")
                a.signalName = name();
            a.value = attributeValue();
            pending.attributes.append(std::move(a));
        } else if (object == "BU_" || object == "EV_") {
            name();
            attributeValue();
        } else {
            failAt(at, QCoreApplication::translate("DbcParser", "BO_、SG_、BU_、EV_或值"));
        }
    } else {
        attributeValue();
    }
    expect(';');
}

// An attribute's name in quotes, as a view: names hold no escapes.
std::string_view Parser::attributeName()
{
    skipSpace();
    const char *at = p;
    string();
    return std::string_view(at + 1, size_t(p - at - 2));
}

// BA_DEF_DEF_ "GenMsgCycleTime" 100;
void Parser::readAttributeDefault()
{
    const QString attribute = string();
    pending.attributeDefaults.insert(attribute, attributeValue());
    expect(';');
}

// SIG_VALTYPE_ 123 Signal : 1;  (0 integer, 1 float, 2 double)
void Parser::readValueType()
{
    DbcPendingValueType t;
    const char *at = (skipSpace(), p);
    const Place place = placeOf(at);
    t.key = quint32(unsignedNumber());
    t.signalName = name();
    optional(':');
    const char *typeAt = (skipSpace(), p);
    const quint64 type = unsignedNumber();
    if (type > 2)
        failAt(typeAt, QCoreApplication::translate("DbcParser", "“0”、“1”或“2”"));
    t.type = DbcSignal::ValueType(type);
    t.where = DbcError{fileName, place.line, place.column, QString(), shortened(at, p)};
    optional(';');
    pending.valueTypes.append(std::move(t));
}

// SG_MUL_VAL_ 123 Signal Multiplexor 3-3, 5-10;
void Parser::readMultiplexValues()
{
    DbcPendingMultiplex x;
    x.key = quint32(unsignedNumber());
    x.signalName = name();
    x.multiplexorName = name();
    do {
        DbcSignal::Range r;
        r.from = unsignedNumber();
        expect('-');
        r.to = unsignedNumber();
        x.ranges.append(r);
    } while (optional(','));
    expect(';');
    pending.multiplexing.append(std::move(x));
}

// NS_ : then the names it lists, each indented on a line of its own; the
// block ends at the first line that starts with a name.
void Parser::skipNewSymbols()
{
    expect(':');
    for (skipSpace(); p < end && p != lineStart; skipSpace())
        name();
}

// BU_: Ecu Dash, on as many lines as the file takes, up to the next keyword.
void Parser::skipNodes()
{
    optional(':');
    for (skipSpace(); p < end && !atKeyword(); skipSpace()) {
        if (isNameChar(*p))
            name();
        else
            ++p;
    }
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
            skipLineSpace();
            if (atKeyword())
                fail(QCoreApplication::translate("DbcParser", "“;”"));
        } else {
            ++p;
        }
    }
    fail(QCoreApplication::translate("DbcParser", "“;”"));
}

} // namespace

QString DbcError::text() const
{
    if (line == 0)
        return QStringLiteral("%1：%2").arg(fileName, expected);
    QString text = QCoreApplication::translate("DbcParser", "%1 第%2行第%3列：应为%4")
                       .arg(fileName)
                       .arg(line)
                       .arg(column)
                       .arg(expected);
    if (!skipped.isEmpty())
        text += QCoreApplication::translate("DbcParser", "，跳过“%1”").arg(skipped);
    return text;
}

DbcLoad DbcDatabase::parse(const QByteArray &text, const QString &fileName)
{
    DbcLoad load;
    Parser parser(text, fileName);
    QVector<DbcMessage> messages = parser.run();
    load.warnings = std::move(parser.warnings);
    if (messages.isEmpty()) {
        load.error = load.warnings.isEmpty()
            ? DbcError{fileName, 0, 0, QCoreApplication::translate("DbcParser", "文件中没有报文"), {}}
            : load.warnings.first();
        load.error->skipped.clear();
        return load;
    }
    for (DbcMessage &m : messages)
        load.database.insert(std::move(m));
    load.database.files.append(fileName);
    return load;
}

DbcLoad DbcDatabase::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DbcLoad load;
        load.error = DbcError{QFileInfo(path).fileName(), 0, 0, file.errorString(), {}};
        return load;
    }
    return parse(file.readAll(), QFileInfo(path).fileName());
}
