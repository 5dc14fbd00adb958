/*
 * Turns signal values into frame text and logs into CSV by way of a DBC file. Both entry points
 * load the database first through loadReporting(), which prints the warnings and any failure, so
 * the caller only has to give up when nothing comes back. Standard output carries just the result,
 * the frame or the CSV; every message goes to standard error through errors().
 */
#include "cli/dbccommands.h"

#include "capture/logdecode.h"
#include "dbc/dbcencode.h"
#include "logformats/logformat.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &errors()
{
    static QTextStream err(stderr);
    // The initializer runs once, on the first call, and sets the encoding of the stream made just
    // before it.
    static const bool utf8 = (setUtf8(err), true);
    Q_UNUSED(utf8);
    return err;
}

// The file's messages, its warnings said; nothing, and why, when none.
std::optional<DbcDatabase> loadReporting(const QString &path)
{
    const DbcLoad load = DbcDatabase::load(path);
    for (const DbcError &w : load.warnings)
        errors() << "canhub-cli: warning: " << w.text() << Qt::endl;
    if (!load.ok()) {
        errors() << "canhub-cli: cannot read the DBC file " << path << ": " << load.error->text() << Qt::endl;
        return std::nullopt;
    }
    return load.database;
}

// A name wins over an ID: a message called 123 is found before the one with ID 0x123. Read as hex,
// with or without 0x, the standard ID is tried before the extended one. The result points into db
// and must not outlive it.
const DbcMessage *messageNamed(const DbcDatabase &db, const QString &name)
{
    for (const DbcMessage &m : db.messages()) {
        if (m.name == name)
            return &m;
    }
    bool ok = false;
    const QString digits = name.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? name.mid(2) : name;
    const quint32 id = digits.toUInt(&ok, 16);
    if (!ok)
        return nullptr;
    const DbcMessage *standard = db.message(id, false);
    return standard ? standard : db.message(id, true);
}

QString frameText(const DbcMessage &m, const QByteArray &data)
{
    // The width tells the ID's type: ID 0x12 with data 11 22 becomes 012#1122 as a standard frame
    // and 00000012#1122 as an extended one.
    const int idDigits = m.extended ? 8 : 3;
    return QStringLiteral("%1#%2")
        .arg(m.id, idDigits, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(data.toHex()))
        .toUpper();
}

} // namespace

std::optional<QString> dbcFrameText(const QString &dbcPath, const QStringList &args)
{
    const std::optional<DbcDatabase> db = loadReporting(dbcPath);
    if (!db)
        return std::nullopt;
    const DbcMessage *m = messageNamed(*db, args.value(0));
    if (!m) {
        errors() << "canhub-cli: no message " << args.value(0) << " in " << dbcPath << Qt::endl;
        return std::nullopt;
    }
    QVector<DbcSignalValue> values;
    for (const QString &a : args.mid(1)) {
        const std::optional<DbcSignalValue> v = parseSignalAssignment(a);
        if (!v) {
            errors() << "canhub-cli: not SIGNAL=VALUE: " << a << Qt::endl;
            return std::nullopt;
        }
        values.append(*v);
    }
    const DbcEncoding encoded = encodeMessage(*m, values);
    if (!encoded.ok()) {
        errors() << "canhub-cli: " << encoded.error << Qt::endl;
        return std::nullopt;
    }
    return frameText(*m, encoded.data);
}

ExitCode printFrameText(const QString &frame)
{
    QTextStream out(stdout);
    out << frame << Qt::endl;
    return Done;
}

ExitCode decodeLog(const QString &dbcPath, const QString &logPath)
{
    const std::optional<DbcDatabase> db = loadReporting(dbcPath);
    if (!db)
        return BadArguments;
    QFile in(logPath);
    if (!in.open(QIODevice::ReadOnly)) {
        errors() << "canhub-cli: cannot read " << logPath << ": " << in.errorString() << Qt::endl;
        return BadArguments;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) {
        errors() << "canhub-cli: cannot write to standard output" << Qt::endl;
        return WriteFailed;
    }
    const LogFormat &format = formatForPath(logPath);
    const LogDecoding done = decodeLogSignals(in, format, *db, out, [&](const LogReader::Item &item) {
        errors() << "canhub-cli: " << logPath << ':' << item.lineNumber << ": not a " << format.name
                 << " log line, skipped: " << item.text << Qt::endl;
    });
    // Output is buffered, so a full disk may show only at the flush; success cannot be told before
    // it.
    if (!done.written || !out.flush()) {
        errors() << "canhub-cli: writing the CSV failed: " << out.errorString() << Qt::endl;
        return WriteFailed;
    }
    errors() << "canhub-cli: " << done.frames << " frames decoded, " << done.unknown << " of no DBC message"
             << Qt::endl;
    // Only a log with unreadable lines and no frame at all counts as the wrong kind of file; an
    // empty one still ends as Done.
    if (done.frames + done.unknown == 0 && done.unreadable > 0) {
        errors() << "canhub-cli: " << logPath << " is not a " << format.name << " log" << Qt::endl;
        return WrongAnswer;
    }
    return Done;
}
