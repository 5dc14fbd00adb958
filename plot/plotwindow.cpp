/*
 * Plots signals or raw bit ranges over time with QCustomPlot, each on an axis rect of its own or
 * all on a shared one. While the window is shown a timer runs refresh: catchUp brings the series
 * up to the trace, followNewest moves the span if following, and redraw thins each series to the
 * pixel columns and draws it. A change of sources or of the axis mode goes through rebuildPlot,
 * which makes all rects, graphs and cursor items anew. The span and the cursor are held in
 * absolute microseconds, while the axes show seconds from baseUs.
 */
#include "plot/plotwindow.h"

#include "capture/decimate.h"
#include "capture/tracestore.h"
#include "dbc/dbccsv.h"
#include "protocol/payloads.h"
#include "widgets/dialogs.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int StartWidth = 1000;          // pixels
constexpr int StartHeight = 640;          // pixels
constexpr double ValueMargin = 0.08;      // of the value range, above and below the series
constexpr qint64 InstantSpanUs = 1000000; // shown around a series of one time
constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;
constexpr int MaxBits = 64;

// Told apart on white, in the order series are added.
const std::array<QColor, 8> SeriesColors = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};

QString idText(quint32 id, bool extended)
{
    // Padded with zeros to the width of its kind: 0x1a is "01A" as a standard ID and "0000001A" as
    // an extended one.
    return QString::number(id, 16).toUpper().rightJustified(extended ? ExtendedIdDigits : StandardIdDigits,
                                                            QLatin1Char('0'));
}

bool isByte(const DbcSignal &s)
{
    return s.startBit % 8 == 0 && s.length == 8;
}

// Value texts and raw bits take values in steps: they are drawn as steps.
bool stepped(const PlotSource &source)
{
    return source.isRaw() || !source.signal.valueTexts.isEmpty();
}

} // namespace

