/*
 * Builds the status bar texts of one selected item as a plain value, so the caller needs no window
 * to get them. The document supplies the matrix, the kind and any alpha or description; the
 * intercom only supplies the alpha size. Without a document the matrix and kind stay empty, while
 * the number and the idle prompt are still filled in.
 */
#include "shell/ItemStatus.h"

#include "model/DocNaming.h"
#include "model/DocViewSupport.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "icom/Intercom.h"
#include "shell/AppMode.h"

namespace {

// Numbers from here on are not item numbers.
constexpr int kFirstNonItemNumber = 1024;

// Empty or only blanks (an empty description or comment is stored as blanks).
bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

ItemStatusTexts BuildItemStatusTexts(const CMEROeditDoc* document, const CIntercom& icom, const KeyAssn& item,
                                     bool helpRestricted)
{
    ItemStatusTexts texts;
    const int kind = item.assnClass;
    const int number = item.number;
    if (document) {
        CodePageText matrix;
        document->FormatMatrixAlpha(item.intercom, matrix, 0, 0);
        texts.matrix = DisplayCodePageText(matrix);
        texts.kind = document->GetItemKindNameEx(item);
    }
    // A special function never shows its number: with no document or no alpha object its pane
    // stays empty.
    if (kind == ItemKind::SpecialFunction) {
        if (document)
            if (const CSystemAlpha* alpha = document->FindAlphaObject(kind, number, 0, 0))
                texts.item = DisplayCodePageText(alpha->GetText(icom.GetAlphaSize(), 0));
    } else if (number < kFirstNonItemNumber) {
        // The limit keeps placeholders out: the number 0xFFFF of an empty selection is not below
        // 1024, so the pane stays blank.
        texts.item = ThreeDigits(number);
    }

    // The idle prompt goes in first as the fallback; the lookups below replace it only with text
    // that is not blank.
    texts.prompt = IdlePromptText(helpRestricted);
    if (document && item.intercom == 0) {
        if (const CSystemDesc* description = document->FindDescObject(number, kind);
            description && !IsBlank(description->GetText().RawBytes()))
            texts.prompt = DisplayCodePageText(description->GetText());
        // Runs after the description, so a statement that is not blank wins over it.
        if (kind == ItemKind::UPLStatement) {
            std::string statement;
            document->GetUPLStatementText(number, statement);
            if (!IsBlank(statement))
                texts.prompt = DisplayCodePageText(statement);
        }
    }
    return texts;
}
