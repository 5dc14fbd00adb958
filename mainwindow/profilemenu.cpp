#include "mainwindow/mainwindow.h"

#include "mainwindow/formreaders.h"
#include "mainwindow/receivewindow.h"
#include "widgets/dialogs.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

// The settings area's context menu: a hub profile saved from the form or
// loaded into it, in the files canhub-cli exports and applies. Loading only
// fills the form: saving to the hub stays the press of "保存设置".
void MainWindow::initProfileMenu()
{
    auto *save = new QAction(tr("保存配置…"), ui->groupBox);
    auto *load = new QAction(tr("载入配置…"), ui->groupBox);
    save->setObjectName(QStringLiteral("actionSaveProfile"));
    load->setObjectName(QStringLiteral("actionLoadProfile"));
    connect(save, &QAction::triggered, this, [this] { saveProfile(QString()); });
    connect(load, &QAction::triggered, this, [this] { loadProfile(QString()); });
    ui->groupBox->addAction(save);
    ui->groupBox->addAction(load);
    ui->groupBox->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool MainWindow::saveProfile(QString path)
{
    const ProfileForm form = readProfile(*ui);
    if (!form.profile) {
        showError(form.error);
        return false;
    }
    if (path.isEmpty()) {
        path = dialogs->saveFileName(this, tr("保存配置"), dialogFolder(), tr("集线器配置 (*.json);;所有文件 (*)"));
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".json");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(profileJson(*form.profile)) < 0 || !file.commit()) {
        showError(tr("无法保存到 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    lastFolder = QFileInfo(path).absolutePath();
    receiveWindow->appendStatusLine(tr("配置已保存：%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool MainWindow::loadProfile(QString path)
{
    if (path.isEmpty()) {
        path = dialogs->openFileName(this, tr("载入配置"), dialogFolder(), tr("集线器配置 (*.json);;所有文件 (*)"));
        if (path.isEmpty())
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    QString error;
    const std::optional<HubProfile> profile = parseProfile(file.readAll(), &error);
    if (!profile) {
        showError(tr("%1 不是集线器配置：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    lastFolder = QFileInfo(path).absolutePath();
    const bool alike = fillForm(*ui, *profile);
    receiveWindow->appendStatusLine(tr("配置已载入：%1，按“保存设置”写入集线器").arg(QDir::toNativeSeparators(path)));
    if (!alike)
        receiveWindow->appendStatusLine(tr("配置中各通道的帧ID类型或检查模式不同，表单显示第一个通道的"));
    return true;
}