PlotWindow::PlotWindow(SeriesSet &series, const TraceStore *trace, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , set(series)
    , store(trace)
    , dialogFolder(QDir::homePath)
    , dialogs(&Dialogs::standard())
{
    setObjectName(QStringLiteral("plotWindow"));
    setWindowTitle(tr("信号绘图"));
    buildLayout();
    // Even without a source this makes one empty axis rect, so that the window opens with axes.
    rebuildPlot();
    // The timer is only set up here; showEvent starts it and hideEvent stops it.
    refreshTimer.setInterval(PlotRefreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &PlotWindow::refresh);
    resize(StartWidth, StartHeight);
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::buildLayout()
{
    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("plotView"));
    // Digits and names need no shaping; a followed plot lays out new tick
    // labels at every refresh. Axes take the plot's font as they are made.
    QFont font = plot->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    plot->setFont(font);
    // Thin lines of many points: drawn without smoothing, as one polyline.
    plot->setNotAntialiasedElements(QCP::aeAll);
    plot->setPlottingHint(QCP::phFastPolylines, true);
    plot->setAutoAddPlottableToLegend(false);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The filter watches for resizes, after which the series have to be thined to a new number of
    // columns.
    plot->installEventFilter(this);
    followButton = new QPushButton(tr("跟随"), this);
    followButton->setObjectName(QStringLiteral("plotFollow"));
    followButton->setCheckable(true);
    followButton->setChecked(true);
    sharedBox = new QCheckBox(tr("共用坐标轴"), this);
    sharedBox->setObjectName(QStringLiteral("plotSharedAxis"));
    rangeField = new QLineEdit(this);
    rangeField->setObjectName(QStringLiteral("plotAddBits"));
    rangeField->setPlaceholderText(tr("添加字节或位：123:2（字节2）  123:12|4（位12起4位）"));
    rangeField->setClearButtonEnabled(true);
    allButton = new QPushButton(tr("全部"), this);
    allButton->setObjectName(QStringLiteral("plotZoomAll"));
    clearButton = new QPushButton(tr("清除"), this);
    clearButton->setObjectName(QStringLiteral("plotClear"));
    pngButton = new QPushButton(tr("导出PNG…"), this);
    pngButton->setObjectName(QStringLiteral("plotExportPng"));
    csvButton = new QPushButton(tr("导出CSV…"), this);
    csvButton->setObjectName(QStringLiteral("plotExportCsv"));
    cursorLabel = new QLabel(this);
    cursorLabel->setObjectName(QStringLiteral("plotCursor"));
    cursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *bar = new QHBoxLayout;
    bar->addWidget(followButton);
    bar->addWidget(sharedBox);
    bar->addWidget(rangeField, 1);
    bar->addWidget(allButton);
    bar->addWidget(clearButton);
    bar->addWidget(pngButton);
    bar->addWidget(csvButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(plot, 1);
    layout->addWidget(cursorLabel);

    // Connected after the button was checked above, so that building the window does not run
    // setFollowing, and with it a refresh, before rebuildPlot has made the axis rects.
    connect(followButton, &QPushButton::toggled, this, &PlotWindow::setFollowing);
    connect(sharedBox, &QCheckBox::toggled, this, &PlotWindow::setSharedAxis);
    connect(rangeField, &QLineEdit::returnPressed, this, &PlotWindow::addTypedRange);
    connect(allButton, &QPushButton::clicked, this, &PlotWindow::zoomToAll);
    connect(clearButton, &QPushButton::clicked, this, &PlotWindow::clearSources);
    connect(pngButton, &QPushButton::clicked, this, [this] {
        exportTo(tr("导出PNG"), tr("PNG 图像 (*.png);;所有文件 (*)"), QStringLiteral(".png"), &PlotWindow::exportPng);
    });
    connect(csvButton, &QPushButton::clicked, this, [this] {
        exportTo(tr("导出CSV"), tr("CSV 文件 (*.csv);;所有文件 (*)"), QStringLiteral(".csv"), &PlotWindow::exportCsv);
    });
    connect(plot, &QCustomPlot::mouseMove, this, &PlotWindow::moveCursor);
}

QString PlotWindow::label(const PlotSource &source)
{
    const QString id = idText(source.id, source.extended);
    if (source.isRaw()) {
        // Raw bits 16 to 23 of ID 123 read "123 字节2"; four bits from bit 12 read "123 位12|4".
        return isByte(source.signal) ? tr("%1 字节%2").arg(id).arg(source.signal.startBit / 8)
                                     : tr("%1 位%2|%3").arg(id).arg(source.signal.startBit).arg(source.signal.length);
    }
    QString text = source.messageName + QLatin1Char('.') + source.signal.name;
    if (!source.signal.unit.isEmpty())
        text += QStringLiteral(" (%1)").arg(source.signal.unit);
    return text;
}

// Takes "ID:byte" or "ID:start|length". The error text is written only when nothing is returned.
std::optional<PlotSource> PlotWindow::parseBitRange(const QString &text, QString *error)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9a-fA-F]{1,8})\\s*:\\s*(\\d{1,2})(?:\\s*\\|\\s*(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        *error = tr("应为 ID:字节 或 ID:起始位|位数，如 123:2 或 123:12|4");
        return std::nullopt;
    }
    // The number of digits typed decides, not the value: "123" is a standard ID, "0123" the
    // extended ID 0x123.
    const bool extended = m.captured(1).size() > StandardIdDigits;
    const quint32 id = m.captured(1).toUInt(nullptr, 16);
    // An optional group that did not match has length 0, which tells the byte form from the bit
    // form. "123:2" gives start 16 and length 8, "123:12|4" start 12 and length 4.
    const bool bits = m.capturedLength(3) > 0;
    const int start = bits ? m.captured(2).toInt() : m.captured(2).toInt() * 8;
    const int length = bits ? m.captured(3).toInt() : 8;
    // The pattern lets through more than an ID can hold: three hex digits reach 0xFFF, eight reach
    // 0xFFFFFFFF.
    if (id > (extended ? ExtendedIdMask : StandardIdMask)) {
        *error = tr("ID %1 超出范围").arg(m.captured(1));
        return std::nullopt;
    }
    // The range has to end within 64 bits: byte 7 gives 56 + 8 = 64 and passes, byte 8 gives 72
    // and is refused.
    if (length < 1 || start + length > MaxBits) {
        *error = tr("位须在 0 到 63 之间，位数 1 到 64");
        return std::nullopt;
    }
    return PlotSource::rawBits(id, extended, start, length);
}

