/*
 * Ties one file reader to one window. The constructor connects the reader's signals, open() starts
 * the reading and shows the window, and showProgress() moves the bar until readingEnded() puts a
 * summary in its place. A file that cannot be started, or turns out to be no log, goes through
 * refuse(), which removes the window. The window's end deletes this object later, and the
 * destructor deletes a window that is still there.
 */
#include "trace/logtrace.h"

#include "trace/tracewindow.h"
#include "widgets/dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

namespace {

constexpr int ProgressSteps = 1000; // of the bar, whatever the file's size

} // namespace

LogTrace::LogTrace(QWidget *parent, Dialogs &d)
    : QObject(parent)
    , dialogs(d)
    , view(new TraceWindow(capture, parent))
{
    // Closing the window must destroy it, not hide it: its destroyed signal is what ends this
    // object.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setDialogs(dialogs);
    view->addFooter(makeFooter());
    // The window goes first, then what it showed.
    connect(view, &QObject::destroyed, this, &QObject::deleteLater);
    connect(&reading, &LogLoader::progress, this, &LogTrace::showProgress);
    connect(&reading, &LogLoader::finished, this, &LogTrace::readingEnded);
}

LogTrace::~LogTrace()
{
    // The window shows the capture, a member here, so it has to go before the members do. It is
    // disconnected first, or its destroyed signal would call deleteLater() on an object already
    // being destroyed. The pointer is null when the window went first.
    if (view) {
        view->disconnect(this);
        delete view;
    }
}

// Needs view to be set already, as the check box is connected to it.
QWidget *LogTrace::makeFooter()
{
    auto *footer = new QWidget;
    bar = new QProgressBar(footer);
    bar->setObjectName(QStringLiteral("logProgress"));
    bar->setRange(0, ProgressSteps);
    cancelButton = new QPushButton(tr("取消"), footer);
    cancelButton->setObjectName(QStringLiteral("logCancel"));
    state = new QLabel(footer);
    state->setObjectName(QStringLiteral("logState"));
    state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    wallClock = new QCheckBox(tr("显示日期时间"), footer);
    wallClock->setObjectName(QStringLiteral("logWallClock"));
    wallClock->setToolTip(tr("时间显示为本地日期和时刻，而不是从文件第一帧起的秒数"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar, 1);
    row->addWidget(cancelButton);
    row->addWidget(state, 1);
    row->addWidget(wallClock);
    // Hidden until the reading ends, when it takes the room of the bar, which has the same
    // stretch.
    state->hide();
    connect(cancelButton, &QPushButton::clicked, &reading, &LogLoader::cancel);
    connect(wallClock, &QCheckBox::toggled, view, &TraceWindow::showWallClock);
    return footer;
}

bool LogTrace::open(const QString &path)
{
    view->setSubject(QFileInfo(path).fileName());
    view->setDialogFolder([path] { return QFileInfo(path).absolutePath(); });
    QString error;
    if (!reading.start(path, &error)) {
        refuse(tr("无法打开 %1：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Shown only once the reader has started, so a file that cannot be opened never flashes up a
    // window.
    view->show();
    return true;
}

void LogTrace::showProgress(qint64 done, qint64 total)
{
    // Multiplied before dividing, in 64 bits, to keep the fraction: 3 of 8 gives 375 steps. A
    // total of 0 leaves the bar empty.
    bar->setValue(total > 0 ? int(done * ProgressSteps / total) : 0);
}

void LogTrace::readingEnded()
{
    if (reading.outcome() == LogLoader::Outcome::NotALog) {
        refuse(tr("%1 不是 %2 格式的 CAN 日志：%3")
                   .arg(QDir::toNativeSeparators(reading.fileName()), QLatin1String(reading.format().name), summary()));
        return;
    }
    bar->hide();
    cancelButton->hide();
    state->setText(summary());
    QStringList named;
    for (const LogLoader::Unreadable &u : reading.firstUnreadable())
        named << QStringLiteral("%1: %2").arg(u.lineNumber).arg(QString::fromUtf8(u.text));
    state->setToolTip(named.join(QLatin1Char('\n')));
    state->show();
    view->refresh();
}

// How many frames came, and which lines (or the byte of the damage) could not be read.
QString LogTrace::summary() const
{
    QString text = reading.outcome() == LogLoader::Outcome::Cancelled
        ? tr("已取消，读入 %1 帧").arg(reading.framesRead())
        : tr("读入 %1 帧").arg(reading.framesRead());
    const QList<LogLoader::Unreadable> &named = reading.firstUnreadable();
    if (named.isEmpty())
        return text;
    // For a binary format lineNumber holds a byte position, and only the first entry is reported.
    if (reading.format().binary)
        return text + tr("；文件从第 %1 字节起无法读取，其后未读").arg(named.first().lineNumber);
    QStringList lines;
    for (const LogLoader::Unreadable &u : named)
        lines << QString::number(u.lineNumber);
    // The list of named lines may be shorter than the count: with 5 unreadable and 3 named, the
    // dots stand for the other 2.
    if (reading.unreadableCount() > quint64(named.size()))
        lines << QStringLiteral("…");
    return text
        + tr("；%1 行无法读取，已跳过：第 %2 行").arg(reading.unreadableCount()).arg(lines.join(QStringLiteral("、")));
}

void LogTrace::refuse(const QString &message)
{
    // The box belongs to the window's parent, since the window itself is about to be deleted.
    QWidget *parent = view ? view->parentWidget() : nullptr;
    if (view)
        view->deleteLater();
    dialogs.critical(parent, tr("打开日志"), message);
}
