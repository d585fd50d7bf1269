#pragma once
// A document shell whose main window records what the document posts, and
// what tests of the UPL duplicate-output check read from a document.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "RecordingMessageTarget.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"

class RecordingDocShell : public DocumentShell {
public:
    int GetAppMode() const override { return kAppModeFile; }
    MessageTarget* MainWindow() override { return &mainWindow; }
    MessageTarget* ProgressWindow() override { return nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry>) override {}

    // The duplicate-output warnings posted so far.
    size_t UplWarnings() const
    {
        const RecordingMessageTarget::Message warning{Msg::UplDuplicateWarning, 1, 0, false};
        const auto messages = mainWindow.Messages();
        return size_t(std::count(messages.begin(), messages.end(), warning));
    }

    RecordingMessageTarget mainWindow;
};

// The statements the document marks as driving another's output.
inline std::vector<int> MarkedUplStatements(const CMEROeditDoc& doc)
{
    std::vector<int> marked;
    for (int n = 1; n <= CIntercom::Current().numUPLStatements; ++n)
        if (doc.IsUPLStatementBitSet(n))
            marked.push_back(n);
    return marked;
}
