/*
 * Turns the text of a filter field into sets of conditions and tests frames against them. parse()
 * splits the text and gives each term to addTerm(), which tries directions, then channel names,
 * then IDs. One unreadable term discards the whole filter. passes() then combines the sets.
 */
#include "trace/tracefilter.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;
constexpr quint32 StandardIdMask = 0x7FFu;
constexpr quint32 ExtendedIdMask = 0x1FFFFFFFu;

QString tr(const char *text)
{
    return QCoreApplication::translate("TraceFilter", text);
}

bool isHex(const QString &text)
{
    // Empty text is not hex. That rejects "~", ":7F0" and "123:", whose ID or mask is missing.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char l = c.toLatin1();
        return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F');
    });
}

} // namespace

std::optional<TraceFilter> TraceFilter::parse(const QString &text, QString *error)
{
    static const QRegularExpression apart(QStringLiteral("[\\s,]+"));
    TraceFilter filter;
    for (const QString &term : text.split(apart, Qt::SkipEmptyParts)) {
        if (!filter.addTerm(term, error))
            return std::nullopt;
    }
    return filter;
}

bool TraceFilter::addTerm(const QString &term, QString *error)
{
    const QString lower = term.toLower();
    if (lower == QLatin1String("rx") || lower == QLatin1String("tx")) {
        directions |= lower == QLatin1String("rx") ? Received : Sent;
        return true;
    }
    const int interface = interfaceIndex(lower, Qt::CaseInsensitive);
    if (interface >= 0) {
        interfaces |= quint8(1u << interface);
        return true;
    }
    // The tilde is taken off for IDs alone, so "~rx" arrives at parseIdTerm() as "rx" and is
    // refused.
    const bool remove = term.startsWith(QLatin1Char('~'));
    const std::optional<IdTerm> id = parseIdTerm(remove ? term.mid(1) : term, term, error);
    if (!id)
        return false;
    (remove ? removeIds : passIds).push_back(*id);
    return true;
}

// `term` as typed, for the error.
std::optional<TraceFilter::IdTerm> TraceFilter::parseIdTerm(const QString &idMask, const QString &term, QString *error)
{
    const QString idText = idMask.section(QLatin1Char(':'), 0, 0);
    const bool masked = idMask.contains(QLatin1Char(':'));
    const QString maskText = idMask.section(QLatin1Char(':'), 1);
    if (!isHex(idText) || (masked && !isHex(maskText))) {
        *error = tr("无法识别的条件“%1”：应为 ID、ID:掩码（十六进制）、~ID、rx、tx 或通道名").arg(term);
        return std::nullopt;
    }
    IdTerm id;
    // The number of digits decides, not the value: 123 is standard, 0123 is extended.
    id.extended = idText.size() > StandardIdDigits;
    const quint32 widest = id.extended ? ExtendedIdMask : StandardIdMask;
    // Checked by length as well, because toUInt() returns 0 when a number overflows, and 0 would
    // pass the range test below.
    const bool tooLong = idText.size() > ExtendedIdDigits || maskText.size() > ExtendedIdDigits;
    id.id = idText.toUInt(nullptr, 16);
    // Without a mask all ID bits count. With 123:7F0, the IDs 120 to 12F match.
    id.mask = masked ? maskText.toUInt(nullptr, 16) : widest;
    if (tooLong || id.id > widest || id.mask > ExtendedIdMask) {
        *error = id.extended ? tr("“%1”超出 29 位扩展 ID").arg(term) : tr("“%1”超出 11 位标准 ID").arg(term);
        return std::nullopt;
    }
    return id;
}

bool TraceFilter::passes(const TraceRecord &r) const
{
    if (directions && !(directions & (r.has(TraceRecord::Sent) ? Sent : Received)))
        return false;
    // A frame may carry several channel bits; one in common is enough.
    if (interfaces && !(interfaces & r.interfaces))
        return false;
    const auto matches = [&r](const IdTerm &t) { return t.matches(r); };
    // Removal wins: with "123:7F0 ~125", frame 125 stays out although the first term matches it.
    if (std::any_of(removeIds.begin(), removeIds.end(), matches))
        return false;
    return passIds.empty() || std::any_of(passIds.begin(), passIds.end(), matches);
}
