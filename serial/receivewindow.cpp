#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

// Inserting at the end shows what "copy the whole text, append, clear, set it
// again" would show, at a cost that does not grow with the window's content.
// That rebuild always left the newest line in view, so this does too.
void MainWindow::appendToLastLine(const QString &text)
{
    QTextCursor cursor(ui->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    QScrollBar *bar = ui->textEdit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void MainWindow::appendStatusLine(const QString &line)
{
    ui->textEdit->append(line);
}

void MainWindow::echoFrame(const quint8 *frame, int length)
{
    appendToLastLine(hexText(frame, length) + QStringLiteral("\r\n"));
}

void MainWindow::on_clearButton_clicked()
{
    ui->textEdit->clear();
}

void MainWindow::on_startOrstop_clicked()
{
    receiveDisplayOn = !receiveDisplayOn;
}