void PlotWindow::addSource(const PlotSource &source)
{
    // A source already plotted, by its key, is not added a second time.
    const QString key = source.key();
    for (const Plotted &p : plotted) {
        if (p.series->source().key() == key)
            return;
    }
    Plotted p;
    p.series = set.series(source);
    plotted.push_back(p);
    rebuildPlot();
    refresh();
}

void PlotWindow::clearSources()
{
    // Emptied before the rebuild, which makes a rect and a graph for each entry left.
    plotted.clear();
    rebuildPlot();
    cursorLabel->clear();
}

void PlotWindow::addTypedRange()
{
    QString error;
    const std::optional<PlotSource> source = parseBitRange(rangeField->text(), &error);
    if (!source) {
        // A text that cannot be read stays in the field for correction, with the reason as its
        // tool tip; a good one is cleared away below.
        rangeField->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; }"));
        rangeField->setToolTip(error);
        return;
    }
    rangeField->setStyleSheet(QString());
    rangeField->setToolTip(QString());
    rangeField->clear();
    addSource(*source);
}

void PlotWindow::setFollowing(bool on)
{
    follow = on;
    // Checking the button calls this method again through its toggled signal; the comparison ends
    // the round there, as the button then agrees.
    if (followButton->isChecked() != on)
        followButton->setChecked(on);
    if (on)
        refresh();
}

void PlotWindow::setSharedAxis(bool on)
{
    shared = on;
    if (sharedBox->isChecked() != on)
        sharedBox->setChecked(on);
    // The number of rects depends on the mode, so they are made anew before the series are drawn.
    rebuildPlot();
    redraw();
}

// Stacked, each series has an axis rect of its own, one above the other,
// their time axes moving together; shared, all are drawn on one.
void PlotWindow::rebuildPlot()
{
    // Items and graphs go before the axis rects they are drawn on. From here until the loops
    // below, the graph and rect pointers in plotted refer to deleted objects, so nothing may draw
    // in between. The lists of cursor items are emptied for the same reason.
    plot->clearItems();
    plot->clearGraphs();
    plot->plotLayout()->clear();
    cursorLines.clear();
    cursorValues.clear();
    // The group gives all rects equal left and right margins. Without it, wider value labels would
    // shift one plot sideways and the same time would no longer stand in one column.
    auto *margins = new QCPMarginGroup(plot);
    // At least one rect is made, which also keeps the front() and back() calls below valid with
    // nothing plotted.
    const int rects = shared ? 1 : std::max<int>(1, int(plotted.size()));
    std::vector<QCPAxisRect *> made;
    for (int row = 0; row < rects; ++row) {
        made.push_back(addAxisRect(row));
        made.back()->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    }
    QCPLegend *legend = nullptr;
    // On a shared axis no label can name the series, so a legend does; stacked, the value axis
    // carries the name.
    if (shared && !plotted.empty()) {
        legend = new QCPLegend;
        made.front()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignRight);
        legend->setLayer(QStringLiteral("legend"));
    }
    for (size_t k = 0; k < plotted.size(); ++k) {
        Plotted &p = plotted[k];
        p.rect = made[shared ? 0 : k];
        p.graph = plot->addGraph(p.rect->axis(QCPAxis::atBottom), p.rect->axis(QCPAxis::atLeft));
        styleGraph(p, int(k));
        if (legend)
            p.graph->addToLegend(legend);
    }
    for (QCPAxisRect *rect : made)
        addCursorItems(rect);
    // Only the lowest time axis is labelled.
    made.back()->axis(QCPAxis::atBottom)->setLabel(tr("时间 (s)"));
    // Written as k + 1 < size, so that nothing is subtracted from an unsigned size.
    for (size_t k = 0; k + 1 < made.size(); ++k)
        made[k]->axis(QCPAxis::atBottom)->setTickLabels(false);
}

