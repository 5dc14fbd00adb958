/*
 * Builds the file dialogs' filter string from the table of log formats, so a format added there
 * shows up both in the joint entry and alone.
 */
#include "trace/logfilefilter.h"

#include "logformats/logformat.h"

#include <QCoreApplication>
#include <QStringList>

QString logFileFilter()
{
    QStringList patterns;
    QStringList each;
    for (int k = 0; k < formatCount(); ++k) {
        const LogFormat &format = formatAt(k);
        const QString pattern = QStringLiteral("*.") + QLatin1String(format.suffix);
        patterns << pattern;
        each << QStringLiteral("%1 (%2)").arg(QLatin1String(format.name), pattern);
    }
    // Patterns within one entry are parted by spaces, entries by two semicolons, as QFileDialog
    // expects.
    const QString all =
        QCoreApplication::translate("LogFileFilter", "CAN 日志 (%1)").arg(patterns.join(QLatin1Char(' ')));
    return QStringList{all, each.join(QStringLiteral(";;")),
                       QCoreApplication::translate("LogFileFilter", "所有文件 (*)")}
        .join(QStringLiteral(";;"));
}
