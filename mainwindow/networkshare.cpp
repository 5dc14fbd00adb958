#include "mainwindow/mainwindow.h"

#include "mainwindow/receivewindow.h"
#include "mainwindow/windowstatus.h"
#include "server/socketcandserver.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QStatusBar>

// The open port shared on the network for socketcand clients, on loopback
// as canhub-cli serves it by default; it ends with the port.
void MainWindow::initNetworkShare()
{
    networkShareAction = new QAction(tr("网络共享…"), ui->table);
    networkShareAction->setObjectName(QStringLiteral("actionNetworkShare"));
    networkShareAction->setCheckable(true);
    networkShareAction->setEnabled(false);
    connect(networkShareAction, &QAction::triggered, this, &MainWindow::setNetworkShare);
    ui->table->addAction(networkShareAction);
    networkShareField = std::make_unique<StatusField>(statusBar(), QStringLiteral("statusNetworkShare"));
    connect(&hub, &HubSession::portOpened, this, [this] { networkShareAction->setEnabled(true); });
    connect(&hub, &HubSession::portClosed, this, [this] {
        setNetworkShare(false);
        networkShareAction->setEnabled(false);
    });
}

void MainWindow::setNetworkShareAddress(const QHostAddress &address, quint16 port)
{
    networkShareHost = address;
    networkSharePort = port;
}

void MainWindow::setNetworkShare(bool on)
{
    networkShareAction->setChecked(on);
    if (!on) {
        if (!networkShare)
            return;
        networkShare.reset();
        networkShareField->show(QString());
        receiveWindow->appendStatusLine(tr("网络共享已停止"));
        return;
    }
    SocketcandOptions options;
    options.address = networkShareHost;
    options.port = networkSharePort;
    auto server = std::make_unique<SocketcandServer>(capture, options);
    QString error;
    if (!server->start(&error)) {
        networkShareAction->setChecked(false);
        showError(tr("无法开始网络共享：%1").arg(error));
        return;
    }
    networkShare = std::move(server);
    connect(networkShare.get(), &SocketcandServer::clientsChanged, this, &MainWindow::showNetworkShareClients);
    receiveWindow->appendStatusLine(tr("网络共享已开始：socketcand 在 %1:%2，can0 至 can4；此协议没有身份验证")
                                        .arg(networkShare->address().toString())
                                        .arg(networkShare->port()));
    showNetworkShareClients(0);
}

void MainWindow::showNetworkShareClients(int count)
{
    networkShareField->show(
        tr("网络共享 %1:%2：%3个客户端").arg(networkShare->address().toString()).arg(networkShare->port()).arg(count));
}