// A line at the cursor's time, and the values there written beside it at
// the top of the rect, so that an exported picture shows them too.
void PlotWindow::addCursorItems(QCPAxisRect *rect)
{
    // The plot owns its items and clearItems deletes them; cursorLines and cursorValues only point
    // to them.
    auto *line = new QCPItemStraightLine(plot);
    line->setClipAxisRect(rect);
    // Set for both points, as an item otherwise takes the plot's default axes instead of those of
    // this rect.
    line->point1->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    line->point2->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    line->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    line->setVisible(false);
    cursorLines.push_back(line);
    auto *text = new QCPItemText(plot);
    text->setClipAxisRect(rect);
    text->position->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    text->position->setAxisRect(rect);
    // Across, the text follows the cursor's time; down, it stands at a fraction of the rect's
    // height, so that it stays at the top whatever the value range.
    text->position->setTypeX(QCPItemPosition::ptPlotCoords);
    text->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextAlignment(Qt::AlignLeft);
    text->setPadding(QMargins(4, 2, 4, 2));
    text->setBrush(QBrush(QColor(255, 255, 255, 220)));
    text->setVisible(false);
    cursorValues.push_back(text);
}

QCPAxisRect *PlotWindow::addAxisRect(int row)
{
    auto *rect = new QCPAxisRect(plot);
    plot->plotLayout()->addElement(row, 0, rect);
    rect->axis(QCPAxis::atTop)->setVisible(false);
    rect->axis(QCPAxis::atRight)->setVisible(false);
    // The user moves and zooms time only; the value range is set from the data at each redraw.
    rect->setRangeDrag(Qt::Horizontal);
    rect->setRangeZoom(Qt::Horizontal);
    rect->setRangeZoomFactor(PlotZoomStep);
    QCPAxis *time = rect->axis(QCPAxis::atBottom);
    settingRange = true;
    time->setRange(seconds(fromUs), seconds(toUs));
    settingRange = false;
    // The signal comes for ranges set by the code as well. settingRange keeps those from being
    // taken for a drag, which would switch following off.
    connect(time, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this, [this](const QCPRange &range) {
        if (!settingRange)
            takeUserRange(range.lower, range.upper);
    });
    return rect;
}

