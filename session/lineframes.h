#ifndef LINEFRAMES_H
#define LINEFRAMES_H

#include <QByteArray>

#include <functional>

// Finds the CAN frames that came over the line intact, in every byte the hub
// sends while it is not in transparent mode, whatever the receive path makes
// of those bytes: whether the display is on or not, a recording holds the
// frames the bus carried. Intact means a 0x41 frame whose check byte is
// right, whose ID is whole and whose data is a classic CAN frame's (at most
// 8 bytes).
class LineFrameFinder
{
public:
    // Every 0x41 CAN frame that arrived whole, `intact` or not, and where
    // it ends in the read that completed it (one past its last byte).
    using Found = std::function<void(const QByteArray &link, bool intact, int endInRead)>;

    // Hands each whole frame that the bytes complete to `found`, oldest
    // first, and returns how many of them were damaged.
    int take(const QByteArray &read, const Found &found);
    // Forgets a frame begun: the line changed its meaning (transparent mode)
    // or the port closed.
    void clear() { pending.clear(); }

private:
    int scan(const QByteArray &bytes, int heldBefore, const Found &found);

    QByteArray pending; // the start of a frame whose rest is on its way
};

#endif // LINEFRAMES_H
