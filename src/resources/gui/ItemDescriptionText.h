#pragma once
// The description an edit dialog shows in its static 1741: blanks for item
// 0, question marks for a number beyond the intercom's count of the kind,
// else the item's stored description, as UTF-8 to show.

#include <string>

#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"

inline std::string ItemDescriptionText(const CMEROeditDoc& doc, int kind, int number, int count)
{
    if (number > count)
        return std::string(CSystemDesc::kWidth, '?');
    if (number == 0)
        return std::string(CSystemDesc::kWidth, ' ');
    CSystemDesc description;
    doc.GetItemDescription(kind, number, description);
    return DisplayCodePageText(description.GetText());
}
