#ifndef FRAMELOGTABLE_H
#define FRAMELOGTABLE_H

#include "mainwindow/unshapedfont.h"
#include "protocol/canframe.h"

#include <QFont>
#include <QString>

#include <array>

class QTableWidget;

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

// The frame log: the form's ten-row table as a ring, one row per frame the
// session logs. Rows logged within a read reach the table when the read has
// been handled, or while its repaints are held when they end: of many frames
// only the last ten are ever seen.
class FrameLogTable
{
public:
    explicit FrameLogTable(QTableWidget *table);

    void beginRead() { inRead = true; }
    void endRead();
    void addRow(quint32 number, const CanFrame &frame);
    // The row the next entry overwrites.
    int nextRow() const { return logRow; }
    // The rows held back into the table.
    void flush();

private:
    void writeRow(int row, const LogRowTexts &texts);

    QTableWidget *table;
    // Cells of digits take the font unshaped where that draws the same.
    DigitPairs digits;
    QFont unshapedFont;
    qint32 logRow = 0;
    struct Pending
    {
        quint32 number = 0;
        CanFrame frame;
    };
    std::array<Pending, LogRowCount> pending;
    quint32 pendingMask = 0; // bit k: row k has a frame not yet in the table
    bool inRead = false;
};

// What a row shows for a frame, column by column.
LogRowTexts logRowTexts(quint32 number, const CanFrame &frame);

#endif // FRAMELOGTABLE_H
