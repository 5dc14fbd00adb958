/*
 * Carries values between the main window's widgets and the plain structures of the protocol. The
 * readers leave the form unchanged and return what it says, those that check it giving a message
 * to show in place of the value; fillForm() goes the other way and puts a profile back. List
 * entries are known by their place, not their text, in most cases, so the order of entries in the
 * form is part of this code. Tables of member pointers let the loops reach a channel's widgets by
 * its number, and reading and filling share them.
 */
#include "mainwindow/formreaders.h"

#include "protocol/payloads.h"

#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

using ComboField = QComboBox *Ui::MainWindow::*;
using CheckField = QCheckBox *Ui::MainWindow::*;
using LineField = QLineEdit *Ui::MainWindow::*;

// The place in the list is the channel number, with UART last; the loops that read and fill the
// form rely on the order.
constexpr ComboField RateLists[ChannelCount] = {
    &Ui::MainWindow::Can0Br, &Ui::MainWindow::Can1Br, &Ui::MainWindow::Can2Br,
    &Ui::MainWindow::Can3Br, &Ui::MainWindow::Can4Br, &Ui::MainWindow::UartBr,
};

// Row n: the boxes for bits 0 to 5 of channel n's routeMask; a channel never
// routes to itself.
constexpr CheckField RoutingMatrix[ChannelCount][ChannelCount] = {
    {nullptr, &Ui::MainWindow::CAN01, &Ui::MainWindow::CAN02, &Ui::MainWindow::CAN03, &Ui::MainWindow::CAN04,
     &Ui::MainWindow::UART00},
    {&Ui::MainWindow::CAN10, nullptr, &Ui::MainWindow::CAN12, &Ui::MainWindow::CAN13, &Ui::MainWindow::CAN14,
     &Ui::MainWindow::UART10},
    {&Ui::MainWindow::CAN20, &Ui::MainWindow::CAN21, nullptr, &Ui::MainWindow::CAN23, &Ui::MainWindow::CAN24,
     &Ui::MainWindow::UART20},
    {&Ui::MainWindow::CAN30, &Ui::MainWindow::CAN31, &Ui::MainWindow::CAN32, nullptr, &Ui::MainWindow::CAN34,
     &Ui::MainWindow::UART30},
    {&Ui::MainWindow::CAN40, &Ui::MainWindow::CAN41, &Ui::MainWindow::CAN42, &Ui::MainWindow::CAN43, nullptr,
     &Ui::MainWindow::UART40},
    {&Ui::MainWindow::UCAN0, &Ui::MainWindow::UCAN1, &Ui::MainWindow::UCAN2, &Ui::MainWindow::UCAN3,
     &Ui::MainWindow::UCAN4, nullptr},
};

// UART has no check interval, so this table ends with the CAN channels and must not be indexed
// with UartChannel.
constexpr LineField IntervalFields[CanChannelCount] = {
    &Ui::MainWindow::Can0ChTime, &Ui::MainWindow::Can1ChTime, &Ui::MainWindow::Can2ChTime,
    &Ui::MainWindow::Can3ChTime, &Ui::MainWindow::Can4ChTime,
};

// Bit n of the target mask is channel CANn.
constexpr CheckField TargetBoxes[CanChannelCount] = {
    &Ui::MainWindow::FwCan0, &Ui::MainWindow::FwCan1, &Ui::MainWindow::FwCan2,
    &Ui::MainWindow::FwCan3, &Ui::MainWindow::FwCan4,
};

// enquireBox after "NO": the channels CAN0 to CAN4 and UART, then the
// transparent settings.
constexpr int TransparentQueryEntry = ChannelCount + 1;

// The entry's place after "NO": 0 for "NO" itself.
int chosen(const QComboBox &box)
{
    // Gives -1 where the box has no current entry, so callers must allow for less than 0.
    return box.currentIndex();
}

// Takes out blanks only; other separators stay. "01 23" becomes "0123", which readLinkFrame() also
// uses for the ID it shows.
QString idText(const QString &typed)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    return QString(typed).remove(whitespace);
}

