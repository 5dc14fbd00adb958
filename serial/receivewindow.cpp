#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QTextCursor>
#include <QTextDocument>

// Inserting at the end shows what "copy the whole text, append, clear, set it
// again" would show, at a cost that does not grow with the window's content.
void MainWindow::appendToLastLine(const QString &text)
{
    QTextCursor cursor(ui->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void MainWindow::appendStatusLine(const QString &line)
{
    QTextDocument *doc = ui->textEdit->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    if (!doc->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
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
