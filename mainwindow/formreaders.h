#ifndef FORMREADERS_H
#define FORMREADERS_H

// The form's widgets as the values the session's commands take. A reader
// that can refuse the input says why in the words the user sees.

#include "protocol/canframe.h"
#include "session/hubprofile.h"
#include "session/sessioninput.h"

#include <QString>

#include <optional>

class QComboBox;

namespace Ui {
class MainWindow;
}

// Every list's entries stand in the order of the codes they mean, after "NO".
IdChoice idChoice(const QComboBox &box);
TransSwitchChoice transSwitchChoice(const QComboBox &box);

LineSettings readLineSettings(const Ui::MainWindow &ui);
ChannelSaveInput readChannelSave(const Ui::MainWindow &ui);
// Nothing when the list names no query ("NO").
std::optional<QueryRequest> readQuery(const Ui::MainWindow &ui);
quint8 readForwardTargets(const Ui::MainWindow &ui);

// The transparent setting, or the box's message when the lists or the
// offset are left empty.
struct TransparentSettingForm
{
    std::optional<TransparentSettingInput> input;
    QString error;
};
TransparentSettingForm readTransparentSetting(const Ui::MainWindow &ui);

// A frame typed into the send pane. No frame and no error: the input is
// ignored without a word.
struct TypedFrame
{
    std::optional<CanFrame> frame;
    int shift = 0; // transparent frames: the ID's bit offset
    QString error;
};
TypedFrame readLinkFrame(const Ui::MainWindow &ui);
TypedFrame readTransparentFrame(const Ui::MainWindow &ui);

// The form's settings as a hub profile, or the message saying what the form
// leaves open.
struct ProfileForm
{
    std::optional<HubProfile> profile;
    QString error;
};
ProfileForm readProfile(const Ui::MainWindow &ui);
// Fills the form from a profile. The form has one ID type and one check
// mode for every CAN channel: false when the profile's channels differ in
// them, and the first channel's are shown.
bool fillForm(Ui::MainWindow &ui, const HubProfile &profile);

#endif // FORMREADERS_H
