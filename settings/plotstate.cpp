#include "settings/toolstate.h"

#include "dbc/dbcdatabase.h"
#include "plot/plotwindow.h"

#include <QCoreApplication>
#include <QSettings>

#include <optional>

namespace {

const QString SourcesKey = QStringLiteral("plot/sources");
const QString SharedKey = QStringLiteral("plot/sharedAxis");
const QString FollowKey = QStringLiteral("plot/following");
const QString MessageKey = QStringLiteral("message");
const QString SignalKey = QStringLiteral("signal");
const QString BitsKey = QStringLiteral("bits");
// As the plot reads a typed ID: more digits than a standard ID's is an extended one.
constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;

// A signal is kept by its names, which outlive an edit of its bits; a run
// of bits as it is typed, so that it is read back by the same checks.
QVariantMap savedSource(const PlotSource &source)
{
    QVariantMap stored;
    if (source.isRaw()) {
        stored.insert(BitsKey,
                      QStringLiteral("%1:%2|%3")
                          .arg(source.id, source.extended ? ExtendedIdDigits : StandardIdDigits, 16, QLatin1Char('0'))
                          .arg(source.signal.startBit)
                          .arg(source.signal.length));
    } else {
        stored.insert(MessageKey, source.messageName);
        stored.insert(SignalKey, source.signal.name);
    }
    return stored;
}

const DbcMessage *messageNamed(const DbcDatabase &dbc, const QString &name)
{
    for (const DbcMessage &message : dbc.messages())
        if (message.name == name)
            return &message;
    return nullptr;
}

// The source stored, or none; `lost` names a signal the files no longer have.
std::optional<PlotSource> storedSource(const QVariantMap &stored, const DbcDatabase &dbc, QString *lost)
{
    QString error;
    if (stored.contains(BitsKey))
        return PlotWindow::parseBitRange(stored.value(BitsKey).toString(), &error);
    const QString messageName = stored.value(MessageKey).toString();
    const QString signalName = stored.value(SignalKey).toString();
    if (messageName.isEmpty() || signalName.isEmpty())
        return std::nullopt;
    const DbcMessage *message = messageNamed(dbc, messageName);
    const DbcSignal *signal = message ? message->signal(signalName) : nullptr;
    if (!signal) {
        *lost = messageName + QLatin1Char('.') + signalName;
        return std::nullopt;
    }
    return PlotSource::dbcSignal(*message, *signal);
}

} // namespace

void savePlotState(QSettings &settings, const PlotWindow &window)
{
    QVariantList sources;
    for (int k = 0; k < window.seriesCount(); ++k)
        sources << savedSource(window.series(k).source());
    settings.setValue(SourcesKey, sources);
    settings.setValue(SharedKey, window.sharedAxis());
    settings.setValue(FollowKey, window.following());
}

// The DBC files are loaded before, so that a signal finds its message.
QStringList restorePlotState(const QSettings &settings, PlotWindow &window, const DbcDatabase &dbc)
{
    const QVariant list = settings.value(SourcesKey);
    const QVariantList sources = list.userType() == QMetaType::QVariantList ? list.toList() : QVariantList();
    QStringList lost;
    for (const QVariant &stored : sources) {
        if (stored.userType() != QMetaType::QVariantMap)
            continue;
        QString gone;
        if (const std::optional<PlotSource> source = storedSource(stored.toMap(), dbc, &gone))
            window.addSource(*source);
        else if (!gone.isEmpty())
            lost << gone;
    }
    // Read back from a file a flag is a word.
    window.setSharedAxis(settings.value(SharedKey).toString() == QLatin1String("true"));
    window.setFollowing(settings.value(FollowKey, true).toString() == QLatin1String("true"));
    if (lost.isEmpty())
        return {};
    return {QCoreApplication::translate("WindowSettings", "绘图窗口的信号已不在 DBC 文件中，未恢复：%1")
                .arg(lost.join(QCoreApplication::translate("WindowSettings", "、")))};
}
