#ifndef FRAMELOG_H
#define FRAMELOG_H

#include <QString>

#include <array>

// Columns of the frame log, left to right.
enum LogColumn : int {
    NumberColumn,
    DirectionColumn,
    FrameTypeColumn,
    IdTypeColumn,
    FrameIdColumn,
    DataLengthColumn,
    DataColumn,
    LogColumnCount
};

// The log is a ring: the eleventh entry overwrites the first row.
constexpr int LogRowCount = 10;

constexpr int LogRowHeight = 17;        // pixels; the header raises it for a taller font
constexpr int LogColumnWidth = 74;      // pixels, every column but the data
constexpr int LogDataColumnWidth = 460; // pixels, the frame bytes as hex

// What one row shows, column by column.
using LogRowTexts = std::array<QString, LogColumnCount>;

#endif // FRAMELOG_H
