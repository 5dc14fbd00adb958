#ifndef SETTINGSWIDGETS_H
#define SETTINGSWIDGETS_H

#include "support/hubfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

// Sets widgets from entries such as "Can0Br=500Kpbs" (a list box entry),
// "Can0ChTime=1000" (a field's text), "CAN01" (checks the box) and "!CAN01"
// (unchecks it), applied in order so that a later entry wins.
inline void applySettings(HubFixture &f, const QStringList &settings)
{
    for (const QString &entry : settings) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) {
            const bool on = !entry.startsWith(QLatin1Char('!'));
            const QByteArray name = entry.mid(on ? 0 : 1).toLatin1();
            QVERIFY2(f.find<QCheckBox>(name.constData()), name.constData());
            f.check(name.constData(), on);
            continue;
        }
        const QByteArray name = entry.left(eq).toLatin1();
        const QString value = entry.mid(eq + 1);
        if (f.find<QComboBox>(name.constData())) {
            f.choose(name.constData(), value);
        } else {
            QVERIFY2(f.find<QLineEdit>(name.constData()), name.constData());
            f.setText(name.constData(), value);
        }
    }
}

// A CAN channel with every shared setting valid, so that a row only names
// what it is about.
inline QStringList validCan(int channel)
{
    const QString rate = channel == 1 ? QStringLiteral("125Kbps") : QStringLiteral("125Kpbs");
    return {QStringLiteral("Can%1Br=%2").arg(channel).arg(rate), QStringLiteral("FrameType=stdandard"),
            QStringLiteral("CheckMode=OnceCheck"), QStringLiteral("Can%1ChTime=100").arg(channel)};
}

// How the hub acknowledges a command: the same bytes with its own flag
// byte, and so a check byte of its own.
inline QByteArray acknowledgement(QByteArray frame)
{
    frame[FlagPos] = char(ResetAckFlag);
    frame[frame.size() - 2] = char(checkByte(reinterpret_cast<const quint8 *>(frame.constData()), quint8(frame.size())));
    return frame;
}

#endif // SETTINGSWIDGETS_H