// The value of the ID bytes that go out, so that the range check and the
// frame agree however the ID was typed ("F-FF" is 0x0FFF). For a plain hex
// number this is the number itself; more than 32 bits counts as 0.
quint32 idValue(const QByteArray &idBytes)
{
    // Leading zero bytes do not count towards the four: 00 12 34 56 78 is still 0x12345678, and
    // nothing but zeros gives 0.
    int first = 0;
    while (first < idBytes.size() && idBytes.at(first) == 0)
        ++first;
    if (idBytes.size() - first > 4)
        return 0;
    quint32 value = 0;
    // The cast keeps a byte of 0x80 or more from being widened as a negative char, which would set
    // all the bits above it.
    for (int k = first; k < idBytes.size(); ++k)
        value = (value << 8) | quint8(idBytes.at(k));
    return value;
}

// Bit offsets of 32 and more would be undefined shifts; the receive side
// takes its offset modulo 32 as well.
int offsetShift(const QString &text)
{
    // Text that is no number counts as 0. Going through unsigned keeps negative input in range: 33
    // gives 1 and -1 gives 31.
    return int(quint32(text.toInt()) & 31u);
}

bool isSeparator(QChar c)
{
    // isSpace() takes in line breaks, so the bytes may be typed over several lines.
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('-');
}

bool isHexDigit(QChar c)
{
    // Compared with plain letters and digits, since QChar's own digit test also accepts the digits
    // of other scripts.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Typed hex is decoded by skipping every character that is not a hex digit,
// so "hello" would send one byte the user never typed. Only separators and
// a "0x" before a byte may stand between the digits; the first character
// that is neither, if any.
std::optional<QChar> strayCharacter(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isHexDigit(c) || isSeparator(c))
            continue;
        // The x must follow a 0 that begins the text or comes after a separator: "0x12" and "11
        // 0x22" pass, "110x22" stops at the x. Testing i == 1 first keeps the look two places back
        // inside the text.
        const bool prefix = (c == QLatin1Char('x') || c == QLatin1Char('X')) && i > 0
            && text.at(i - 1) == QLatin1Char('0') && (i == 1 || isSeparator(text.at(i - 2)));
        if (!prefix)
            return c;
    }
    return std::nullopt;
}

// `field` is the untranslated name, marked by the callers with QT_TRANSLATE_NOOP so that the
// translation tools find it. Both places are filled by one arg() call, so a % typed by the user is
// not taken for a place marker.
QString strayMessage(const char *field, QChar c)
{
    return QCoreApplication::translate("FormReaders", "%1含有非十六进制字符“%2”，没有发送")
        .arg(QCoreApplication::translate("FormReaders", field), QString(c));
}

int decodeOffset(const QString &text)
{
    // The text is read as hex and only its first byte counts; no bytes at all mean offset 0.
    const QByteArray bytes = decodeHexInput(text);
    return bytes.isEmpty() ? 0 : quint8(bytes.at(0));
}

} // namespace

// The list must hold its "none" entry first, then standard, then extended. An index outside these,
// -1 included, counts as not chosen.
IdChoice idChoice(const QComboBox &box)
{
    constexpr IdChoice Choices[] = {IdChoice::NotChosen, IdChoice::Standard, IdChoice::Extended};
    const int k = chosen(box);
    return k >= 0 && k < 3 ? Choices[k] : IdChoice::NotChosen;
}

TransSwitchChoice transSwitchChoice(const QComboBox &box)
{
    constexpr TransSwitchChoice Choices[] = {TransSwitchChoice::NotChosen, TransSwitchChoice::Open,
                                             TransSwitchChoice::Off};
    // Entry 1 is open and entry 2 off, the same places fillForm() selects.
    const int k = chosen(box);
    return k >= 0 && k < 3 ? Choices[k] : TransSwitchChoice::NotChosen;
}

LineSettings readLineSettings(const Ui::MainWindow &ui)
{
    LineSettings s;
    s.portName = ui.PortBox->currentText();
    s.baudRate = ui.BaudBox->currentText().toInt();
    // Whatever is not exactly "2" gives one stop bit.
    s.stopBits = ui.StopBox->currentText() == QLatin1String("2") ? QSerialPort::TwoStop : QSerialPort::OneStop;
    return s;
}

