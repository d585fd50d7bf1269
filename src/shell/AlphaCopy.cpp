/*
 * Copies alpha text from one field to another for a list of items. The field codes are first
 * resolved to size, variant and set; the two sizes then select the questions, and one refusal ends
 * the run before anything is changed. After that the loop handles the items one at a time: find
 * the target, get the text, record the undo, write.
 */
#include "shell/AlphaCopy.h"

#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/UserPrompt.h"
#include "icom/Intercom.h"
#include "ui/UndoObject.h"

std::optional<AlphaField> AlphaFieldOf(int code, int currentSize)
{
    // (size, variant, set); size 0 stands for the current size.
    static constexpr AlphaField kFields[] = {
        {0, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}, // alphas
        {0, 1, 0}, {4, 1, 0}, {6, 1, 0}, {8, 1, 0}, // input alphas
        {4, 2, 0},                                  // look-up alphas
        {0, 0, 1}, {4, 0, 1}, {6, 0, 1}, {8, 0, 1}, // aliases
    };
    if (code < 0 || code >= int(std::size(kFields)))
        return std::nullopt;
    AlphaField field = kFields[code];
    // Only rows with size 0 take the current size. Code 9 with a current size of 6 gives {6, 0,
    // 1}, while code 10 stays {4, 0, 1}.
    if (field.size == 0)
        field.size = currentSize;
    return field;
}

std::vector<const char*> AlphaCopyQuestions(int sourceSize, int destSize)
{
    std::vector<const char*> questions;
    if (sourceSize < destSize) {
        // Eight characters fit the UNICODE size as they are.
        if (!(sourceSize == 8 && destSize == kUnicodeAlphaSize))
            questions.push_back(kAlphaShorterText);
    } else if (sourceSize > destSize) {
        // Going from 16 to 8 asks only about the characters, 16 to 6 asks about characters and
        // then truncation, and 8 to 6 only about truncation. Equal sizes ask nothing.
        if (sourceSize == kUnicodeAlphaSize) {
            questions.push_back(kAlphaUnicodeText);
            if (destSize != 8)
                questions.push_back(kAlphaLongerText);
        } else {
            questions.push_back(kAlphaLongerText);
        }
    }
    return questions;
}

AlphaCopyResult RunAlphaCopy(CMEROeditDoc& doc, const AlphaCopyRequest& request, const CIntercom& icom,
                             const CContext* place)
{
    AlphaCopyResult result;
    const int current = icom.GetAlphaSize();
    const std::optional<AlphaField> dest = AlphaFieldOf(request.destField, current);
    const bool fromDefault = request.sourceField == kDefaultAlphasField;
    const std::optional<AlphaField> source = fromDefault ? std::nullopt : AlphaFieldOf(request.sourceField, current);
    if (!dest || (!fromDefault && !source))
        return result;
    // Default alphas are read at the destination size further down, so there is no size difference
    // to ask about.
    if (!fromDefault) {
        for (const char* question : AlphaCopyQuestions(source->size, dest->size))
            if (ShowMessage(question, PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
                return result;
    }
    // Set before the loop, so ran with copied at 0 means the copy was agreed to but no item could
    // be copied.
    result.ran = true;

    DocumentShell* shell = doc.GetShell();
    if (shell)
        shell->BeginWaitCursor();
    auto undo = std::make_unique<CUndoObList>();
    undo->description = kAlphaCopyUndoText;
    for (const int item : request.items) {
        CSystemAlpha* target = doc.FindAlphaObject(request.kind, item, 0, dest->variant);
        if (!target)
            continue;
        std::string text;
        if (fromDefault) {
            CSystemAlpha deflt;
            doc.MakeDefaultAlpha(0, request.kind, dest->variant, item, deflt);
            text = deflt.GetText(dest->size, 0).RawBytes();
        } else {
            const CSystemAlpha* from = doc.FindAlphaObject(request.kind, item, 0, source->variant);
            if (!from)
                continue;
            text = from->GetText(source->size, source->set).RawBytes();
        }
        CAlphaSpec spec;
        spec.kind = request.kind;
        spec.number = item;
        spec.variant = dest->variant;
        // The record is not given the old text, so it has to be made before SetText replaces that
        // text. Adding at the head puts the last item first: items 3, 5, 7 are listed as 7, 5, 3.
        undo->AddHead(std::make_unique<CUndoObject>(doc, spec, place, nullptr));
        target->SetText(text, dest->size, dest->set, 1, icom);
        ++result.copied;
    }
    if (shell)
        shell->EndWaitCursor();
    // With no records the result keeps its null pointer, so the caller must test undo before using
    // it.
    if (!undo->IsEmpty())
        result.undo = std::move(undo);
    return result;
}
