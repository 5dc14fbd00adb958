/*
 * Lets the user play a recorded log back through a hub session. The constructor builds the form;
 * start() turns its fields into ReplayOptions, makes a new LogReplay, opens the file and starts
 * it. From then on a timer calls showProgress() to redraw the bar and the status, until the
 * player's finished signal brings the buttons back. The player object is kept after it finishes,
 * so its counts can still be shown, and the next start() replaces it.
 */
#include "mainwindow/replaywindow.h"

#include "capture/logreplay.h"
#include "protocol/channelnames.h"
#include "session/hubsession.h"
#include "trace/logfilefilter.h"
#include "widgets/dialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int RefreshMs = 200; // how often the progress is shown while playing
constexpr double MinSpeed = 0.1;
constexpr double MaxSpeed = 10.0;
constexpr int LongestPauseMs = 3600000;

} // namespace

ReplayWindow::ReplayWindow(HubSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , session(session)
    , dialogs(&Dialogs::standard())
{
    setObjectName(QStringLiteral("replayWindow"));
    setWindowTitle(tr("回放日志"));

    path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("replayPath"));
    auto *choose = new QPushButton(tr("选择…"), this);
    connect(choose, &QPushButton::clicked, this, &ReplayWindow::chooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(path);
    fileRow->addWidget(choose);

    speed = new QDoubleSpinBox(this);
    speed->setObjectName(QStringLiteral("replaySpeed"));
    speed->setRange(MinSpeed, MaxSpeed);
    speed->setSingleStep(0.1);
    speed->setValue(1.0);
    speed->setSuffix(QStringLiteral("×"));
    fastest = new QCheckBox(tr("串口能承受的最快速度"), this);
    fastest->setObjectName(QStringLiteral("replayFastest"));
    connect(fastest, &QCheckBox::toggled, speed, &QWidget::setDisabled);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(speed);
    speedRow->addWidget(fastest);

    loop = new QCheckBox(tr("循环"), this);
    loop->setObjectName(QStringLiteral("replayLoop"));
    maxPause = new QSpinBox(this);
    maxPause->setObjectName(QStringLiteral("replayMaxPause"));
    maxPause->setRange(0, LongestPauseMs);
    // Shown in place of 0, the minimum, which thus reads as no limit.
    maxPause->setSpecialValueText(tr("不限"));
    maxPause->setSuffix(QStringLiteral(" ms"));

    auto *hubRow = new QHBoxLayout;
    for (int n = 0; n < 5; ++n) {
        hubTargets[n] = new QCheckBox(QStringLiteral("CAN%1").arg(n), this);
        hubTargets[n]->setObjectName(QStringLiteral("replayHubCan%1").arg(n));
        hubTargets[n]->setChecked(n == 0);
        hubRow->addWidget(hubTargets[n]);
    }
    ids = new QLineEdit(this);
    ids->setObjectName(QStringLiteral("replayIds"));
    ids->setPlaceholderText(tr("全部；或如 100-1FF,321"));

    auto *form = new QFormLayout;
    form->addRow(tr("日志文件："), fileRow);
    form->addRow(tr("速度："), speedRow);
    form->addRow(QString(), loop);
    form->addRow(tr("最长停顿："), maxPause);
    form->addRow(tr("hub 的帧发往："), hubRow);
    form->addRow(tr("只回放 ID："), ids);

    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("replayProgress"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("replayStatus"));
    startButton = new QPushButton(tr("开始"), this);
    startButton->setObjectName(QStringLiteral("replayStart"));
    pauseButton = new QPushButton(tr("暂停"), this);
    pauseButton->setObjectName(QStringLiteral("replayPause"));
    stopButton = new QPushButton(tr("停止"), this);
    stopButton->setObjectName(QStringLiteral("replayStop"));
    connect(startButton, &QPushButton::clicked, this, &ReplayWindow::start);
    connect(pauseButton, &QPushButton::clicked, this, &ReplayWindow::pauseOrResume);
    connect(stopButton, &QPushButton::clicked, this, &ReplayWindow::stop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(pauseButton);
    buttons->addWidget(stopButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(bar);
    layout->addWidget(status);
    layout->addLayout(buttons);

    refresh.setInterval(RefreshMs);
    connect(&refresh, &QTimer::timeout, this, &ReplayWindow::showProgress);
    pauseButton->setEnabled(false);
    stopButton->setEnabled(false);
}

// Defined here, where LogReplay is a complete type: the unique_ptr cannot delete it from the
// header, which only declares the class.
ReplayWindow::~ReplayWindow() = default;

void ReplayWindow::chooseFile()
{
    const QString folder = path->text().isEmpty() ? QDir::homePath() : QFileInfo(path->text()).absolutePath();
    const QString file = dialogs->openFileName(this, tr("回放日志"), folder, logFileFilter());
    if (!file.isEmpty())
        path->setText(file);
}

// A paused replay has to count as running here, since pauseOrResume() asks this before it resumes.
bool ReplayWindow::isPlaying() const
{
    return replay && replay->isRunning();
}

bool ReplayWindow::start()
{
    if (isPlaying())
        return false;
    ReplayOptions options;
    // A speed of 0 asks for the fastest the serial line can take; the spin box itself cannot give
    // it, as its minimum is 0.1.
    options.speed = fastest->isChecked() ? 0 : speed->value();
    options.loop = loop->isChecked();
    // Widened before multiplying: the longest pause, 3600000 ms, is 3600000000 us, more than a
    // 32-bit int holds.
    options.maxPauseUs = qint64(maxPause->value()) * 1000;
    // One bit per channel: CAN0 and CAN2 ticked give 1 | 4 = 5. With none ticked the mask is 0.
    quint8 hub = 0;
    for (int n = 0; n < 5; ++n)
        if (hubTargets[n]->isChecked())
            hub |= quint8(1u << n);
    options.routes.insert(ReceivedInterface, hub);
    if (!ids->text().trimmed().isEmpty()) {
        // Checked before the old player is replaced, so a mistyped filter changes nothing but the
        // status text. A blank field sets no filter.
        const auto filter = idFilter(ids->text());
        if (!filter) {
            status->setText(tr("ID 过滤应为十六进制 ID 或范围，如 100-1FF,321"));
            return false;
        }
        options.filter = *filter;
    }
    replay = std::make_unique<LogReplay>(session, options);
    QStringList skipped;
    // The lambda writes to the local list, so the connection must end before this function
    // returns; it is cut right after open().
    const auto naming = connect(replay.get(), &LogReplay::badLine, this,
                                [&skipped](int number, const QByteArray &) { skipped << QString::number(number); });
    QString error;
    const bool opened = replay->open(path->text(), &error);
    disconnect(naming);
    if (!opened) {
        status->setText(tr("无法回放 %1：%2").arg(path->text(), error));
        replay.reset();
        return false;
    }
    connect(replay.get(), &LogReplay::finished, this, &ReplayWindow::finished);
    connect(replay.get(), &LogReplay::lineOverloaded, this,
            [this] { overloaded = tr("速度太快：超出了串口的速率，按串口的速度回放"); });
    overloaded.clear();
    bar->setRange(0, int(qMin<quint64>(replay->framesTotal(), quint64(INT_MAX))));
    bar->setValue(0);
    startedMs = QDateTime::currentMSecsSinceEpoch();
    // For a binary log the first number is the byte offset from which nothing more was read, so
    // only that one is shown; for a text log each is the number of a skipped line.
    if (skipped.isEmpty())
        status->setText(QString());
    else if (replay->format().binary)
        status->setText(tr("文件从第 %1 字节起无法读取，其后未回放").arg(skipped.first()));
    else
        status->setText(tr("跳过无法读取的行：%1").arg(skipped.join(QLatin1Char(','))));
    // The buttons and the timer are set before the player starts, so that a finish signalled from
    // within its start() still finds them to undo.
    startButton->setEnabled(false);
    pauseButton->setEnabled(true);
    stopButton->setEnabled(true);
    refresh.start();
    replay->start();
    return true;
}

void ReplayWindow::pauseOrResume()
{
    if (!isPlaying())
        return;
    if (replay->isPaused()) {
        replay->resume();
        pauseButton->setText(tr("暂停"));
    } else {
        replay->pause();
        pauseButton->setText(tr("继续"));
    }
}

void ReplayWindow::stop()
{
    // The buttons are not touched here; they change in finished(), when the player says it has
    // ended.
    if (replay)
        replay->stop();
}

void ReplayWindow::showProgress()
{
    if (!replay)
        return;
    const quint64 total = replay->framesTotal();
    // A loop's passes each fill the bar anew.
    const quint64 sent = replay->framesSent();
    // Frames sent within the current pass. With 100 in the log, 100 sent gives 99 % 100 + 1 = 100,
    // a full bar, and 101 gives 1. The tests for 0 avoid a division by zero and the wrap of sent -
    // 1.
    const quint64 ofPass = sent == 0 || total == 0 ? 0 : (sent - 1) % total + 1;
    bar->setValue(int(qMin<quint64>(ofPass, quint64(INT_MAX))));
    const double elapsed = (QDateTime::currentMSecsSinceEpoch() - startedMs) / 1000.0;
    status->setText(overloaded + (overloaded.isEmpty() ? QString() : tr("；"))
                    + tr("已发送 %1/%2 帧，已用 %3 秒，剩余 %4 秒")
                          .arg(replay->framesSent())
                          .arg(total)
                          .arg(elapsed, 0, 'f', 1)
                          .arg(replay->remainingUs() / 1e6, 0, 'f', 1));
}

void ReplayWindow::finished()
{
    // One more update follows by hand, as the last frames may have gone out since the timer last
    // fired.
    refresh.stop();
    showProgress();
    startButton->setEnabled(true);
    pauseButton->setEnabled(false);
    // A replay that ends while paused leaves the button offering to resume, so the label is put
    // back for the next run.
    pauseButton->setText(tr("暂停"));
    stopButton->setEnabled(false);
}