// Collects the form as it stands, without judging it: readProfile() makes the checks, and only for
// the channels that have a rate.
ChannelSaveInput readChannelSave(const Ui::MainWindow &ui)
{
    ChannelSaveInput input;
    for (int n = 0; n < ChannelCount; ++n) {
        input.rateCodes[size_t(n)] = chosen(*(ui.*RateLists[n])) - 1; // "NO" is NoRate
        // The bits are the columns of the matrix: with CAN01 and UART00 ticked, channel 0 gets
        // bits 1 and 5, 0x22. The empty place on the diagonal is tested before it is used, so a
        // channel's own bit stays 0.
        quint8 routeMask = 0;
        for (int bit = 0; bit < ChannelCount; ++bit)
            if (RoutingMatrix[n][bit] && (ui.*RoutingMatrix[n][bit])->isChecked())
                routeMask |= quint8(1u << bit);
        input.routeMasks[size_t(n)] = routeMask;
    }
    // The send pane's lists hold for every CAN channel.
    input.frameTypes.fill(idChoice(*ui.FrameType));
    // No current entry is -1, which would become 255 as a byte; it is raised to 0, which
    // readProfile() refuses as no choice.
    input.checkModes.fill(quint8(qMax(0, chosen(*ui.CheckMode))));
    // Text that is no number becomes 0, below the smallest interval readProfile() accepts.
    for (int n = 0; n < CanChannelCount; ++n)
        input.checkIntervals[size_t(n)] = (ui.*IntervalFields[n])->text().toInt(nullptr, 10);
    return input;
}

std::optional<QueryRequest> readQuery(const Ui::MainWindow &ui)
{
    const int entry = chosen(*ui.enquireBox);
    // "NO", or no entry at all, is no query.
    if (entry <= 0 || entry > TransparentQueryEntry)
        return std::nullopt;
    QueryRequest query;
    query.transparent = entry == TransparentQueryEntry;
    // The channels follow "NO", so entry 1 is channel 0. A transparent query names no channel and
    // carries 0.
    query.channelNo = query.transparent ? 0 : quint8(entry - 1);
    query.name = ui.enquireBox->currentText();
    return query;
}

quint8 readForwardTargets(const Ui::MainWindow &ui)
{
    // With FwCan0 and FwCan3 ticked the mask is 0x09; no box ticked gives 0.
    quint8 targetMask = 0;
    for (int n = 0; n < CanChannelCount; ++n)
        if ((ui.*TargetBoxes[n])->isChecked())
            targetMask |= quint8(1u << n);
    return targetMask;
}

// Stops at the first thing wrong and returns its message without a profile, so a caller does not
// get a half-checked one.
ProfileForm readProfile(const Ui::MainWindow &ui)
{
    const ChannelSaveInput input = readChannelSave(ui);
    HubProfile profile;
    for (int n = 0; n < ChannelCount; ++n) {
        // A channel without a rate stays empty in the profile, and whatever else the form says of
        // it is neither checked nor kept.
        if (input.rateCodes[size_t(n)] == NoRate)
            continue;
        ChannelProfile channel;
        channel.rateCode = quint8(input.rateCodes[size_t(n)]);
        channel.routeMask = input.routeMasks[size_t(n)];
        // UART takes only rate and routes from the form; type, check mode and interval belong to
        // the CAN channels.
        if (n != UartChannel) {
            if (input.frameTypes[size_t(n)] == IdChoice::NotChosen || input.checkModes[size_t(n)] == 0)
                return {std::nullopt, QCoreApplication::translate("FormReaders", "请选择帧ID类型和检查模式")};
            const int interval = input.checkIntervals[size_t(n)];
            // Both ends are allowed: 21 and 65534 pass, 20 and 65535 do not. The check also makes
            // the cast to 16 bits below lossless.
            if (interval < 21 || interval > 65534)
                return {std::nullopt, QCoreApplication::translate("FormReaders", "Can%1的检查时间应为21~65534").arg(n)};
            channel.extended = input.frameTypes[size_t(n)] == IdChoice::Extended;
            channel.checkMode = input.checkModes[size_t(n)];
            channel.checkInterval = quint16(interval);
        }
        profile.channels[size_t(n)] = channel;
    }
    // A list left without a choice is no error here: it counts as off, and below as standard.
    profile.transparent.open = transSwitchChoice(*ui.TransSwitch) == TransSwitchChoice::Open;
    profile.transparent.extended = idChoice(*ui.TransFrameType) == IdChoice::Extended;
    profile.transparent.offset = decodeOffset(ui.OffsetBit->text());
    // Needs the ID type set above, since the limit depends on it: offset 4 passes for standard and
    // is refused for extended.
    if (profile.transparent.offset > (profile.transparent.extended ? 3 : 5))
        return {std::nullopt, QCoreApplication::translate("FormReaders", "透传ID偏移超出范围")};
    profile.forwardTargets = readForwardTargets(ui);
    return {profile, QString()};
}

