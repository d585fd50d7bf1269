#pragma once
// The letters Alt presses in a window or a menu bar: a text's mnemonic is
// the character after its single '&' ("&&" shows an ampersand). Two shown
// controls with the same letter make Alt with it alternate between them
// rather than reach either at once.

#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

// The upper-cased mnemonic of a text, or a null character when it has none.
inline QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Each mnemonic that two or more texts share: "D: &Description:, &Done".
inline std::vector<std::string> SharedMnemonics(const std::vector<QString>& texts)
{
    std::map<QChar, std::vector<QString>> byLetter;
    for (const QString& text : texts)
        if (const QChar letter = MnemonicOf(text); !letter.isNull())
            byLetter[letter].push_back(text);
    std::vector<std::string> shared;
    for (const auto& [letter, owners] : byLetter) {
        if (owners.size() < 2)
            continue;
        QString line = QString(letter) + QStringLiteral(":");
        for (const QString& owner : owners)
            line += QStringLiteral(" ") + owner;
        shared.push_back(line.toStdString());
    }
    return shared;
}

// The mnemonic texts of the controls a window shows: buttons, check boxes,
// group boxes and the captions that lead to a field.
inline std::vector<QString> ShownMnemonicTexts(const QWidget& window)
{
    std::vector<QString> texts;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.push_back(button->text());
        else if (auto* box = qobject_cast<const QGroupBox*>(widget))
            texts.push_back(box->title());
        else if (auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
            texts.push_back(label->text());
    }
    return texts;
}
