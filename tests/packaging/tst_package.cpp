/*
 * Has CPack build the Debian packages into a temporary directory, then inspects the results with
 * dpkg-deb, gzip, desktop-file-validate and QImage, without installing anything. initTestCase
 * fills the shared state once: the .deb paths, the lists of packaged paths and two unpacked trees.
 * The later tests read that state and don't depend on one another's order; Qt Test skips them if
 * initTestCase fails. A function ending in _data supplies the rows for the test of the same name.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Relative, with no leading slash or "./", so the same constant can be looked up in the listings
// and appended to the directory a package is unpacked in.
const QString IconPath = QStringLiteral("usr/share/icons/hicolor/256x256/apps/canhub.png");
const QString DesktopPath = QStringLiteral("usr/share/applications/canhub.desktop");
constexpr int IconSize = 256; // pixels, square

// These names serve as prefixes of the .deb file names and as keys of both maps, so a name added
// here must have a package that CPack builds.
const QStringList Packages = {QStringLiteral("canhub"), QStringLiteral("canhub-sim")};

// Runs a program that must succeed; its standard output goes to *out. A
// failure is shown with everything the program said.
bool run(const QString &program, const QStringList &args, QString *out = nullptr, const QString &workDir = QString())
{
    QProcess p;
    // An empty workDir leaves the program in the test's own directory.
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    // With -1 there is no time limit. A program that can't be started makes waitForFinished()
    // return false, and a crash is ruled out before the exit code is looked at, since that code
    // means nothing after one.
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Reading empties the process's buffer, so the bytes are kept for both the warning and *out.
    const QByteArray stdOut = p.readAllStandardOutput();
    if (!ok)
        qWarning("%s %s failed:\n%s%s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                 stdOut.constData(), p.readAllStandardError().constData());
    // Filled after a failure too, with whatever was printed until then.
    if (out)
        *out = QString::fromUtf8(stdOut);
    return ok;
}

} // namespace

// The packages `make package` builds: which files each carries, what their
// control files declare, and that the menu entry and the icon are sound.
class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void file_isInItsPackageOnly_data();
    void file_isInItsPackageOnly();
    void control_declares_data();
    void control_declares();
    void desktopEntry_passesValidator();
    void desktopEntry_has_data();
    void desktopEntry_has();
    void icon_isWindowIconPadded();
    void manualPage_fromHelp_data();
    void manualPage_fromHelp();

private:
    // Holds the built packages and both unpacked trees, and deletes them when the test object
    // goes.
    QTemporaryDir dir;
    QMap<QString, QString> debs;          // package name: .deb file
    QMap<QString, QStringList> contents;  // package name: paths it installs
    QString root;                         // where canhub's package is unpacked
    QString simRoot;                      // and canhub-sim's
};

void PackageTest::initTestCase()
{
    QVERIFY(dir.isValid());
    // cpack reads CPackConfig.cmake from its working directory, hence the build directory; -B
    // sends the packages to the temporary one, where no .deb of an earlier build can be found by
    // mistake.
    QVERIFY(run(QStringLiteral(CANHUB_CPACK), {"-G", "DEB", "-B", dir.path()}, nullptr, QStringLiteral(CANHUB_BUILD_DIR)));

    for (const QString &package : Packages) {
        // The underscore ends the package name, so the pattern for canhub doesn't match
        // canhub-sim's file. The last * stands for the architecture.
        const QStringList found = QDir(dir.path()).entryList({package + "_" CANHUB_VERSION "_*.deb"}, QDir::Files);
        // Must come before found.first(), which needs a list that isn't empty.
        QCOMPARE(found.size(), 1);
        debs[package] = dir.filePath(found.first());
        // dpkg-deb -c lists like tar -tv: the path is the last field, as "./usr/...".
        QString listing;
        QVERIFY(run(QStringLiteral("dpkg-deb"), {"-c", debs[package]}, &listing));
        for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            contents[package] << line.section(QLatin1Char(' '), -1).mid(2);
        QVERIFY(!contents[package].isEmpty());
    }

    root = dir.filePath(QStringLiteral("root"));
    // -x only extracts the files: nothing is installed and no maintainer script runs. Separate
    // directories keep a file of one package from standing in for one missing from the other.
    QVERIFY(run(QStringLiteral("dpkg-deb"), {"-x", debs["canhub"], root}));
    simRoot = dir.filePath(QStringLiteral("sim"));
    QVERIFY(run(QStringLiteral("dpkg-deb"), {"-x", debs["canhub-sim"], simRoot}));
}

void PackageTest::file_isInItsPackageOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("package"); // empty: in none

    QTest::newRow("program") << "usr/bin/canhub" << "canhub";
    QTest::newRow("desktop entry") << DesktopPath << "canhub";
    QTest::newRow("icon") << IconPath << "canhub";
    QTest::newRow("copyright") << "usr/share/doc/canhub/copyright" << "canhub";
    QTest::newRow("simulated hub") << "usr/bin/canhub-sim" << "canhub-sim";
    QTest::newRow("simulated hub's copyright") << "usr/share/doc/canhub-sim/copyright" << "canhub-sim";
    QTest::newRow("demo") << "usr/bin/canhub-demo" << "canhub-sim";
    QTest::newRow("manual page") << "usr/share/man/man1/canhub.1.gz" << "canhub";
    QTest::newRow("CLI's manual page") << "usr/share/man/man1/canhub-cli.1.gz" << "canhub";
    QTest::newRow("simulated hub's manual page") << "usr/share/man/man1/canhub-sim.1.gz" << "canhub-sim";
    QTest::newRow("demo's manual page") << "usr/share/man/man1/canhub-demo.1.gz" << "canhub-sim";
    // The empty name equals neither package, so the test wants this path absent from both.
    QTest::newRow("icon tool") << "usr/bin/squareicon" << "";
}

void PackageTest::file_isInItsPackageOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, package);
    // Compares presence with expectation for both packages, so a missing file and a misplaced one
    // both fail. For usr/bin/canhub that is true == true in canhub and false == false in
    // canhub-sim. Whole list entries are compared: usr/bin/canhub-sim doesn't count as
    // usr/bin/canhub.
    for (const QString &p : Packages)
        QVERIFY2(contents[p].contains(path) == (p == package), qPrintable(p + ": " + contents[p].join(", ")));
}

void PackageTest::control_declares_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");

    // The major version this test is compiled with; it appears twice in library package names, as
    // in libqt6widgets6, and arg() replaces both %1.
    const QString qt = QString::number(QT_VERSION_MAJOR);
    // Escaped because a plain dot would match any character, and anchored so that a longer version
    // containing this one fails.
    QTest::newRow("canhub version") << "canhub" << "Version" << "^" + QRegularExpression::escape(CANHUB_VERSION) + "$";
    QTest::newRow("canhub-sim version") << "canhub-sim" << "Version" << "^" + QRegularExpression::escape(CANHUB_VERSION) + "$";
    // Library dependencies are worked out from the binaries, with versions.
    QTest::newRow("canhub needs Qt Widgets") << "canhub" << "Depends" << QStringLiteral("\\blibqt%1widgets%1 \\(>= ").arg(qt);
    QTest::newRow("canhub needs Qt SerialPort") << "canhub" << "Depends" << QStringLiteral("\\blibqt%1serialport%1 \\(>= ").arg(qt);
    // The optional "a" admits libqt5core5a, the name Debian gives the Qt 5 library.
    QTest::newRow("canhub-sim needs Qt Core") << "canhub-sim" << "Depends" << QStringLiteral("\\blibqt%1core%1a? \\(>= ").arg(qt);
    // The name differs between Qt 5 and 6. The patterns using it want a whole entry between
    // commas, without a version, unlike those for the libraries.
    const QString qtTranslations = QT_VERSION_MAJOR == 5 ? QStringLiteral("qttranslations5-l10n") : QStringLiteral("qt6-translations-l10n");
    QTest::newRow("canhub needs Qt's translations") << "canhub" << "Depends" << "(^|, )" + qtTranslations + "(,|$)";
    QTest::newRow("canhub-sim's demo needs Qt Widgets") << "canhub-sim" << "Depends" << QStringLiteral("\\blibqt%1widgets%1 \\(>= ").arg(qt);
    QTest::newRow("canhub-sim's demo needs Qt's translations") << "canhub-sim" << "Depends" << "(^|, )" + qtTranslations + "(,|$)";
    // A summary line and a long description below it.
    QTest::newRow("canhub described") << "canhub" << "Description" << "^[a-z][^\\n]{10,79}\\n( \\S[^\\n]*\\n){2,} \\S";
    // The summary starts with a lower-case letter and has 1 + 10 to 1 + 79, so 11 to 80,
    // characters. Two or more full lines indented by one space follow, then the start of another:
    // three lines at least.
    QTest::newRow("canhub-sim described") << "canhub-sim" << "Description" << "^[a-z][^\\n]{10,79}\\n( \\S[^\\n]*\\n){2,} \\S";
    // What the tool does, named in the description.
    for (const char *part : {"trace", "DBC", "replay", "canhub-cli", "slcan", "ASC, BLF"})
        QTest::newRow(qPrintable(QStringLiteral("canhub names ") + QLatin1String(part)))
            << "canhub" << "Description" << QRegularExpression::escape(QLatin1String(part));
    QTest::newRow("canhub-sim names the demo") << "canhub-sim" << "Description" << "canhub-demo";
}

void PackageTest::control_declares()
{
    QFETCH(QString, package);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QString value;
    // Asked for one field, dpkg-deb prints its value without the name, so the patterns start at
    // the value itself.
    QVERIFY(run(QStringLiteral("dpkg-deb"), {"-f", debs[package], field}, &value));
    value = value.trimmed();
    // Matches anywhere in the value unless the pattern has anchors.
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(), qPrintable(field + ": " + value));
}

void PackageTest::desktopEntry_passesValidator()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate not found (scripts/setup.sh installs desktop-file-utils)");
    // Not done through run(), which drops standard error when the program succeeds: here any
    // output fails the test, even with exit code 0.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(validator, {QDir(root).filePath(DesktopPath)});
    QVERIFY(p.waitForFinished(-1));
    const QString complaints = QString::fromUtf8(p.readAll());
    // Compared before the exit code, so that a failure shows the validator's own words.
    QCOMPARE(complaints, QString());
    QCOMPARE(p.exitCode(), 0);
}

void PackageTest::desktopEntry_has_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("Type") << "Type" << "^Application$";
    // Printable ASCII throughout, so the untranslated name can't hold Chinese text.
    QTest::newRow("Name") << "Name" << "^[ -~]*CAN[ -~]*$";
    QTest::newRow("Name[zh_CN]") << "Name[zh_CN]" << QString::fromUtf8("集线器");
    QTest::newRow("Exec") << "Exec" << "^canhub$";
    // A bare name, looked up in the icon theme; it has to equal the file name in IconPath without
    // its extension.
    QTest::newRow("Icon") << "Icon" << "^canhub$";
    QTest::newRow("Terminal") << "Terminal" << "^false$";
}

void PackageTest::desktopEntry_has()
{
    QFETCH(QString, key);
    QFETCH(QString, pattern);
    QFile file(QDir(root).filePath(DesktopPath));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString value;
    bool found = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The whole text before the first "=" must equal the key, so Name doesn't pick up
        // Name[zh_CN].
        if (line.section(QLatin1Char('='), 0, 0) == key) {
            // Everything after the first "=", including further ones. If a key is repeated, its
            // last line counts.
            value = line.section(QLatin1Char('='), 1);
            found = true;
        }
    }
    // Kept apart from the pattern check, so a missing key isn't reported as an empty value.
    QVERIFY2(found, qPrintable(key + " missing"));
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(), qPrintable(key + "=" + value));
}

// The window icon sits unscaled in the middle; the rest is transparent.
void PackageTest::icon_isWindowIconPadded()
{
    // Both images get the same pixel format, so their pixels compare directly. An icon that can't
    // be loaded stays null and fails the size check below.
    const QImage icon = QImage(QDir(root).filePath(IconPath)).convertToFormat(QImage::Format_ARGB32);
    const QImage window = QImage(QStringLiteral(CANHUB_WINDOW_ICON)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!window.isNull());
    QCOMPARE(icon.size(), QSize(IconSize, IconSize));

    // A 64 pixel wide window icon, for example, gets the offset (256 - 64) / 2 = 96 and covers
    // columns 96 to 159.
    const QPoint offset((IconSize - window.width()) / 2, (IconSize - window.height()) / 2);
    const QRect inner(offset, window.size());
    int wrong = 0;
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const QRgb expected = inner.contains(x, y) ? window.pixel(x - offset.x(), y - offset.y()) : qRgba(0, 0, 0, 0);
            const QRgb actual = icon.pixel(x, y);
            // Two fully transparent pixels count as equal whatever colour they carry, since it
            // can't be seen.
            if (actual != expected && !(qAlpha(actual) == 0 && qAlpha(expected) == 0))
                ++wrong;
        }
    }
    QCOMPARE(wrong, 0);
}

void PackageTest::manualPage_fromHelp_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("page");
    // The doubled backslashes are C++ escapes: \\-\\-rate looks for \-\-rate, which man shows as
    // --rate.
    QTest::addColumn<QString>("text"); // as roff writes it, dashes escaped
    QTest::newRow("canhub") << "canhub" << "canhub" << "\\-\\-no\\-restore";
    QTest::newRow("canhub in English") << "canhub" << "canhub" << "Record every frame";
    QTest::newRow("canhub-cli") << "canhub" << "canhub-cli" << "bridge";
    QTest::newRow("canhub-sim") << "canhub-sim" << "canhub-sim" << "\\-\\-rate";
    QTest::newRow("canhub-demo") << "canhub-sim" << "canhub-demo" << "\\-\\-firmware\\-version";
}

// Each page names its program and says what its --help says.
void PackageTest::manualPage_fromHelp()
{
    QFETCH(QString, package);
    QFETCH(QString, page);
    QFETCH(QString, text);
    // canhub-cli's page is in canhub's tree, so the tree is chosen by package and not by page.
    const QString path = QDir(package == QLatin1String("canhub") ? root : simRoot)
                             .filePath(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(page));
    QString roff;
    QVERIFY(run(QStringLiteral("gzip"), {"-dc", path}, &roff));
    // .TH is the man macro for the title line; for canhub-cli the text sought is ".TH CANHUB-CLI".
    QVERIFY2(roff.contains(QStringLiteral(".TH ") + page.toUpper()), qPrintable(roff.left(400)));
    QVERIFY2(roff.contains(text), qPrintable(roff));
}

// Needs no display: QImage works without a GUI application.
QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
