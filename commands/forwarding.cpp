#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QCheckBox>

#include <algorithm>
#include <iterator>

namespace {

// Bit n of the target mask is channel CANn.
constexpr QCheckBox *Ui::MainWindow::*targetBoxes[] = {
    &Ui::MainWindow::FwCan0, &Ui::MainWindow::FwCan1, &Ui::MainWindow::FwCan2,
    &Ui::MainWindow::FwCan3, &Ui::MainWindow::FwCan4,
};

} // namespace

void MainWindow::on_forwardDate_clicked()
{
    if (!portIsOpen()) {
        showError(QStringLiteral("请打开串口"));
        return;
    }
    // The send path fills in the rest of this frame on every send and
    // leaves these bytes alone, so the targets hold until the next save.
    std::fill(std::begin(txFrame), std::end(txFrame), quint8(0));
    startFrame(txFrame, Command::CanFrame, 0); // the send path writes the length
    forwardSaved = true;

    quint8 targetMask = 0;
    for (int n = 0; n < int(std::size(targetBoxes)); ++n)
        if ((ui->*targetBoxes[n])->isChecked())
            targetMask |= quint8(1u << n);
    txFrame[TargetMaskPos] = targetMask;

    appendStatusLine(QStringLiteral("转发通道设置保存成功"));
}
