#ifndef TRACEFILTER_H
#define TRACEFILTER_H

#include "capture/tracerecord.h"

#include <QString>

#include <optional>
#include <vector>

// Which frames a view shows, written as candump's filters are: terms apart by
// spaces or commas, each one of
//   123 or 123:7F0     frames whose ID masked is the term's ID masked
//   ~123 or ~123:7F0   frames left out that way
//   rx, tx             received or sent frames
//   can0 … can4, uart, hub   frames on that channel
// An ID of up to 3 hex digits is a standard ID, one of more an extended ID,
// as the trace shows them. Terms of one kind are alternatives; the kinds
// all have to pass. No term passes everything.
class TraceFilter
{
public:
    // Nothing, and *error saying why, when a term cannot be read.
    static std::optional<TraceFilter> parse(const QString &text, QString *error);

    bool passes(const TraceRecord &record) const;
    bool passesAll() const { return passIds.empty() && removeIds.empty() && directions == 0 && interfaces == 0; }

private:
    struct IdTerm
    {
        quint32 id = 0;
        quint32 mask = 0;
        bool extended = false;
        bool matches(const TraceRecord &r) const
        {
            return r.has(TraceRecord::Extended) == extended && (r.id & mask) == (id & mask);
        }
    };
    enum Direction : quint8 { Received = 1, Sent = 2 };

    bool addTerm(const QString &term, QString *error);
    static std::optional<IdTerm> parseIdTerm(const QString &idMask, const QString &term, QString *error);

    std::vector<IdTerm> passIds;
    std::vector<IdTerm> removeIds;
    quint8 directions = 0; // Direction bits; none: both
    quint8 interfaces = 0; // TraceInterface bits; none: all
};

#endif // TRACEFILTER_H
