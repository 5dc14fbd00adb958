#ifndef LINEFRAMES_H
#define LINEFRAMES_H

#include "protocol/canframe.h"

#include <QByteArray>
#include <QList>

// Finds the CAN frames that came over the line intact, in every byte the hub
// sends while it is not in transparent mode, whatever the receive path makes
// of those bytes: whether the display is on or not, a recording holds the
// frames the bus carried. Intact means a 0x41 frame whose check byte is
// right, whose ID is whole and whose data is a classic CAN frame's (at most
// 8 bytes).
class LineFrameFinder
{
public:
    // The intact frames that the bytes complete, oldest first; `damaged` is
    // raised by the 0x41 frames that arrived whole but are not intact.
    QList<CanFrame> take(const QByteArray &read, int *damaged);
    // Forgets a frame begun: the line changed its meaning (transparent mode)
    // or the port closed.
    void clear() { pending.clear(); }

private:
    QByteArray pending; // the start of a frame whose rest is on its way
};

#endif // LINEFRAMES_H
