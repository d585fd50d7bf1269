#pragma once
// The server log: what happened while the program served setup files to the
// intercom, one fixed 72-byte line per event ("YYMMDD,HHMMSS,", the level
// digit and text padded with blanks, CR LF), appended to one file per day
// ("YYYYMMDD.srv") in the log folder. The log viewer reads the files as
// 72-byte records, so every line is written whole. The day files and
// records are the intercom log's (CIntercomLog); only the line differs.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "diagnostics/LogRecords.h"

// Bytes of one line, of its date and time head and of its text.
constexpr size_t kServerLogLineSize = kLogRecordSize;
constexpr size_t kServerLogHeadSize = 14;
constexpr size_t kServerLogTextSize = kServerLogLineSize - kServerLogHeadSize - 2;
// The file extension of the server log's day files (with its dot).
constexpr const char* kServerLogExtension = ".srv";

// The events, level digit first; "%1" is the requested file name.
namespace ServerLogText {
constexpr const char* kLaunched = "0,Application was launched.";
constexpr const char* kClosingInServer = "2,Application is closing.";
constexpr const char* kClosedInServer = "2,Application was closed.";
constexpr const char* kClosed = "0,Application was closed.";
constexpr const char* kAutoEntering = "1,Auto-entering SERVER mode.";
constexpr const char* kAutoEnterFailed = "2,Could not auto-enter SERVER mode.";
constexpr const char* kLostContact = "2,Lost contact with intercom.";
// Leaving SERVER mode without the command: the link was lost, or the
// program closes.
constexpr const char* kExitingUnplanned = "2,Exiting SERVER mode.";
constexpr const char* kEntering = "1,Entering SERVER mode.";
constexpr const char* kExiting = "1,Exiting SERVER mode.";
constexpr const char* kProcessingQueued = "2,Processing previously queued request.";
constexpr const char* kAbandoningQueued = "2,Abandoning previously queued request.";
constexpr const char* kReceivedServer = "1,Request received in SERVER mode.";
constexpr const char* kReceivedFile = "2,Request received in FILE mode.";
constexpr const char* kReceivedOnline = "2,Request received in ONLINE mode.";
constexpr const char* kQueueing = "2,Queueing request for file: %1";
constexpr const char* kNoName = "3,Request received with no file name specified.";
constexpr const char* kNonExistent = "3,Request for non-existent file: %1";
constexpr const char* kWhileServing = "3,Request received while serving another file.";
constexpr const char* kDiscarding = "3,Discarding request for file: %1";
constexpr const char* kLoading = "2,Attempting to load file: %1";
constexpr const char* kInvalidFile = "3,Request for invalid setup file: %1";
constexpr const char* kLoadFailed = "3,A failure occurred while loading file: %1";
constexpr const char* kSending = "2,Attempting to send file: %1";
constexpr const char* kSatisfied = "1,Request satisfied for file: %1";
constexpr const char* kNotSatisfied = "3,Request was not satisfied for file: %1";
} // namespace ServerLogText

// One whole line for the local time `when`: the head, then the text with
// control characters left out, cut or padded with blanks to its 56 bytes,
// then CR LF.
std::string FormatServerLogLine(std::string_view levelAndText, const std::tm& when);

// The day file a line goes to (see CIntercomLog::FileNameForLine).
std::string ServerLogFileName(std::string_view line, const std::tm& today);

// The folder the log files go to: the configured one, or the current
// working folder when none is configured.
std::string LogFolderOrCurrent(const std::string& configured);

// The logging folder check: a file "_temp.$" can be created in the folder
// and deleted again.
constexpr const char* kLogProbeFileName = "_temp.$";
constexpr unsigned kLogProbeFileMode = 0600;
bool IsLogFolderUsable(const std::string& folder);

// The messages of SERVER mode; "%1" the shown file name, "%2" the folder.
namespace ServerText {
constexpr const char* kEnterLosesChanges =
    "You are about to enter SERVER mode, however, there are changes that have not yet been sent to the intercom;  "
    "they will be lost if you continue.";
constexpr const char* kQueuedOffer =
    "There is a queued request from the intercom for a file named: %1\n\nDo you want to service this request?";
constexpr const char* kMissingInServer =
    "The intercom has requested a file named: %1\n\nHowever, this file is not in: %2\n\nIn order to service this "
    "request you will have to:\n\n- locate or create the file and plce it in the directory, and\n- exit and "
    "re-enter SERVER mode.";
constexpr const char* kInvalidInServer =
    "The intercom has requested a file named: %1\n\nHowever, this file is not a valid setup file.\n\nIn order to "
    "service this request you will have to:\n\n- create a valid setup file with this name, and\n- exit and "
    "re-enter SERVER mode.";
constexpr const char* kSendFileCaption = "Send File - %1";
constexpr const char* kSendFileText = "The file is being sent to the intercom.\nThis process may take as long as a "
                                      "few minutes\ndepending on the size of the file and the size of the intercom.";
constexpr const char* kUplConflict = "Warning: At least one UPL Statement is attempting\nto perform the same output "
                                     "operation as another\nUPL statement.  See the Help file for details.";
constexpr const char* kLogFolderInvalid =
    "The logging directory is invalid. Would you like to specify another one?";
constexpr const char* kLogFolderFallback =
    "The logging directory has been set to the current working directory for this session.";
} // namespace ServerText

// The message shown when a request arrives outside SERVER mode and is kept.
struct QueuedRequestFacts {
    bool serverModeRestricted = false; // the SERVER mode command is restricted for the user
    bool fileMissing = false;
    bool pendingChanges = false;
    bool online = false;
};
std::string QueuedRequestMessage(const std::string& shownName, const std::string& setupFolder,
                                 const QueuedRequestFacts& facts);