// The form has one ID type and one check mode for all CAN channels, while a profile has them for
// each. The first channel set is shown, and false tells the caller that another one differs, so
// that reading the form back would not give the same profile.
bool fillForm(Ui::MainWindow &ui, const HubProfile &profile)
{
    std::optional<ChannelProfile> first;
    bool alike = true;
    for (int n = 0; n < ChannelCount; ++n) {
        // An empty channel is shown as "NO", with its routes unticked and its interval cleared, so
        // nothing of an earlier profile is left in its row. The 1 added to the rate code undoes
        // the 1 taken off in readChannelSave().
        const std::optional<ChannelProfile> &channel = profile.channels[size_t(n)];
        (ui.*RateLists[n])->setCurrentIndex(channel ? channel->rateCode + 1 : 0);
        for (int bit = 0; bit < ChannelCount; ++bit)
            if (RoutingMatrix[n][bit])
                (ui.*RoutingMatrix[n][bit])->setChecked(channel && (channel->routeMask & (1u << bit)));
        // UART has no interval field and no part in the comparison below.
        if (n == UartChannel)
            continue;
        (ui.*IntervalFields[n])->setText(channel ? QString::number(channel->checkInterval) : QString());
        if (!channel)
            continue;
        if (!first)
            first = channel;
        else
            alike = alike && first->extended == channel->extended && first->checkMode == channel->checkMode;
    }
    // With no CAN channel in the profile there is nothing to show, and the two lists keep their
    // entries.
    if (first) {
        ui.FrameType->setCurrentIndex(first->extended ? 2 : 1);
        ui.CheckMode->setCurrentIndex(first->checkMode);
    }
    // These two lists get a definite entry, so a form read with no choice here comes back as off
    // and standard.
    ui.TransSwitch->setCurrentIndex(profile.transparent.open ? 1 : 2);
    ui.TransFrameType->setCurrentIndex(profile.transparent.extended ? 2 : 1);
    // Written in decimal but read back as hex; the offsets readProfile() lets through, at most 5,
    // are one digit and the same in both.
    ui.OffsetBit->setText(QString::number(profile.transparent.offset));
    for (int n = 0; n < CanChannelCount; ++n)
        (ui.*TargetBoxes[n])->setChecked(profile.forwardTargets & (1u << n));
    return alike;
}

// Stricter than readProfile(): switch, ID type and offset must all be given, because a missing one
// would otherwise pass for off, standard or 0.
TransparentSettingForm readTransparentSetting(const Ui::MainWindow &ui)
{
    const TransSwitchChoice mode = transSwitchChoice(*ui.TransSwitch);
    const IdChoice idType = idChoice(*ui.TransFrameType);
    const QString offsetText = ui.OffsetBit->text();
    if (mode == TransSwitchChoice::NotChosen || idType == IdChoice::NotChosen || offsetText.isEmpty())
        return {std::nullopt, QCoreApplication::translate("FormReaders", "请检查透传设置")};
    return {TransparentSettingInput{mode == TransSwitchChoice::Open, idType == IdChoice::Extended,
                                    decodeOffset(offsetText)},
            QString()};
}

