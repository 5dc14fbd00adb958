/*
 * Decodes one trace frame into rows and serves them to a table view. showFrame() replaces the
 * decoded rows inside a model reset, and data() formats a cell from them on request. The rows keep
 * pointers to the message's signals, which data() and signalAt() hand on.
 */
#include "trace/signalmodel.h"

#include <QBrush>
#include <QColor>

namespace {

// Indexed by SignalColumn. The literals stay untranslated here; headerData() passes them through
// tr() when a header is asked for.
const char *const Titles[SignalColumnCount] = {
    QT_TRANSLATE_NOOP("SignalModel", "信号"),
    QT_TRANSLATE_NOOP("SignalModel", "值"),
    QT_TRANSLATE_NOOP("SignalModel", "原始值"),
    QT_TRANSLATE_NOOP("SignalModel", "数值表"),
};

const QColor OutOfRangeColor(0xc0, 0x00, 0x00);
const QColor MissingColor(0x80, 0x80, 0x80);

} // namespace

int SignalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(decoded.size());
}

int SignalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SignalColumnCount;
}

QVariant SignalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= SignalColumnCount)
        return {};
    return tr(Titles[section]);
}

QVariant SignalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DecodedSignal &d = decoded[index.row()];
    const DbcSignal &s = *d.signal;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case SignalNameColumn:
            return s.name;
        case SignalValueColumn:
            return d.missing ? tr("（缺失：超出帧的数据）") : formatSignalValue(d);
        case SignalRawColumn:
            if (d.missing)
                return {};
            // An unsigned signal whose raw is negative is written from rawBits instead, so that no
            // minus sign appears.
            return s.isSigned || d.raw >= 0 ? QString::number(d.raw) : QString::number(d.rawBits);
        case SignalTextColumn:
            return d.valueText;
        default:
            return {};
        }
    case Qt::ForegroundRole:
        // Missing comes before out of range: grey wins over red.
        if (d.missing)
            return QBrush(MissingColor);
        return d.outOfRange ? QVariant(QBrush(OutOfRangeColor)) : QVariant();
    case Qt::ToolTipRole:
        // The range replaces the signal's comment in the value column alone; the other columns
        // still show the comment.
        if (d.outOfRange && index.column() == SignalValueColumn)
            return tr("超出范围 [%1, %2]").arg(s.minimum).arg(s.maximum);
        return s.comment.isEmpty() ? QVariant() : QVariant(s.comment);
    default:
        return {};
    }
}

void SignalModel::showFrame(const DbcMessage *message, const TraceRecord &record)
{
    beginResetModel();
    // Cleared first, so a null message leaves the pane empty instead of showing the previous
    // frame.
    decoded.clear();
    if (message)
        decoded = decodeSignals(*message, record.data, record.storedLength());
    endResetModel();
}

const DbcSignal *SignalModel::signalAt(int row) const
{
    return row >= 0 && row < decoded.size() ? decoded[row].signal : nullptr;
}
