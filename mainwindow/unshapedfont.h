#ifndef UNSHAPEDFONT_H
#define UNSHAPEDFONT_H

#include <QFont>
#include <QString>

// Shaping applies a font's own rules (ligatures, kerning, forms of a
// script) and takes a third of the time a line of hex takes to lay out.
// Most fonts have no such rule for hex digits, some do: DejaVu Sans joins
// "ff" into one glyph. So text goes unshaped only where, in its font, it
// lays out in the same glyphs at the same places either way, and so draws
// the same pixel for pixel.
bool laysOutSameUnshaped(const QFont &font, const QString &text);

// "接收←" and every byte as hex, as the receive window shows them.
QString receivedHexSample();

#endif // UNSHAPEDFONT_H
