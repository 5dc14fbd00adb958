/*
 * Decides the window's language and installs the translators for it. languageArgument finds the
 * raw --lang value, chooseLanguage turns it, or else the system's setting, into a language and
 * locale, and Translations loads the matching files and keeps them installed for its lifetime. The
 * first two work on a plain list of strings, so they can run before an application object exists.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

struct LanguageName
{
    const char *name; // as --lang takes it
    Language language;
    QLocale::Language qtLanguage;
};

constexpr LanguageName LanguageNames[] = {
    {"zh", Language::Chinese, QLocale::Chinese},
    {"en", Language::English, QLocale::English},
};

// The program's own translations, compiled into it (app/translations/).
const QString ChineseFile = QStringLiteral(":/i18n/canhub_zh_CN.qm"); // the English texts of the demo's options
const QString EnglishFile = QStringLiteral(":/i18n/canhub_en.qm");

const QString LanguageOption = QStringLiteral("lang");

QString qtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

std::optional<QString> languageArgument(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // What follows "--" is positional, so a --lang there is not an option.
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')))
            continue; // a port
        // Dropping the leading dashes makes -lang and --lang the same.
        QString option = arg;
        while (option.startsWith(QLatin1Char('-')))
            option.remove(0, 1);
        // value() gives an empty string when --lang is the last argument; chooseLanguage then
        // refuses it as an unknown name instead of asking the system.
        if (option == LanguageOption)
            return args.value(i + 1);
        // "--lang=en" is "lang=en" by now, and skipping 4 + 1 characters leaves "en".
        if (option.startsWith(LanguageOption + QLatin1Char('=')))
            return option.mid(LanguageOption.size() + 1);
    }
    return std::nullopt;
}

std::optional<LanguageChoice> chooseLanguage(const QStringList &args, QString *error)
{
    if (const std::optional<QString> name = languageArgument(args)) {
        for (const LanguageName &entry : LanguageNames) {
            // The match is exact, so "EN" is refused.
            if (*name == QLatin1String(entry.name)) {
                const QLocale::Country country =
                    entry.language == Language::Chinese ? QLocale::China : QLocale::UnitedStates;
                return LanguageChoice{entry.language, QLocale(entry.qtLanguage, country)};
            }
        }
        if (error)
            *error = *name;
        return std::nullopt;
    }
    // The first of the user's languages (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG).
    const QLocale system = QLocale::system();
    const QString first = system.uiLanguages().value(0);
    // Keeps the region the user has, so "zh-TW" stays a Taiwan locale for Qt's own texts.
    if (first.startsWith(QLatin1String("zh")))
        return LanguageChoice{Language::Chinese, QLocale(first)};
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX"))
        return LanguageChoice{};
    return LanguageChoice{Language::English, QLocale(QLocale::English, QLocale::UnitedStates)};
}

Translations::Translations(const LanguageChoice &choice)
{
    auto own = std::make_unique<QTranslator>();
    // If the file does not load, the translator is dropped and the texts appear as written in the
    // source.
    if (own->load(choice.language == Language::English ? EnglishFile : ChineseFile))
        install(std::move(own));
    // Qt's own texts are written in English and need no translator for it.
    if (choice.language != Language::Chinese)
        return;
    // Debian's Qt keeps its translations in its own folder; a program
    // deployed with its Qt has them beside it.
    const QStringList folders{qtTranslationsPath(),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        auto qt = std::make_unique<QTranslator>();
        // Tries names built from the locale, such as qtbase_zh_CN.qm, then shorter ones; the first
        // folder with a match ends the search.
        if (qt->load(choice.locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            install(std::move(qt));
            qtLoaded = true;
            break;
        }
    }
}

Translations::~Translations()
{
    // Runs before the vector frees its elements, so each translator is still alive when it is
    // taken out.
    for (const std::unique_ptr<QTranslator> &translator : installed)
        QCoreApplication::removeTranslator(translator.get());
}

void Translations::install(std::unique_ptr<QTranslator> translator)
{
    // Qt does not take ownership, so the vector must hold the translator; moving the pointer
    // leaves the object where it is.
    QCoreApplication::installTranslator(translator.get());
    installed.push_back(std::move(translator));
}
