// Any bytes a serial line can deliver, in any split, in any protocol state:
// the receive path must neither crash nor read out of bounds nor hang.
//
// Input layout: byte 0 selects the pending-reply and mode flags, byte 1 the
// transparent ID type and offset, byte 2 which channel frames are in flight;
// the rest is cut into reads, each prefixed by its length byte.

#include "mainwindow/mainwindow.h"
#include "support/windowaccess.h"

#include <QApplication>
#include <QComboBox>
#include <QTextEdit>

#include <cstdint>
#include <cstring>

namespace {

MainWindow *fuzzWindow = nullptr;

// What one input leaves behind must not steer the next: every buffer, frame
// and reference back to a fresh window's values. The log and its counters
// may go on.
void resetState(MainWindowTestAccess &s)
{
    s.rxBuffer().clear();
    s.transRxBuffer().clear();
    s.resetFrame().clear();
    s.lastCommand() = nullptr;
    for (int k = 0; k < ChannelCount; ++k) {
        std::memset(s.channelFrameData(k), 0, FrameBufferSize);
        s.channelReplyPending(k) = false;
    }
    std::memset(s.transSetFrameData(), 0, FrameBufferSize);
    s.receivedRecord() = ReceivedFrameRecord();
    s.transRxFrame() = TransparentRxFrame();
    s.w.findChild<QTextEdit *>(QStringLiteral("textEdit"))->clear();
}

void setUpState(MainWindowTestAccess &s, MainWindow &window, quint8 flags, quint8 trans, quint8 channels)
{
    s.transparentOn() = flags & 0x01;
    s.transparentOff() = !s.transparentOn();
    s.receiveDisplayOn() = !(flags & 0x02);
    s.channelSaveActive() = flags & 0x04;
    s.versionReplyPending() = flags & 0x08;
    s.queryReplyPending() = flags & 0x10;
    s.resetReplyPending() = flags & 0x20;
    s.transReplyPending() = flags & 0x40;

    window.findChild<QComboBox *>(QStringLiteral("TransFrameType"))->setCurrentIndex(trans % 3);
    window.findChild<QComboBox *>(QStringLiteral("TransSwitch"))->setCurrentIndex((trans >> 2) % 3);
    s.transIdOffset() = trans >> 4;

    // Channel frames in flight, as a save would leave them.
    for (int k = 0; k < ChannelCount; ++k) {
        if (!(channels & (1 << k)))
            continue;
        quint8 *frame = s.channelFrameData(k);
        startFrame(frame, Command::ChannelSettings, ChannelSettingsField::PayloadLength);
        const quint8 fields[] = {quint8(k), 0x03, 0x01, 0x81, 0x00, 0x64};
        std::memcpy(frame + PayloadPos, fields, sizeof fields);
        sealFrame(frame);
        s.channelReplyPending(k) = true;
    }
    if (channels & 0x40)
        s.lastCommand() = s.channelFrameAddress(0);
    else if (channels & 0x80)
        s.lastCommand() = s.transSetFrameAddress();
    s.configStep() = (channels >> 3) % 7;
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
    MainWindowTestAccess s(*fuzzWindow);
    resetState(s);
    setUpState(s, *fuzzWindow, data[0], data[1], data[2]);

    size_t pos = 3;
    while (pos < size) {
        const size_t n = std::min<size_t>(data[pos], size - pos - 1);
        fuzzWindow->processReceived(QByteArray(reinterpret_cast<const char *>(data + pos + 1), int(n)));
        pos += n + 1;
    }
    return 0;
}
