#ifndef LANGUAGE_H
#define LANGUAGE_H

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTranslator;

// The window's language. Its texts are written in Chinese; English is a
// translation of them.
enum class Language { Chinese, English };

struct LanguageChoice
{
    Language language = Language::Chinese;
    // The locale Qt's own texts follow (zh_TW gets Qt's traditional Chinese).
    QLocale locale = QLocale(QLocale::Chinese, QLocale::China);
};

// The value of --lang (--lang en, --lang=en, -lang en); nothing when not given.
std::optional<QString> languageArgument(const QStringList &args);

// --lang en or --lang zh when the arguments have it; otherwise the system's
// language: Chinese for a Chinese locale and for none chosen (C, POSIX),
// English for any other. Nothing, with *error set, for another --lang value.
std::optional<LanguageChoice> chooseLanguage(const QStringList &args, QString *error = nullptr);

// The translators of one language, installed in the application while this
// object lives: the window's texts, and in Chinese Qt's own (dialogs, menus,
// message box buttons, the command line's help). Make it once the
// application object exists.
class Translations
{
public:
    explicit Translations(const LanguageChoice &choice);
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // False when Qt's own translation is not installed on this system.
    bool hasQtTranslation() const { return qtLoaded; }

private:
    void install(std::unique_ptr<QTranslator> translator);

    std::vector<std::unique_ptr<QTranslator>> installed;
    bool qtLoaded = false;
};

#endif // LANGUAGE_H
