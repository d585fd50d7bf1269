#pragma once
// Turns a write descriptor (a write code and four numbers chosen by a bulk
// transfer generator) into the message that sets data in the intercom. The
// builders read the document's change marks and the current user's rights:
// only changed items the user may change travel, and no builder clears a
// mark (the transfer does that once the intercom took the data). When
// nothing qualifies a builder answers false and the transfer asks for its
// next descriptor.
//
// Runs on the window thread: the transfer generators are pulled there one
// message at a time.

#include <cstdint>

#include "icom/KeyAssn.h"

class CBitArray;
class CCodeImage;
class CIntercom;
class CMEROMsg;
class CMEROeditDoc;
class CMsgDescriptor;

// What the builders read besides the descriptor.
struct WriteContext {
    // The description messages are sized from: the current one.
    const CIntercom* intercom = nullptr;
    // The document whose pending edits are sent.
    CMEROeditDoc* document = nullptr;

    // Assignment replace (code 239): the main frame's replace-suppress flag,
    // the assignments to find and to put in their place, and the ports the
    // replace is for (bit i for port i + 1; null: none).
    bool replaceSuppressed = false;
    KeyAssn findAssignment = KeyAssn::Empty();
    KeyAssn replaceAssignment = KeyAssn::Empty();
    const CBitArray* selectedPorts = nullptr;

    // Device download (code 82): the targets (bit i for target i) and the
    // firmware image whose bytes are sent (not owned).
    const CBitArray* downloadTargets = nullptr;
    CCodeImage* codeImage = nullptr;

    // Set (when given) by a builder that leaves out a change because the
    // user lacks the right to send it: the change has not gone and stays
    // pending. Nothing to send sets nothing.
    bool* refusedForRight = nullptr;
    void NoteRefusedForRight() const
    {
        if (refusedForRight)
            *refusedForRight = true;
    }
};

// Dispatches on the descriptor's code to the builders below; false for a
// code that is not a write this program sends. The two all-ports keypanel
// options (49, 110) have their rights checked here before their builder runs.
// The payload pieces the builders share are in comm/WritePayload.h.
bool BuildMessageFromDescriptor(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);

// Per-item writes: options, flags, values, texts, passwords, the screen
// saver, and the rest of the dispatcher's own codes.
bool BuildItemWriteMessage(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);
// Lists, alpha and description texts, scroll flags, crosspoints and gains.
bool BuildListWriteMessage(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);
// Keypanel keys and assignment panels.
bool BuildKeyWriteMessage(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);

// Called by the assignment clear, assignment replace and device download
// generators directly, not through the dispatcher.
bool BuildClearKeyAssignments(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);
bool BuildReplaceKeyAssignments(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);
bool BuildDownloadDevice(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context);
