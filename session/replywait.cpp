#include "session/hubsession.h"

namespace {

struct ReplyCommand
{
    quint8 command;
    Request request;
};

// Which request a reply answers, by its command byte.
constexpr ReplyCommand ReplyCommands[] = {
    {Command::FirmwareVersion, Request::Version},
    {Command::ChannelQuery, Request::Query},
    {Command::TransparentQuery, Request::Query},
    {Command::ChannelSettings, Request::ChannelSave},
    {Command::TransparentSetting, Request::TransparentSetting},
    {Command::SystemReset, Request::Reset},
};

} // namespace

// Only a line: the pending flags stay, so a late reply is handled as usual.
void HubSession::initReplyWaits()
{
    for (int k = 0; k < RequestKinds; ++k) {
        replyWaits[k].setSingleShot(true);
        connect(&replyWaits[k], &QTimer::timeout, this, [this, k] {
            emit statusLine(tr("集线器%1秒内没有应答：").arg(ReplyWaitMs / 1000) + replyWaitNames[k]
                            + QStringLiteral("\r\n"));
        });
    }
}

// Without a port nothing was sent (bytes handed in by tests and fuzzers).
void HubSession::awaitReply(Request request, const QString &name)
{
    if (!isPortOpen())
        return;
    const int k = int(request);
    replyWaitNames[k] = name;
    replyWaits[k].start(ReplyWaitMs);
}

void HubSession::replyArrived(quint8 command)
{
    for (const ReplyCommand &entry : ReplyCommands) {
        if (entry.command == command)
            replyWaits[int(entry.request)].stop();
    }
}

// A closed port cannot bring the reply.
void HubSession::stopReplyWaits()
{
    for (QTimer &wait : replyWaits)
        wait.stop();
}