// Checks in a fixed order and returns the first message that applies. Stray characters come before
// decoding, which would skip them without a word.
TypedFrame readLinkFrame(const Ui::MainWindow &ui)
{
    const IdChoice type = idChoice(*ui.FrameType);
    const int format = chosen(*ui.FrameFormat); // "Dataframe", "RemoteFrame"
    // Index 0 and -1 both mean that no format was chosen.
    if (type == IdChoice::NotChosen || format <= 0 || ui.FrameID->text() == QLatin1String(" "))
        return {std::nullopt, 0,
                QCoreApplication::translate("FormReaders", "Please Check the FrameFormat and FrameID")};
    const bool extended = type == IdChoice::Extended;
    const bool remote = format == 2;
    if (const std::optional<QChar> c = strayCharacter(ui.FrameID->text()))
        return {std::nullopt, 0, strayMessage(QT_TRANSLATE_NOOP("FormReaders", "帧ID"), *c)};

    const QString id = idText(ui.FrameID->text());
    const QByteArray idBytes = decodeHexInput(id);
    const quint32 value = idValue(idBytes);

    QByteArray data;
    // A remote frame carries no bytes, so the send pane is not looked at and text left in it does
    // not stop the frame.
    if (!remote) {
        const QString dataText = ui.textEdit_2->toPlainText();
        if (const std::optional<QChar> c = strayCharacter(dataText))
            return {std::nullopt, 0, strayMessage(QT_TRANSLATE_NOOP("FormReaders", "发送区"), *c)};
        data = decodeHexInput(dataText);
        if (value > (extended ? ExtendedIdMask : StandardIdMask))
            return {std::nullopt, 0,
                    extended ? QCoreApplication::translate("FormReaders", "输入扩展帧ID超出范围")
                             : QCoreApplication::translate("FormReaders", "输入标准帧ID超出范围")};
    }
    // Counts the bytes typed, leading zeros included, although idValue() ignores those: a small
    // number typed with the length of the other kind is refused.
    if (idBytes.size() != idByteCount(extended))
        return {std::nullopt, 0,
                extended ? QCoreApplication::translate("FormReaders", "扩展帧ID长度和帧类型不匹配")
                         : QCoreApplication::translate("FormReaders", "标准帧ID长度和帧类型不匹配")};
    // Fewer bytes are fine, and so are none.
    if (data.size() > MaxCanDataBytes)
        return {std::nullopt, 0, QCoreApplication::translate("FormReaders", "数据长度超过8")};

    CanFrame frame = makeCanFrame(value, extended, remote, data);
    // Shows the ID as typed apart from its blanks, so leading zeros stay visible.
    frame.shownId = QStringLiteral("0x") + id;
    return {frame, 0, QString()};
}

// Takes stricter data than readLinkFrame(): a transparent frame is always a data frame of full
// length.
TypedFrame readTransparentFrame(const Ui::MainWindow &ui)
{
    const QString dataText = ui.textEdit_2->toPlainText();
    // Nothing typed gives an empty result, not one of the messages below; so does a transparent ID
    // type not chosen.
    if (dataText.isEmpty())
        return {};
    if (const std::optional<QChar> c = strayCharacter(ui.FrameID->text()))
        return {std::nullopt, 0, strayMessage(QT_TRANSLATE_NOOP("FormReaders", "帧ID"), *c)};
    if (const std::optional<QChar> c = strayCharacter(dataText))
        return {std::nullopt, 0, strayMessage(QT_TRANSLATE_NOOP("FormReaders", "发送区"), *c)};
    const QByteArray idBytes = decodeHexInput(idText(ui.FrameID->text()));
    const QByteArray data = decodeHexInput(dataText);
    const int shift = offsetShift(ui.OffsetBit->text());

    const IdChoice mode = idChoice(*ui.TransFrameType);
    if (mode == IdChoice::NotChosen)
        return {};
    const bool extended = mode == IdChoice::Extended;
    // The ID type is set in two lists, one for the send pane and one for the transparent settings,
    // and both must say the same.
    if (idChoice(*ui.FrameType) != mode)
        return {std::nullopt, 0, QCoreApplication::translate("FormReaders", "透传帧类型设置和帧类型不匹配")};
    // An extended ID may be shorter, from one byte up; a standard one must have its exact length.
    if (extended ? (idBytes.isEmpty() || idBytes.size() > ExtendedIdBytes) : idBytes.size() != StandardIdBytes)
        return {std::nullopt, 0, QCoreApplication::translate("FormReaders", "帧ID长度和帧类型不匹配")};
    if (data.size() != MaxCanDataBytes)
        return {std::nullopt, 0, QCoreApplication::translate("FormReaders", "数据长度不为8")};

    // The first byte typed is the highest: 01 23 gives 0x01, then 0x0123.
    quint32 value = 0;
    for (char byte : idBytes)
        value = (value << 8) | quint8(byte);
    // The shift is handed back beside the frame and not applied to its ID here.
    return {makeCanFrame(value, extended, false, data), shift, QString()};
}
