#pragma once
// The localized resources: a translation file chosen by locale number takes
// the place of a resource library. Without one the program's own texts serve.

#include <string>

// The translation file of a locale: "qxres<locale>.qm", in the folder
// kTranslationsFolder next to the program. The Chinese locales that share a
// library are mapped first (ResourceLocaleOf).
constexpr const char* kTranslationsFolder = "translations";
std::string TranslationFileName(int locale);

// The locale the resources are chosen by: the option when it was given and
// is a positive number, else the locale of the session.
int ChosenLocale(bool localeGiven, const std::string& localeText, int sessionLocale);

// The "Resource DLL" text of the about box: the file name with its language
// in brackets when a file was loaded, else "<internal>".
std::string ResourceLibraryText(bool loaded, const std::string& fileName, const std::string& language);
