/*
 * Copies the replay options between the window's widgets and the settings. Saving and restoring
 * walk the same name tables, so a text field or check box added to a table is handled in both
 * directions, while the two spin boxes are handled one by one. A widget that is not found is
 * skipped, and a key that is absent leaves its widget as it is.
 */
#include "settings/toolstate.h"

#include "mainwindow/replaywindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

namespace {

// The replay's options by their widgets' names, each stored under its name.
const char *const TextFields[] = {"replayPath", "replayIds"};
// clang-format off
const char *const CheckBoxes[] = {"replayFastest", "replayLoop",
                                  "replayHubCan0", "replayHubCan1", "replayHubCan2", "replayHubCan3", "replayHubCan4"};
// clang-format on

QString key(const char *name)
{
    return QStringLiteral("replay/") + QLatin1String(name);
}

template <typename W> W *part(const ReplayWindow &window, const char *name)
{
    // Searches children at every depth and gives null when no widget has both this type and this
    // name, so callers test the result.
    return window.findChild<W *>(QLatin1String(name));
}

} // namespace

void saveReplayState(QSettings &settings, const ReplayWindow &window)
{
    for (const char *name : TextFields)
        if (const auto *field = part<QLineEdit>(window, name))
            settings.setValue(key(name), field->text());
    for (const char *name : CheckBoxes)
        if (const auto *box = part<QCheckBox>(window, name))
            settings.setValue(key(name), box->isChecked());
    if (const auto *speed = part<QDoubleSpinBox>(window, "replaySpeed"))
        settings.setValue(key("replaySpeed"), speed->value());
    if (const auto *pause = part<QSpinBox>(window, "replayMaxPause"))
        settings.setValue(key("replayMaxPause"), pause->value());
}

// The spin boxes hold a stored number to their range.
void restoreReplayState(const QSettings &settings, ReplayWindow &window)
{
    // Without the contains() test a missing key would overwrite the default with an empty text.
    for (const char *name : TextFields)
        if (auto *field = part<QLineEdit>(window, name); field && settings.contains(key(name)))
            field->setText(settings.value(key(name)).toString());
    for (const char *name : CheckBoxes)
        if (auto *box = part<QCheckBox>(window, name); box && settings.contains(key(name)))
            box->setChecked(settings.value(key(name)).toBool());
    // A missing key or a word that is no number leaves `ok` false, and the default speed stays.
    bool ok = false;
    const double speed = settings.value(key("replaySpeed")).toDouble(&ok);
    if (auto *box = part<QDoubleSpinBox>(window, "replaySpeed"); box && ok)
        box->setValue(speed);
    // toInt() sets `ok` afresh, so a bad speed does not keep the pause from being restored.
    const int pause = settings.value(key("replayMaxPause")).toInt(&ok);
    if (auto *box = part<QSpinBox>(window, "replayMaxPause"); box && ok)
        box->setValue(pause);
}
