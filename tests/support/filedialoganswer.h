#ifndef FILEDIALOGANSWER_H
#define FILEDIALOGANSWER_H

#include <QObject>
#include <QString>
#include <QTimer>

// Answers the next file dialog that opens: types `path` into it and accepts
// it, or cancels it when `path` is empty. Records the dialog's title.
class FileDialogAnswer : public QObject
{
    Q_OBJECT

public:
    explicit FileDialogAnswer(const QString &path);

    bool answered = false;
    QString title;
    QString directory; // the folder it opened in

private:
    void answerOpenDialog();

    QString path;
    QTimer poll;
};

#endif // FILEDIALOGANSWER_H
