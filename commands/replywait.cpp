#include "commands/replywait.h"
#include "mainwindow/mainwindow.h"

namespace {

struct ReplyCommand
{
    quint8 command;
    Request request;
};

// Which request a reply answers, by its command byte.
constexpr ReplyCommand ReplyCommands[] = {
    {Command::FirmwareVersion, Request::Version},    {Command::ChannelQuery, Request::Query},
    {Command::TransparentQuery, Request::Query},     {Command::ChannelSettings, Request::ChannelSave},
    {Command::TransparentSetting, Request::TransparentSetting}, {Command::SystemReset, Request::Reset},
};

} // namespace

// Only a line: the pending flags stay, so a late reply is handled as usual.
void MainWindow::initReplyWaits()
{
    for (int k = 0; k < RequestKinds; ++k) {
        replyWaits[k].setSingleShot(true);
        connect(&replyWaits[k], &QTimer::timeout, this, [this, k] {
            appendStatusLine(QStringLiteral("集线器%1秒内没有应答：").arg(ReplyWaitMs / 1000) + replyWaitNames[k]
                             + QStringLiteral("\r\n"));
        });
    }
}

// Without a port nothing was sent (bytes handed in by tests and fuzzers).
void MainWindow::awaitReply(Request request, const QString &name)
{
    if (!serial)
        return;
    const int k = int(request);
    replyWaitNames[k] = name;
    replyWaits[k].start(ReplyWaitMs);
}

void MainWindow::replyArrived(quint8 command)
{
    for (const ReplyCommand &entry : ReplyCommands) {
        if (entry.command == command)
            replyWaits[int(entry.request)].stop();
    }
}

// A closed port cannot bring the reply.
void MainWindow::stopReplyWaits()
{
    for (QTimer &wait : replyWaits)
        wait.stop();
}
