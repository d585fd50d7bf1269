#include "ui/Context.h"

void CContext::CopyPlace(const CContext& other)
{
    viewKind = other.viewKind;
    kind = other.kind;
    item = other.item;
    item2 = other.item2;
    word5 = other.word5;
    subIndex = other.subIndex;
    word7 = other.word7;
    flags = other.flags;
    word9 = other.word9;
}

CContext::CContext(const CContext& other)
{
    CopyPlace(other);
    word11 = other.word11;
    keyB = other.keyB;
}

CContext& CContext::operator=(const CContext& other)
{
    if (this == &other)
        return *this;
    CopyPlace(other);
    keyB = other.keyB;
    return *this;
}

bool CContext::IsSamePlace(const CContext& other) const
{
    return viewKind == other.viewKind && kind == other.kind && item == other.item &&
           item2 == other.item2 && subIndex == other.subIndex;
}
