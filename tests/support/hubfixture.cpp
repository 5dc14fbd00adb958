#include "support/hubfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

// The start-up probe may name ports of this machine that it left out (no
// permission, or another test process probing them at the same moment);
// tests start from an empty receive window.
HubFixture::HubFixture()
{
    window.setDialogs(boxes);
    find<QTextEdit>("textEdit")->clear();
}

bool HubFixture::openPort()
{
    auto *ports = find<QComboBox>("PortBox");
    if (ports->findText(hub.slavePath()) < 0)
        ports->addItem(hub.slavePath());
    ports->setCurrentIndex(ports->findText(hub.slavePath()));
    click("openButton");
    return find<QPushButton>("openButton")->text() == QStringLiteral("关闭串口");
}

void HubFixture::closePort()
{
    if (find<QPushButton>("openButton")->text() == QStringLiteral("关闭串口"))
        click("openButton");
}

void HubFixture::click(const char *button)
{
    find<QAbstractButton>(button)->click();
}

void HubFixture::choose(const char *comboBox, const QString &entry)
{
    auto *box = find<QComboBox>(comboBox);
    const int index = box->findText(entry);
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("%1 has no entry %2").arg(QLatin1String(comboBox), entry)));
    box->setCurrentIndex(index);
}

void HubFixture::setText(const char *lineOrTextEdit, const QString &text)
{
    if (auto *line = find<QLineEdit>(lineOrTextEdit))
        line->setText(text);
    else
        find<QTextEdit>(lineOrTextEdit)->setPlainText(text);
}

void HubFixture::check(const char *checkBox, bool on)
{
    find<QCheckBox>(checkBox)->setChecked(on);
}

// While reads come in a row, the receive window and the frame log take
// them in when they next repaint, within a read's longest wait.
bool HubFixture::viewsCaughtUp() const
{
    const QWidget *viewport = find<QTextEdit>("textEdit")->viewport();
    return QTest::qWaitFor([viewport] { return viewport->updatesEnabled(); }, HeldRepaintWaitMs);
}

QString HubFixture::receiveText() const
{
    viewsCaughtUp();
    return find<QTextEdit>("textEdit")->toPlainText();
}

QStringList HubFixture::receiveLines() const
{
    return receiveText().split(QLatin1Char('\n'));
}

QStringList HubFixture::logRowTexts(int row) const
{
    viewsCaughtUp();
    auto *table = find<QTableWidget>("table");
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

std::unique_ptr<HubFixture> fixtureInFont(const QString &family)
{
    if (QFontInfo(QFont(family)).family() != family)
        return nullptr;
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(family, 9));
    auto fixture = std::make_unique<HubFixture>();
    QApplication::setFont(before);
    return fixture;
}
