// Any bytes a serial line can deliver, in any split, in any protocol state:
// the receive path must neither crash nor read out of bounds nor hang.
//
// Input layout: byte 0 selects the pending-reply and mode flags, byte 1 the
// transparent ID type and offset, byte 2 which channel frames are in flight;
// the rest is cut into reads, each prefixed by its length byte.

#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QTextEdit>

#include <cstdint>
#include <cstring>

namespace {

MainWindow *fuzzWindow = nullptr;

// What one input leaves behind must not steer the next: every buffer, frame
// and reference back to a fresh session's values. The log and its counters
// may go on.
void resetState(HubState &s)
{
    const quint32 frameCount = s.frameCount;
    s = HubState();
    s.frameCount = frameCount;
    fuzzWindow->findChild<QTextEdit *>(QStringLiteral("textEdit"))->clear();
}

void setUpState(HubState &s, quint8 flags, quint8 trans, quint8 channels)
{
    s.transparentOn = flags & 0x01;
    s.receiveDisplayOn = !(flags & 0x02);
    s.channelSaveActive = flags & 0x04;
    s.versionReplyPending = flags & 0x08;
    s.queryReplyPending = flags & 0x10;
    s.resetReplyPending = flags & 0x20;
    s.transReplyPending = flags & 0x40;
    s.sendWindowBlank = flags & 0x80;

    constexpr IdChoice IdChoices[] = {IdChoice::NotChosen, IdChoice::Standard, IdChoice::Extended};
    constexpr TransSwitchChoice SwitchChoices[] = {TransSwitchChoice::NotChosen, TransSwitchChoice::Open,
                                                   TransSwitchChoice::Off};
    s.transFrameType = IdChoices[trans % 3];
    s.transSwitch = SwitchChoices[(trans >> 2) % 3];
    s.transIdOffset = trans >> 4;

    // Channel frames in flight, as a save would leave them.
    for (int k = 0; k < ChannelCount; ++k) {
        if (!(channels & (1 << k)))
            continue;
        quint8 *frame = s.channelFrames[k];
        startFrame(frame, Command::ChannelSettings, ChannelSettingsField::PayloadLength);
        const quint8 fields[] = {quint8(k), 0x03, 0x01, 0x81, 0x00, 0x64};
        std::memcpy(frame + PayloadPos, fields, sizeof fields);
        sealFrame(frame);
        s.channelReplyPending[k] = true;
    }
    if (channels & 0x40)
        s.lastCommand = s.channelFrames[0];
    else if (channels & 0x80)
        s.lastCommand = s.transSetFrame;
    s.configStep = (channels >> 3) % 7;
}

} // namespace

// The application and the window live for the whole run; made here, not in
// the first input, so that their allocations are not taken for a leak of it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    // One window for the whole run: building one per input would leave the
    // fuzzer a few dozen inputs a second.
    fuzzWindow = new MainWindow;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    HubState &s = fuzzWindow->session().state();
    resetState(s);
    setUpState(s, data[0], data[1], data[2]);

    size_t pos = 3;
    while (pos < size) {
        const size_t n = std::min<size_t>(data[pos], size - pos - 1);
        fuzzWindow->session().processReceived(QByteArray(reinterpret_cast<const char *>(data + pos + 1), int(n)));
        pos += n + 1;
    }
    return 0;
}