void PlotWindow::styleGraph(Plotted &p, int index)
{
    const PlotSource &source = p.series->source();
    p.graph->setName(label(source));
    // The colours repeat after eight series: the ninth, at index 8, has the first one again.
    p.graph->setPen(QPen(SeriesColors[size_t(index) % SeriesColors.size()]));
    p.graph->setLineStyle(stepped(source) ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
    // The value axis is labelled for a single series only; a shared one serves several.
    if (shared)
        return;
    QCPAxis *value = p.rect->axis(QCPAxis::atLeft);
    value->setLabel(label(source));
    if (!source.signal.valueTexts.isEmpty()) {
        QSharedPointer<QCPAxisTickerText> texts(new QCPAxisTickerText);
        // The keys are raw values while the axis shows physical ones, so each tick is scaled: raw
        // 3 with factor 0.5 and offset 1 stands at 2.5.
        for (auto it = source.signal.valueTexts.cbegin(); it != source.signal.valueTexts.cend(); ++it)
            texts->addTick(double(it.key()) * source.signal.factor + source.signal.offset, it.value());
        value->setTicker(texts);
    }
}

// A busy line moves the plot once a second: drawing it anew four times a
// second would cost more than the trace it plots.
void PlotWindow::catchUp()
{
    // Without a store the series keep the points they have, and the interval stays as it is.
    if (store) {
        size_t taken = 0;
        for (Plotted &p : plotted) {
            const size_t before = p.series->size();
            p.series->catchUp(*store);
            taken += p.series->size() - before;
        }
        // Chosen anew at each call by the points all series took together, so the plot returns to
        // its quicker pace once the traffic drops.
        refreshTimer.setInterval(taken > PlotBusyPoints ? PlotBusyRefreshMs : PlotRefreshMs);
    }
    // The base is set once and then kept, since a later change would renumber the time axis.
    if (baseSet)
        return;
    // The origin that belongs to the trace's newest frame is preferred; without a frame, the
    // oldest plotted point serves as zero.
    if (store && store->size() > 0) {
        baseUs = store->originUs(store->endSerial() - 1);
        baseSet = true;
    } else if (oldestTime(&baseUs)) {
        baseSet = true;
    }
    // Until the base is known the span counts from zero. Moving it along leaves the axis as it
    // was: 0 to 10 s with a base of 5,000,000 becomes 5,000,000 to 15,000,000 and still reads 0 to
    // 10.
    if (baseSet) {
        fromUs += baseUs;
        toUs += baseUs;
    }
}

// The newest frame of the trace, so that the plot moves on with the bus
// while a signal holds its value.
bool PlotWindow::newestTime(qint64 *timeUs) const
{
    bool any = false;
    if (store && store->size() > 0) {
        *timeUs = store->at(store->endSerial() - 1).timeUs;
        any = true;
    }
    for (const Plotted &p : plotted) {
        // The last point counts as a series' newest, which relies on its times ascending. The
        // value behind timeUs is compared only once it has been set, and stays untouched when
        // false is returned.
        if (p.series->size() > 0 && (!any || p.series->timesUs().back() > *timeUs)) {
            *timeUs = p.series->timesUs().back();
            any = true;
        }
    }
    return any;
}

// Looks at the plotted series only, not at the trace, so that zooming to all begins at the first
// point drawn.
bool PlotWindow::oldestTime(qint64 *timeUs) const
{
    bool any = false;
    for (const Plotted &p : plotted) {
        if (p.series->size() > 0 && (!any || p.series->timesUs().front() < *timeUs)) {
            *timeUs = p.series->timesUs().front();
            any = true;
        }
    }
    return any;
}

void PlotWindow::followNewest()
{
    qint64 newest = 0;
    if (!newestTime(&newest))
        return;
    // The width of the span is kept and its end put at the newest time, so a zoom chosen by the
    // user survives following.
    const qint64 span = toUs - fromUs;
    toUs = newest;
    fromUs = newest - span;
}

void PlotWindow::refresh()
{
    // First of all, because it may set the base and shift the span, and because the newest time is
    // known only with the new points in.
    catchUp();
    if (follow)
        followNewest();
    redraw();
}

void PlotWindow::redraw()
{
    // Guards the setRange calls below, which would otherwise come back through takeUserRange and
    // end following.
    settingRange = true;
    for (QCPAxisRect *rect : plot->axisRects())
        rect->axis(QCPAxis::atBottom)->setRange(seconds(fromUs), seconds(toUs));
    settingRange = false;
    // Has to come before the series are drawn: drawSeries takes its number of columns from the
    // rect's width.
    layOut();
    for (Plotted &p : plotted)
        drawSeries(p);
    if (shared && !plotted.empty()) {
        QCPAxis *value = plotted.front().rect->axis(QCPAxis::atLeft);
        // The first series with points replaces the old range and each later one widens it. From
        // -1 to 2 and 5 to 9 comes -1 to 9, and with a margin of 0.8 the axis runs from -1.8 to
        // 9.8.
        bool first = true;
        for (Plotted &p : plotted) {
            bool found = false;
            const QCPRange r = p.graph->getValueRange(found, QCP::sdBoth, p.graph->keyAxis()->range());
            if (found)
                value->setRange(
                    first ? r
                          : QCPRange(std::min(r.lower, value->range().lower), std::max(r.upper, value->range().upper)));
            first = first && !found;
        }
        const QCPRange r = value->range();
        const double margin = std::max((r.upper - r.lower) * ValueMargin, 0.5);
        value->setRange(r.lower - margin, r.upper + margin);
    }
    // Placed again at each redraw, because a rebuild leaves new, hidden items and new points may
    // change the values beside the line.
    if (cursorShown)
        showCursorAt(cursorUs);
    // Queued, so that several redraws in one pass of the event loop are painted once.
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// The axis rects lay out at a replot; the columns of a plot just shown or
// rebuilt are those of the size it has now.
void PlotWindow::layOut()
{
    QCPLayoutGrid *layout = plot->plotLayout();
    layout->setOuterRect(plot->viewport());
    // The phases run in the order a replot uses: the margins must be known before the layout can
    // give the rects their sizes.
    layout->update(QCPLayoutElement::upPreparation);
    layout->update(QCPLayoutElement::upMargins);
    layout->update(QCPLayoutElement::upLayout);
}

// The points in the shown span, at most two a pixel column; the value axis
// of a stacked series fits them.
void PlotWindow::drawSeries(Plotted &p)
{
    const SignalSeries &s = *p.series;
    // A rect without width still counts as one column.
    const int columns = std::max(1, p.rect->width());
    const std::vector<PlotPoint> points =
        decimateMinMax(s.timesUs().data(), s.values().data(), s.size(), fromUs, toUs, columns);
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(int(points.size()));
    values.reserve(int(points.size()));
    for (const PlotPoint &point : points) {
        keys.append(seconds(point.timeUs));
        values.append(point.value);
    }
    // The last argument says that the keys already ascend, which spares the plot a sort.
    p.graph->setData(keys, values, true);
    // With no point in the span the value axis keeps its last range.
    if (shared || points.empty())
        return;
    double low = points.front().value;
    double high = low;
    for (const PlotPoint &point : points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    // Values from 0 to 100 get a margin of 8. A constant 5 gets the least margin, 0.5, and so an
    // axis from 4.5 to 5.5 instead of an empty range.
    const double margin = std::max((high - low) * ValueMargin, 0.5);
    p.rect->axis(QCPAxis::atLeft)->setRange(low - margin, high + margin);
}

int PlotWindow::drawnPoints(int k) const
{
    // Counts what the graph was given after thinning, not what the series holds; k must be the
    // index of a plotted series.
    return plotted[size_t(k)].graph->data()->size();
}

int PlotWindow::plotColumns() const
{
    // The first rect speaks for all, as they share their left and right margins.
    return plotted.empty() ? 0 : plotted.front().rect->width();
}

// A drag or a wheel step on any time axis: all follow it, and the plot holds still.
void PlotWindow::takeUserRange(double fromSeconds, double toSeconds)
{
    // Axis seconds back to absolute microseconds: with a base of 5,000,000, 1.25 s becomes
    // 6,250,000.
    showSpan(baseUs + qint64(std::llround(fromSeconds * 1e6)), baseUs + qint64(std::llround(toSeconds * 1e6)));
}

void PlotWindow::showSpan(qint64 from, qint64 to)
{
    // The span is kept at least a microsecond long, also when its ends come in reverse.
    if (to <= from)
        to = from + 1;
    fromUs = from;
    toUs = to;
    // Following ends here, or the next refresh would move the span back to the newest frame.
    setFollowing(false);
    redraw();
}

void PlotWindow::zoomToAll()
{
    // Brings in the frames that came since the last refresh, so that the span covers them too.
    catchUp();
    qint64 oldest = 0;
    qint64 newest = 0;
    if (!oldestTime(&oldest) || !newestTime(&newest))
        return;
    // A single instant has no width, so half a second is added on each side: a point at 3 s is
    // shown from 2.5 to 3.5 s.
    if (newest == oldest) {
        oldest -= InstantSpanUs / 2;
        newest += InstantSpanUs / 2;
    }
    showSpan(oldest, newest);
}

void PlotWindow::panBy(double fraction)
{
    // A fraction of the shown span, negative for earlier times: 0.5 moves a span of 10 s by 5 s.
    const qint64 shift = qint64(std::llround(double(toUs - fromUs) * fraction));
    showSpan(fromUs + shift, toUs + shift);
}

void PlotWindow::moveCursor(QMouseEvent *event)
{
    for (const Plotted &p : plotted) {
        // Only a position inside an axis rect moves the cursor; elsewhere it stays where it was
        // last.
        if (p.rect->rect().contains(event->pos())) {
            const double at = p.rect->axis(QCPAxis::atBottom)->pixelToCoord(event->pos().x());
            showCursorAt(baseUs + qint64(std::llround(at * 1e6)));
            plot->replot(QCustomPlot::rpQueuedReplot);
            return;
        }
    }
}

void PlotWindow::showCursorAt(qint64 timeUs)
{
    // Remembered in absolute time, so that redraw can put the cursor back after the span or the
    // rects have changed.
    cursorUs = timeUs;
    cursorShown = true;
    for (QCPItemStraightLine *line : cursorLines) {
        // The line runs on without end through both points; the values 0 and 1 only make it
        // upright.
        line->point1->setCoords(seconds(timeUs), 0);
        line->point2->setCoords(seconds(timeUs), 1);
        line->setVisible(true);
    }
    QStringList parts{tr("%1 s").arg(seconds(timeUs), 0, 'f', 6)};
    // One list for each axis rect, matching cursorValues; on a shared axis all series write into
    // the first.
    std::vector<QStringList> beside(cursorValues.size());
    for (size_t k = 0; k < plotted.size(); ++k) {
        const SignalSeries &s = *plotted[k].series;
        const qsizetype at = s.indexAt(timeUs);
        // A negative index means the series has no value for this time.
        const QString value = at < 0 ? tr("无") : s.valueText(s.values()[size_t(at)]);
        parts << tr("%1：%2").arg(label(s.source()), value);
        // Stacked, the axis label already names the series and the value alone is enough; shared,
        // the name must go with it.
        beside[shared ? 0 : k] << (shared ? tr("%1：%2").arg(label(s.source()), value) : value);
    }
    for (size_t r = 0; r < cursorValues.size(); ++r) {
        cursorValues[r]->position->setCoords(seconds(timeUs), 0);
        cursorValues[r]->setText(beside[r].join(QLatin1Char('\n')));
        // Without a plotted series the text would be an empty box, so it stays hidden.
        cursorValues[r]->setVisible(!beside[r].isEmpty());
    }
    cursorLabel->setText(parts.join(QStringLiteral("    ")));
}

QString PlotWindow::cursorText() const
{
    return cursorLabel->text();
}

bool PlotWindow::exportPng(const QString &path, QString *reason)
{
    if (!plot->savePng(path)) {
        *reason = tr("无法写入该文件");
        return false;
    }
    emit fileUsed(path);
    return true;
}

// Every point of each series in the shown span, one series after another,
// as the trace's signal export writes them: seconds on the plot's time axis.
bool PlotWindow::exportCsv(const QString &path, QString *reason)
{
    // The whole text is built in memory first, so the file is opened, and an old one truncated,
    // only once the data is complete.
    QByteArray out = dbcCsvHeader();
    for (const Plotted &p : plotted) {
        const SignalSeries &s = *p.series;
        DbcCsvRow row;
        row.id = s.source().id;
        row.extended = s.source().extended;
        row.message = s.source().messageName;
        // One row is used again for each point of the series; it only points to the signal, which
        // stays with the series during the loop.
        row.decoded.resize(1);
        row.decoded[0].signal = &s.source().signal;
        const auto &times = s.timesUs();
        // A binary search, which needs the times ascending. Points exactly at either end of the
        // span are included.
        const size_t first = size_t(std::lower_bound(times.begin(), times.end(), fromUs) - times.begin());
        for (size_t i = first; i < times.size() && times[i] <= toUs; ++i) {
            row.timeUs = times[i] - baseUs;
            row.decoded[0].physical = s.values()[i];
            appendDbcCsvRows(out, row);
        }
    }
    QFile file(path);
    // The write may only fill a buffer, so a full disk can show up as late as the flush; both are
    // checked before success is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() || !file.flush()) {
        *reason = file.errorString();
        return false;
    }
    emit fileUsed(path);
    return true;
}

void PlotWindow::exportTo(const QString &title, const QString &filter, const QString &extension,
                          bool (PlotWindow::*exporter)(const QString &, QString *))
{
    // The dialog gets the chosen export as a callback, so both buttons share this path and differ
    // only in the member function passed.
    dialogs->exportFile(
        this, title, dialogFolder(), filter, extension,
        [this, exporter](const QString &path, QString *reason) { return (this->*exporter)(path, reason); });
}

// The columns change with the plot's width: draw for the new one.
bool PlotWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the plot itself handles the resize, so the redraw waits for the event
    // loop; done at once it would use the old width.
    if (watched == plot && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &PlotWindow::redraw);
    return QWidget::eventFilter(watched, event);
}

void PlotWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing was taken in by the timer while the window was hidden, so it catches up now instead
    // of at the first tick.
    refresh();
    refreshTimer.start();
}

void PlotWindow::hideEvent(QHideEvent *event)
{
    refreshTimer.stop();
    QWidget::hideEvent(event);
}
