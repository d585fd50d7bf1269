#pragma once
// What the objects holding a set of members (special lists, IFB special
// lists, DIM tables) do alike with it: a member set by hand, the member bits
// of a record, and an edit's members taken in as far as the user may.

#include "platform/BitArray.h"
#include "platform/ByteIO.h"

class CIcomObject;

// Sets member n (from 1) to on; answers whether it changed. Nothing happens
// when the membership already is as asked or n is out of range; with notify
// a real change is pending in changed and marks the object.
bool SetMemberBit(CIcomObject& object, CBitArray& members, CBitArray& changed, int n, bool on, int notify);

// The next count member bits of a record (a whole number of bytes).
CBitArray ReadMemberBits(ByteReader& in, int count);

// A user edit's members: only the members the user may use (the items of
// memberRight) take their state from taken, and every one of them is pending
// in changed, changed or not; the object is marked when there is any.
void TakeAllowedMembers(CIcomObject& object, CBitArray& members, CBitArray& changed, const CBitArray& taken,
                        int memberRight);
