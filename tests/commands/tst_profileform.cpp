/*
 * Saves a filled form as a JSON profile, loads it into a second window and requires both windows
 * to send identical channel frames. The save() helper plays the hub's part by acknowledging each
 * frame, which lets the window move on to the next channel. The other tests check refusals: an
 * incomplete form writes no file, and a file with a bad value leaves the form as it was.
 */
#include "settingswidgets.h"
#include "support/hubtestcase.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// A hub profile saved from the form and loaded into another window's form:
// the channel save then sends the same frames.
class ProfileFormTest : public HubTestCase
{
    Q_OBJECT

public:
    ProfileFormTest() : HubTestCase(Port::Open) {}

private slots:
    void saveThenLoad_givesTheSameSave();
    void incompleteForm_isRefused_data();
    void incompleteForm_isRefused();
    void notAProfile_isRefused();

private:
    // What "保存设置" sends while every frame is acknowledged.
    QList<QByteArray> save(HubFixture &window);
};

// Each acknowledgement brings out the next configured channel's frame, so the list holds the
// frames in the order sent. The loop ends when a wait returns less than a whole frame, which is
// how the end of the save is recognised; it therefore costs one full wait on every call.
QList<QByteArray> ProfileFormTest::save(HubFixture &w)
{
    QList<QByteArray> frames;
    w.click("CanchannSave");
    for (;;) {
        const QByteArray frame = w.hub.waitForWritten(ChannelSettingsField::FrameLength, 1000);
        if (frame.size() < ChannelSettingsField::FrameLength)
            return frames;
        frames << frame;
        w.hub.send(acknowledgement(frame));
    }
}

void ProfileFormTest::saveThenLoad_givesTheSameSave()
{
    // Three channels have a rate, Can0, Can3 and the UART, hence the three frames and the three
    // JSON keys expected below. The transparent and FwCan entries are not part of those frames and
    // are checked on the loaded form instead.
    const QStringList settings = {"Can0Br=250Kpbs", "CAN02", "UART00", "Can3Br=50Kpbs", "CAN31", "UartBr=115200bps",
                                  "UCAN0", "UCAN4", "FrameType=extended", "CheckMode=CycleCheck", "Can0ChTime=500",
                                  "Can3ChTime=21", "TransSwitch=TransOpen", "TransFrameType=stdandard", "OffsetBit=4",
                                  "FwCan1", "FwCan4"};
    applySettings(*f, settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hub.json"));
    auto *groupBox = f->find<QGroupBox>("groupBox");
    // With this policy Qt builds the context menu from the widget's own actions, so the two
    // profile actions need no menu code of their own.
    QCOMPARE(groupBox->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(groupBox->findChild<QAction *>(QStringLiteral("actionSaveProfile")));
    QVERIFY(groupBox->findChild<QAction *>(QStringLiteral("actionLoadProfile")));
    QVERIFY(f->window.saveProfile(path));
    const QList<QByteArray> sent = save(*f);
    QCOMPARE(sent.size(), 3);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value(QStringLiteral("format")).toString(), QStringLiteral("canhub-profile"));
    QCOMPARE(root.value(QStringLiteral("channels")).toObject().keys(), (QStringList{"can0", "can3", "uart"}));

    // A separate window starts without the settings applied above, so what it shows and sends can
    // come only from the file.
    HubFixture other;
    QVERIFY(other.openPort());
    QVERIFY(other.window.loadProfile(path));
    QCOMPARE(other.find<QComboBox>("Can0Br")->currentText(), QStringLiteral("250Kpbs"));
    QCOMPARE(other.find<QComboBox>("CheckMode")->currentText(), QStringLiteral("CycleCheck"));
    QCOMPARE(other.find<QComboBox>("TransSwitch")->currentText(), QStringLiteral("TransOpen"));
    // One checked and one unchecked box, so a load that ticked them all would fail too.
    QVERIFY(other.find<QCheckBox>("FwCan1")->isChecked() && !other.find<QCheckBox>("FwCan0")->isChecked());
    // Loading fills the form only.
    QVERIFY(other.hub.staysSilent());
    QCOMPARE(save(other), sent);
}

void ProfileFormTest::incompleteForm_isRefused_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message");
    QTest::newRow("no check mode") << QStringList{"Can0Br=5Kpbs", "FrameType=stdandard", "Can0ChTime=100"}
                                   << "请选择帧ID类型和检查模式";
    QTest::newRow("interval out of range") << QStringList{"Can2Br=5Kpbs", "FrameType=stdandard", "CheckMode=NoCheck",
                                                          "Can2ChTime=20"}
                                           << "Can2的检查时间应为21~65534";
}

void ProfileFormTest::incompleteForm_isRefused()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    applySettings(*f, settings);
    QTemporaryDir dir;
    // The directory is new, so a file found there afterwards could only come from this refused
    // save.
    QVERIFY(!f->window.saveProfile(dir.filePath(QStringLiteral("hub.json"))));
    QCOMPARE(f->boxes.onlyText(), message);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("hub.json"))));
}

void ProfileFormTest::notAProfile_isRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Well-formed JSON with the right format name; it is the bitrate 123, a rate on none of the
    // form's lists, that gets it refused.
    file.write(R"({"format": "canhub-profile", "version": 1, "channels": {"can0": {"bitrate": 123}}})");
    // Closing flushes the buffered text to disk before loadProfile() reads the file by its path.
    file.close();
    // Gives the form a value that a load resetting widgets before checking the file would lose.
    applySettings(*f, {"Can1Br=10Kbps"});
    QVERIFY(!f->window.loadProfile(path));
    // The message has to name the JSON path of the bad value so that the user can find it.
    QVERIFY2(f->boxes.onlyText().contains(QStringLiteral("channels.can0.bitrate")), qPrintable(f->boxes.onlyText()));
    QCOMPARE(f->find<QComboBox>("Can1Br")->currentText(), QStringLiteral("10Kbps")); // the form is left alone
}

QTEST_MAIN(ProfileFormTest)
#include "tst_profileform.moc"
