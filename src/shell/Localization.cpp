/*
 * Picks the locale number, derives the translation file's name from it and words the result for
 * display; no file is opened here.
 */
#include "shell/Localization.h"

#include "platform/TextFormat.h"
#include "shell/CommandLine.h"

std::string TranslationFileName(int locale)
{
    return FormatText("qxres%1.qm", {std::to_string(ResourceLocaleOf(locale))});
}

int ChosenLocale(bool localeGiven, const std::string& localeText, int sessionLocale)
{
    if (localeGiven) {
        const int option = ParseLocaleOption(localeText);
        // Zero counts as no choice and falls through to the session's locale.
        if (option != 0)
            return option;
    }
    return sessionLocale;
}

std::string ResourceLibraryText(bool loaded, const std::string& fileName, const std::string& language)
{
    if (!loaded)
        return "<internal>";
    return language.empty() ? fileName : fileName + " (" + language + ")";
}
