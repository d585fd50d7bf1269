#pragma once
// The one document of the program: every data object of the intercom setup,
// one array per item kind sized from the current intercom description, the
// alphas and descriptions, the trunked matrices and the live tables the reply
// handlers fill for the status views. It lives for the whole run; its arrays
// are rebuilt as a whole by CreateDocumentData whenever the description
// changes or a new setup is loaded, so nobody keeps a pointer to a data object
// across a rebuild (views reload on update hint 2).
//
// Threads: everything here runs on the window thread, except
//  - the trim getters and setters, which take m_lock because the request
//    managers and the request builder read trims on the comm worker thread;
//  - the live status table, whose entries carry their own locks;
//  - the comm worker's reads while it picks and builds a request: it holds
//    DocumentRebuildLock() (model/DocumentLock.h) shared for those, and every
//    whole rebuild of the arrays holds it exclusively: CreateDocumentData
//    takes it itself; whoever else calls DeleteDocumentData while a link may
//    run takes it around the call. The window thread never takes it while
//    holding a link lock; it is the outermost lock of the program.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/BitArray.h"
#include "platform/CodePage.h"
#include "model/ItemArray.h"
#include "model/ChangeRun.h"
#include "icom/ItemSpec.h"
#include "icom/KeyAssn.h"
#include "diagnostics/StatusEntries.h"
#include "diagnostics/LUMOCard.h"
#include "ui/UndoObject.h"

class CIntercom;
class CMatrix;
class MessageTarget;

class CPort;
class CKeypanel;
class CKeypanelConfiguration;
class CKPScreenSaver;
class CKPPassword;
class CDalvexPassword;
class CPartyLine;
class CSpecialList;
class CSLFunction;
class CIFB;
class CISO;
class CDigitalInput;
class CDimTable;
class CRelay;
class CXptFIMap;
class CAsgnGroup;
class CIFBSpecialList;
class CPortVolumeArray;
class CTrim;
class CVoxSettings;
class CSystemAlpha;
class CSystemDesc;
class CDMT102;
class CRWS32;
class CMFL32;
class CPXB16;
class CPgmLstnSrc;
class CUPLStatement;
class CUPLResource;

// A view of the document. The GUI's views register themselves and reload on
// the hints the document sends (2: the arrays were rebuilt).
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    // sender: the observer that caused the change (it is told too); null for none.
    // The hint's object is a number, as the views' own hints are (1: show the
    // same place again); an address never stands for one.
    virtual void OnUpdate(DocumentObserver* sender, int hint, int hintObject) = 0;
};

// Update hints the document sends itself.
constexpr int kHintDocumentRebuilt = 2;

// Application modes (the shell's AppMode word).
constexpr int kAppModeOnline = 0;
constexpr int kAppModeFile = 1;
constexpr int kAppModeLaunching = 2;
constexpr int kAppModeGoingOnline = 3;

// What the document needs of the application and its main frame. The shell
// registers one with SetShell; until then the document works as in FILE mode
// without windows (posted messages and undo records go nowhere).
class DocumentShell {
public:
    virtual ~DocumentShell() = default;
    // The application mode word (kAppMode...).
    virtual int GetAppMode() const = 0;
    // The main frame window; null when there is none.
    virtual MessageTarget* MainWindow() = 0;
    // The frame's registered progress window; null when none is registered.
    virtual MessageTarget* ProgressWindow() = 0;
    // Hands an undo record to the frame's undo stack.
    virtual void PushUndoRecord(std::unique_ptr<CUndoEntry> record) = 0;
    // Wait cursor around long operations.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// What CloneItem makes: a copy of an object, an alpha or a description, or
// a per-port column of values (spec class 3). Owned by the caller.
class CItemCopy : public CItemSnapshot {
public:
    std::unique_ptr<CIcomObject> object; // spec classes 0, 1 and 2
    std::vector<uint32_t> column;        // spec class 3: value of port i at i - 1
};

// The long (shortForm 0) or short (1) name of an item kind; "" for a kind
// without a name. Built with the item naming.
std::string GetItemKindName(int shortForm, int kind);

class CMEROeditDoc : public UndoDocument {
public:
    // Shown when the list of arrays cannot be built.
    static constexpr const char* kInsufficientMemoryText =
        "Insufficient memory, please shut down the application and try to free up more memory before launching "
        "the application again.";
    // Shown when a rebuild runs out of memory (two blanks after the colon).
    static constexpr const char* kCreateDataFailedText =
        "Insufficient memory:  failed during creation of document data.";
    // The device memory buffer's size.
    static constexpr size_t kDeviceMemorySize = 256;
    // Entries of the per-frame status table.
    static constexpr int kFrameStatusEntries = 9;
    // Bits of the missing-capability set.
    static constexpr int kMissingCapabilityBits = 101;

    CMEROeditDoc();
    ~CMEROeditDoc() override;
    CMEROeditDoc(const CMEROeditDoc&) = delete;
    CMEROeditDoc& operator=(const CMEROeditDoc&) = delete;

    // ---- Application and views ----
    // The shell (null: none). The document does not own it.
    void SetShell(DocumentShell* shell) { m_shell = shell; }
    DocumentShell* GetShell() const { return m_shell; }
    int GetAppMode() const;
    void AddObserver(DocumentObserver* observer);
    void RemoveObserver(DocumentObserver* observer);
    // Tells every observer (the sender too) about a change.
    void UpdateAllViews(DocumentObserver* sender, int hint, int hintObject);
    // The framework's new-document step; the data comes from CreateDocumentData.
    bool OnNewDocument() { return true; }
    void SetModifiedFlag(int flag) { m_modifiedFlag = flag; }
    int IsModified() const { return m_modifiedFlag; }

    // ---- Container ----
    // Rebuilds every array from the current intercom description. 0 when a
    // rebuild is already running or memory ran out (then the arrays stay as
    // far as they were built), 1 when done. Takes DocumentRebuildLock()
    // exclusively for the rebuild.
    int CreateDocumentData(int withMatrices);
    // The same rebuild from icom instead of the current description, and
    // without clearing the authentication table: the setup-file passes build
    // a scratch document this way, fill it and swap it in only on success.
    int CreateDocumentData(int withMatrices, CIntercom& icom);
    // Sets or clears the restricted mark of every item by the current
    // user's rights: the rebuild does it, and so does every change of the
    // rights the arrays outlive (another user), so that what is listed as
    // left out and what a partial save offers follow the user now.
    void MarkRestrictedItems();
    // Makes every array an exact copy of source's: status bytes, live key
    // states and reported panel types included, each port linked to this
    // document's own keypanel, panel configuration and VOX settings, with the
    // UPL duplicate-output marks and warning. A merge is applied to such a
    // copy. False when memory ran out (the arrays are then partly copied and
    // only fit for deleting).
    bool CopyDocumentObjects(const CMEROeditDoc& source);
    // Exchanges with other the arrays of data objects, alphas and
    // descriptions, the block names, the missing capabilities and the UPL
    // duplicate-output marks and warning (a warning other held is posted);
    // with withRebuilt also everything else CreateDocumentData builds
    // (matrices, live tables, card table, port parameters, state sets).
    // Allocates nothing for the document and cannot fail. The caller holds
    // DocumentRebuildLock() exclusively while a link may run.
    void SwapDocumentData(CMEROeditDoc& other, int withRebuilt);
    // Exchanges with other the trunked matrices, their alphas and their
    // defined and trunked marks, number by number as far as both documents
    // have room: a setup read with the trunked matrices of the earlier setup
    // keeps them. Allocates nothing. The caller holds DocumentRebuildLock()
    // exclusively while a link may run.
    void SwapMatrices(CMEROeditDoc& other) noexcept;

    // ---- Passes over a setup file ----
    // A read or write of a setup file walks this document and the current
    // description block by block and lets events through between blocks.
    // While one runs, nothing but the pass itself replaces the description
    // or rebuilds the arrays: the link's hello and the main frame keep what
    // would do so until the pass has ended. The pass says it runs for its
    // whole length (FilePassMark); passes may nest.
    void BeginFilePass() { ++m_filePasses; }
    void EndFilePass() { --m_filePasses; }
    bool IsFilePassRunning() const { return m_filePasses > 0; }
    // Counts the rebuilds and swaps of the arrays: a pass that finds another
    // count at its end has walked two setups.
    uint64_t RebuildCount() const { return m_rebuildCount; }
    // While a merge reads into a copy of this document: the copy, which is
    // swapped in at the read's end. The link's replies that write setup
    // items go to it as well, so that the swap keeps what they brought.
    void SetMergeCopy(CMEROeditDoc* copy) { m_mergeCopy = copy; }
    CMEROeditDoc* MergeCopy() const { return m_mergeCopy; }
    // Deletes every object of every listed array; with withMatrices 0 the
    // matrices and their alphas survive. Takes no lock (CreateDocumentData
    // calls it under DocumentRebuildLock()).
    void DeleteDocumentData(int withMatrices);
    // Every alpha of the local intercom back to its default texts.
    void InitDefaultAlphas();
    void InitDefaultAlphas(const CIntercom& icom);
    // For tests: the next rebuilds run out of memory after this many
    // objects (-1: never).
    static void SetObjectLimitForTest(int limit);

    // ---- Lookup (items are 1-based) ----
    // The array a specifier names, null for none. Arrays of the local
    // document only: the alphas of a trunked matrix are reached with FindItem.
    CItemArray* FindItemArray(const CItemSpec& spec) const;
    // The object, alpha or description a specifier names; null for item 0, a
    // number beyond the kind's count or the array, or no array.
    CIcomObject* FindItem(const CItemSpec& spec) const;
    // Counts of one kind in matrix (0 the local intercom).
    int GetPortCount(int matrix) const;
    int GetPartyLineCount(int matrix) const;
    int GetIFBCount(int matrix) const;
    int GetSpecialListCount(int matrix) const;
    int GetGPIOutputCount(int matrix) const;
    int GetISOCount(int matrix) const;
    int GetSpecialFunctionCount(int matrix) const;
    int GetUPLResourceCount(int matrix) const;
    int GetGroupCount(int matrix) const;
    int GetIFBSpecialListCount(int matrix) const;
    // Matrix 0: the current description's count. Matrix m: the trunked
    // matrix's count of the kinds it has; nothing otherwise.
    void SetItemCount(int kind, int count, int matrix);
    // The trunked matrix m (item m + 1 of kind 7); null when it has no object.
    CMatrix* GetMatrix(int matrix) const;

    // ---- Clone and copy (undo records, paste, drag) ----
    std::unique_ptr<CItemSnapshot> CloneItem(const CItemSpec& spec) override;
    void CopyItemInto(const CItemSnapshot& snapshot, const CItemSpec& spec) override;
    std::string GetItemKindName(int kind) const override;

    // ---- Edit API: setters answer 1 when they changed something ----
    // A value from the intercom (userEdit 0) never overwrites a pending user edit.
    int SetPartyLineMember(int partyLine, int local, int userEdit, int member, int on);
    int SetSpecialListMember(int list, int on, int userEdit, int member);
    int SetIFBSpecialListMember(int list, int on, int userEdit, int member);
    int SetDimTableMember(int dim, int on, int userEdit, int member);
    int SetMemberBit(int value, int list, int listKind, int member, int trunk);
    int SetKeyLatchDisable(int port, int talk, int setupPage, int userEdit, int key, int value);
    int SetKeyRestrict(int port, int talk, int setupPage, int userEdit, int key, int value);
    int SetDMT102Bit(int panel, int bit, int value, int userEdit);
    int SetSLFunctionAssignment(int function, int userEdit, const KeyAssn& assignment, int slot);
    int SetPartyLineGain(int port, int gain, int partyLine, int userEdit);
    int SetXptGain(int outputPort, int gain, int input, int userEdit);
    int SetLocalScrollFlag(const CItemSpec& spec, int value, int userEdit);
    int SetTrunkScrollFlag(const CItemSpec& spec, int value, int userEdit);
    int SetProgramScrollFlag(const CItemSpec& spec, int value, int userEdit);
    // Bit 3: the item is left out of the DMT-102 and RWS panels' lists.
    int SetPanelScrollFlag(const CItemSpec& spec, int value, int userEdit);
    int SetKeyAssignment(int key, int userEdit, const KeyAssn& assignment, int port, int setupPage, int level,
                         int talk);
    int SetPortKeyLabel(int userEdit, const std::string& text, int port, int flag, int setupPage, int key);
    int SetTrimIn(int port, int value, int userEdit, int notify);
    int SetTrimOut(int port, int value, int userEdit, int notify);
    int SetKeypanelPanelBit(int port, int key, int value, int first);
    int SetDimTableName(int dim, const std::string& name);
    int SetUPLStatementRecord(int statement, std::span<const uint8_t> record);
    int SetKeyLabelsEnabled(int port, int userEdit, int enable);

    // Crosspoints: input l to output n. The document keeps one force/inhibit
    // map per port as input (element n = the output), as files and records
    // hold them; callers never see that orientation.
    int SetXptForced(int userEdit, int outputPort, int input);
    void ReleaseXpt(int userEdit, int outputPort, int input);
    int IsXptForced(int outputPort, int input) const;
    int IsXptInhibited(int outputPort, int input) const;
    int IsXptChanged(int outputPort, int input) const;
    void ClearXptChanged(int outputPort, int input);
    // The first output from start on (1-based) with a crosspoint change not
    // yet sent, from whichever input; -1 when none is left.
    int FindNextXptChangedOutput(int start) const;
    // The map of a port as input (kind 34, item input); null outside 1..numPorts.
    CXptFIMap* GetXptMapOfInput(int input) const;

    // Getters. Checked readers answer 0 for an item beyond the count; the
    // others check against the array and answer 0 outside it.
    KeyAssn GetPortKeyAssn(int port, int talk, int setupPage, int key, int level) const;
    int GetPortKeyLabelText(int port, std::string& out, int setupPage, int key) const;
    int IsKeyLatchDisabled(int port, int setupPage, int key, int talk) const;
    int IsKeyRestricted(int port, int setupPage, int key, int talk) const;
    int IsKeyLatchDisableChanged(int port, int setupPage, int key, int talk) const;
    int IsKeyRestrictChanged(int port, int setupPage, int key, int talk) const;
    int IsKeyLevelBitSet(int port, int setupPage, int level, int key, int talk) const;
    int TestSetupPageBit(int port, int setupPage, int bit) const;
    int IsKeypanelPanelBitSet(int key, int port, int first) const;
    int GetSetupPageOptions(int port, int setupPage) const;
    int GetKeypanelType(int port, int position) const;
    std::string FormatKeypanelType(int port, int position) const;
    int IsKeyLabelEnabled(int port) const;
    int IsPollDelayChanged(int port) const;
    int IsPortPhone(int port) const;
    int GetPortIFBListenDestination(int port) const;
    int IsIFBListenDestinationPending(int port) const;
    int GetPortIFBPriority(int port) const;
    int IsIFBPriorityPending(int port) const;
    int GetTrimIn(int port) const;
    int GetTrimOut(int port) const;
    int IsTrimModified(int port) const;
    int GetVoxEnabled(int port) const;
    int GetVoxThreshold(int port) const;
    int GetVoxHoldTime(int port) const;
    int IsVoxEnabledChanged(int port) const;
    int IsVoxThresholdChanged(int port) const;
    int IsVoxHoldTimeChanged(int port) const;
    int IsVoxModified(int port) const;
    int IsPortVoxActive(int port) const;
    // Ports whose VOX the intercom's logic enables (the code 253 reply).
    int IsPortVoxLogicEnabled(int port) const;
    // Crosspoints the intercom reports closed for the port last asked about:
    // code 33 with the port as talker, 34 as listener (bit n - 1 for port n).
    int IsXptReportedClosed(int code, int port) const;
    int GetPgmListenSource(int n) const;
    int IsPgmListenSourceChanged(int n) const;
    int GetXptGain(int outputPort, int input) const;
    int GetPartyLineGain(int port, int partyLine) const;
    int IsXptGainChanged(int input, int outputPort) const;
    int IsPartyLineGainChanged(int partyLine, int port) const;
    int GetIFBPort(int ifb) const;
    int IsSLFunctionBitSet(int function, int bit) const;
    int IsDMT102BitSet(int panel, int bit) const;
    int IsDMT102KeyFlagSet(int panel, int key, int setupPage, int mode) const;
    // Member n (1-based) of a group; past the end the empty assignment and
    // the low 4 bits of flags cleared.
    void GetAsgnGroupEntry(int group, int n, KeyAssn& assignment, uint16_t& flags) const;
    void ClearAsgnGroupMemberPending(int group);
    int IsPortCardFlag4(int port) const;
    int GetPXB16Enabled(int unit) const;
    uint32_t GetPXB16Address(int unit) const;
    // Scroll flag tests of an item of kinds 0 to 5, 9, 13, 14 (bit 0x01 ..
    // 0x08); changed: the same bit of the changed byte.
    int IsScrollFlagSet(const CItemSpec& spec, int bit) const;
    int IsScrollFlagChanged(const CItemSpec& spec, int bit) const;
    int IsItemModified(const CItemSpec& spec, int argument) const;

    // LUMO cards (card slot 1..numCardSlots whose card type is 5, with
    // capability 63); every other slot answers the default.
    bool IsLUMOSlot(int slot) const;
    LUMOCardConfig* GetLUMOCardConfig(int slot, int create);
    LUMOCardStatus* GetLUMOCardStatus(int slot, int create);
    void DeleteLUMOCardStatus(int slot);
    uint32_t GetLUMOCardAddress1(int slot) const;
    uint32_t GetLUMOCardAddress2(int slot) const;
    uint32_t GetLUMOCardAddress3(int slot) const;
    uint32_t GetLUMOCardAddress4(int slot) const;
    int GetLUMOCardBaudRate(int slot) const;
    uint32_t GetLUMOChannelAddress(int slot, int channel) const;
    int GetLUMOChannelSettingA(int slot, int channel) const;
    int GetLUMOChannelSettingB(int slot, int channel) const;
    int GetLUMOChannelSettingC(int slot, int channel) const;

    // ---- Change tracking ----
    int HasPendingChanges() const;
    int FindNextModifiedItem(int start, int kind, int code) const;
    int FindNextScrollFlagChange(int kind, int start) const;
    int FindNextModifiedAlpha(int start, int kind) const;
    int FindNextModifiedDesc(int start, int kind) const;
    int FindNextModifiedSetupPage(int startPort, int setupPage) const;
    int FindNextKeyLabelChange(int startPort, int setupPage) const;
    void ClearAllChanges();
    // Clears every pending change but those of the kept items. A port's
    // objects go together: a kept item of any kind numbered by port (its
    // keypanel, alphas, gains, VOX settings, crosspoint map ...) keeps the
    // whole port pending, and a kept item of a kind keeps its alpha and
    // description with it.
    void ClearChangesExcept(const ChangeRuns& kept);
    void MarkAllItemsByFlags(int a, int b, int c);
    void MarkAlphasByFlags(int kind, int a, int b, int c);
    void MarkDescriptionsByFlags(int kind, int a, int b, int c);
    void MarkKindByFlags(int kind, int a, int b, int c);
    // Calls visit on every object the mark-by-flags operation of the same
    // scope reaches, in its order: every kind, or one kind's alphas (all
    // three port variants), descriptions or items. For selections no pair
    // of flag tests can make.
    void VisitAllMarkable(const std::function<void(CIcomObject&)>& visit);
    void VisitAlphas(int kind, const std::function<void(CIcomObject&)>& visit);
    void VisitDescriptions(int kind, const std::function<void(CIcomObject&)>& visit);
    void VisitKind(int kind, const std::function<void(CIcomObject&)>& visit);
    void SetFlagsOnAllItems(int on, int mask);
    void SetAlphaFlags(int kind, int mask, int on);
    void SetDescFlags(int kind, int mask, int on);
    void SetItemFlags(int kind, int mask, int on);
    void ClearSendResultBits();
    void SetSendResultBit(int result, int port);
    // The lines of the key-label report after a send-all, in port order;
    // also sets each keypanel's keepLabelChanges.
    std::vector<std::string> BuildKeyLabelFailureLines();
    // Builds the report and, when it has lines, hands them to the report
    // dialog (SetKeyLabelFailureDialog).
    void ReportKeyLabelFailures();
    // The "Send All Problems" dialog; the main frame installs it while it
    // lives. Answers the one installed before.
    using KeyLabelFailureDialog = void (*)(const std::vector<std::string>& lines);
    static KeyLabelFailureDialog SetKeyLabelFailureDialog(KeyLabelFailureDialog dialog);

    // ---- naming, duplicates, view support and panel rows ----
    // Item naming and queries (model/DocNaming.h has the free helpers).
    // Matrix 0: the current description's count; matrix m: the trunked
    // matrix's count of the kind (0 for kinds a matrix has none of).
    int GetItemCount(int kind, int matrix) const;
    // The name of an assignment's target kind; for an I/O card the card type
    // the intercom reported for that slot.
    std::string GetItemKindNameEx(const KeyAssn& assignment) const;
    // The alpha that names items of the kind (the port's alpha for per-port
    // kinds); null for kinds without one or an item without one.
    CSystemAlpha* FindAlphaObject(int kind, int number, int matrix, int variant) const;
    CSystemDesc* FindDescObject(int number, int kind) const;
    // Copies of an item's alpha and description, with the fill texts for item
    // 0, unknown items and items beyond the count.
    void GetItemAlpha(int matrix, int number, int kind, int variant, CSystemAlpha& out) const;
    void GetItemDescription(int kind, int number, CSystemDesc& out) const;
    // The alpha a new or unnamed item has ("N007", "PL05", "12RY").
    void MakeDefaultAlpha(int matrix, int kind, int variant, int number, CSystemAlpha& out) const;
    // The name of a trunked matrix (0: the local intercom) in size (0: the
    // alpha size in use).
    void FormatMatrixAlpha(int matrix, CodePageText& out, int size, int noDefault) const;
    // Appends the address column and, with withType, the type column of a
    // hardware list row, each followed by a tab, as the row shows them.
    void FormatItemAddress(int number, int addressKind, std::string& out, int withSide, int withType) const;
    std::string GetDimTableName(int dim) const;
    void GetUPLStatementText(int statement, std::string& out) const;
    // 1 when another statement drives the same output; a number of 0 is set
    // to the statement's own number.
    int FindDuplicateUPLStatement(const CUPLStatement* statement, int& number) const;
    // Inhibits one crosspoint (input l to output n); a value from the
    // intercom is dropped while that crosspoint has a pending change.
    void SetXptInhibited(int userEdit, int outputPort, int input);
    // Membership and mark queries (1-based; 0 for anything not held).
    int IsMember(int list, int member, int listKind, int trunk) const;
    int IsMemberChanged(int member, int list, int listKind) const;
    int IsSpecialListMember(int list, int member) const;
    int IsIFBSpecialListMember(int list, int member) const;
    int IsDimTableMember(int list, int member) const;
    int IsSpecialListMemberChanged(int list, int member) const;
    int IsIFBSpecialListMemberChanged(int list, int member) const;
    int IsDimTableMemberChanged(int list, int member) const;
    int IsPartyLineMemberChanged(int list, int member) const;
    int IsInAnySpecialList(int member) const;
    int IsMatrixDefined(int matrix) const;
    // The duplicate-output mark of a statement (the program's finding after
    // its last batch, or the intercom's report since) and the statement's
    // live state.
    int IsUPLStatementBitSet(int statement) const;
    int IsUPLStatementBitSetB(int statement) const;

    // The duplicate-output warning: armed before a batch of records that
    // should warn (a setup-file block, a paste), it stays armed until a
    // batch finds one of its own statements in conflict, so each arming
    // gives at most one warning, possibly for a later batch (a reply).
    void ArmUPLDuplicateWarning() { m_uplWarningArmed = true; }
    bool IsUPLDuplicateWarningArmed() const { return m_uplWarningArmed; }
    // After a batch of decoded statements (bit n - 1 of batch for statement
    // n): the duplicate-output marks of all statements are found again, so
    // that both of a pair are marked and a resolved pair is cleared. When
    // one of the batch's statements conflicts and the warning is armed, it
    // is disarmed and 0x841E (1, 0) goes to the main window; a document
    // without one (a file read's scratch document) holds the warning until
    // its contents are swapped into one that has. Answers whether one of the
    // batch's statements conflicts.
    bool UpdateUPLDuplicateMarks(const CBitArray& batch);
    bool UpdateUPLDuplicateMark(int statement);

    // Duplicate alphas (model/DocDuplicates.h has the flags and the warning).
    // Scans items start..count of scanKind (alpha set scanVariant) for alphas
    // equal to alpha; accumulated collects the checked alpha's flags. With
    // foundSet the items found are marked (bit n - 1) and their flags stored
    // at n - 1 of foundFlags; without it the first finding answers 1.
    int FindDuplicateAlphas(const CSystemAlpha& alpha, int kind, int number, int variant, uint16_t& accumulated,
                            int scanKind, int scanVariant, CBitArray* foundSet, std::vector<uint16_t>* foundFlags,
                            int start) const;
    // 1 when alphas of other items conflict and the user chose to go back to
    // editing; 0 when nothing conflicts or the user keeps the alpha.
    int CheckDuplicateAlphas(const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                             const CSystemAlpha* lookupAlpha, const CSystemDesc* description, int kind,
                             int number) const;
    void FormatItemLine(int number, int kind, std::string& out, uint16_t flags) const;

    // View support (the sinks are in model/DocViewSupport.h; a search
    // result is a KeyAssn with the item kind as its class and the matrix as
    // its intercom).
    void FillItemList(int kind, class ItemListSink& list, int alphaSize) const;
    void FillItemCombo(int kind, class ItemComboSink& combo, int alphaSize, int variant, int alphaKindsOnly,
                       int markRestricted, int restrictedAsState4) const;
    int MatrixHasDefinedItems(int matrix) const;
    void FillMatrixCombo(class MatrixComboSink& combo, int alphaSize) const;
    void FillMatrixComboEx(class MatrixComboSink& combo, int alphaSize) const;
    int FindItemByAlpha(const std::string& text, KeyAssn& result, int allMatrices, int variant, int alphaSize) const;
    void FindItemsByAlpha(int variant, const std::string& text, std::vector<KeyAssn>& out, int allMatrices,
                          int alphaSize) const;
    int FindItemByAlphaInType(int alphaType, const std::string& text, KeyAssn& result, int allMatrices, int alphaSet,
                              int alphaSize) const;
    int FindItemByAlphaInTypes(int alphaSize, int firstType, int alphaSet, const std::string& text, KeyAssn& result,
                               int allMatrices, int lastType) const;
    // 1 and the chosen candidate in out when the user picked one.
    int BuildAssignmentMenu(int alphaSize, KeyAssn& out, const std::vector<KeyAssn>& candidates, class MenuSink& menu,
                            const struct MenuRect& exclusion, int x, int y) const;
    void ReplaceKeyAssnAll(const KeyAssn& find, const KeyAssn& replace, const CBitArray& ports, int& portsChanged,
                           int& keysChanged);
    void FindPortsUsingKeyAssn(const KeyAssn& assignment, CBitArray& ports) const;

    // Panel rows of the RWS-32 and MFL-32 panels (panel 1..numPanels; set:
    // nonzero the first, 0 the second; page 0..7; key 0..15; physical panel
    // 0..3).
    int IsRWS32KeyBitSet(int panel, int firstSet, int page, int key) const;
    int IsMFL32KeyBitSet(int panel, int firstSet, int page, int key) const;
    int GetRWS32PageSetting(int panel, int physicalPanel, int firstSet) const;
    int GetMFL32PageSetting(int panel, int physicalPanel, int firstSet) const;
    int SetRWS32KeyAssignment(int panel, int key, int userEdit, int firstSet, int page, const KeyAssn& assignment);
    int SetMFL32KeyAssignment(int panel, int key, int userEdit, int firstSet, int page, const KeyAssn& assignment);
    int SetRWS32KeyRestricted(int panel, int key, int userEdit, int firstSet, int page, int value);
    int SetMFL32KeyRestricted(int panel, int key, int userEdit, int firstSet, int page, int value);
    int SetRWS32PageSetting(int panel, int pageValue, int firstSet, int physicalPanel, int userEdit);
    int SetMFL32PageSetting(int panel, int pageValue, int firstSet, int physicalPanel, int userEdit);
    // ---- end naming, duplicates, view support and panel rows ----

    // ---- The arrays (item n at index n; element 0 empty) ----
    CTypedItemArray<CPort> m_ports;                                // 0
    CTypedItemArray<CKeypanel> m_keypanels;                        // 35
    CTypedItemArray<CKeypanelConfiguration> m_panelConfigurations; // 43
    CTypedItemArray<CKPScreenSaver> m_screenSavers;                // 45
    CTypedItemArray<CKPPassword> m_kpPasswords;                    // 46
    CTypedItemArray<CDalvexPassword> m_dalvexPasswords;            // 72
    CTypedItemArray<CPartyLine> m_partyLines;                      // 1
    CTypedItemArray<CSpecialList> m_specialLists;                  // 3
    CTypedItemArray<CSLFunction> m_slFunctions;                    // 44
    CTypedItemArray<CIFB> m_ifbs;                                  // 2
    CTypedItemArray<CISO> m_isos;                                  // 5
    CTypedItemArray<CDigitalInput> m_gpiInputs;                    // 33
    CTypedItemArray<CDimTable> m_dimTables;                        // 32
    CTypedItemArray<CRelay> m_gpiOutputs;                          // 4
    CTypedItemArray<CXptFIMap> m_xptMaps;                          // 34, one per port as input
    CTypedItemArray<CAsgnGroup> m_groups;                          // 13
    CTypedItemArray<CIFBSpecialList> m_ifbSpecialLists;            // 14
    CTypedItemArray<CPortVolumeArray> m_xptGains;                  // 38, one per output port
    CTypedItemArray<CPortVolumeArray> m_partyLineGains;            // 39
    CTypedItemArray<CTrim> m_trims;                                // 36
    CTypedItemArray<CVoxSettings> m_voxSettings;                   // 40
    CTypedItemArray<CSystemAlpha> m_portAlphas1;                   // port input alphas (variant 1)
    CTypedItemArray<CSystemAlpha> m_portAlphas2;                   // port lookup alphas (variant 2)
    CTypedItemArray<CSystemAlpha> m_portAlphas0;                   // port main alphas (variant 0)
    CTypedItemArray<CSystemAlpha> m_partyLineAlphas;
    CTypedItemArray<CSystemAlpha> m_specialListAlphas;
    CTypedItemArray<CSystemAlpha> m_ifbAlphas;
    CTypedItemArray<CSystemAlpha> m_isoAlphas;
    CTypedItemArray<CSystemAlpha> m_gpiOutputAlphas;
    CTypedItemArray<CSystemAlpha> m_specialFunctionAlphas; // 6
    CTypedItemArray<CSystemAlpha> m_matrixAlphas;          // 7: item m + 1 names matrix m
    CTypedItemArray<CSystemAlpha> m_uplResourceAlphas;     // 9
    CTypedItemArray<CSystemAlpha> m_groupAlphas;
    CTypedItemArray<CSystemAlpha> m_ifbSpecialListAlphas;
    CTypedItemArray<CSystemDesc> m_portDescs;
    CTypedItemArray<CSystemDesc> m_partyLineDescs;
    CTypedItemArray<CSystemDesc> m_specialListDescs;
    CTypedItemArray<CSystemDesc> m_ifbDescs;
    CTypedItemArray<CSystemDesc> m_isoDescs;
    CTypedItemArray<CSystemDesc> m_gpiOutputDescs;
    CTypedItemArray<CSystemDesc> m_gpiInputDescs;
    CTypedItemArray<CSystemDesc> m_dimTableDescs;
    CTypedItemArray<CSystemDesc> m_ioCardDescs; // 59
    CTypedItemArray<CSystemDesc> m_rwsDescs;    // 55
    CTypedItemArray<CSystemDesc> m_uplResourceDescs;
    CTypedItemArray<CSystemDesc> m_groupDescs;
    CTypedItemArray<CSystemDesc> m_ifbSpecialListDescs;
    CTypedItemArray<CDMT102> m_dmt102s;             // 41
    CTypedItemArray<CRWS32> m_rws32s;               // 47
    CTypedItemArray<CMFL32> m_mfl32s;               // 74
    CTypedItemArray<CPXB16> m_pxb16s;               // 75
    CTypedItemArray<CPgmLstnSrc> m_pgmListenSources; // 76, 1 to numPorts + 1
    CTypedItemArray<CUPLStatement> m_uplStatements; // 42
    CTypedItemArray<CUPLResource> m_uplResources;   // 9

    // Send results of key labels over the ports (bit = port number).
    CBitArray m_keyLabelsNotEnabled;
    CBitArray m_noKeyLabelsAdded;
    CBitArray m_someKeyLabelsNotAdded;

    // The trunked matrices, item m + 1 for matrix m (element 0 unused).
    std::vector<std::unique_ptr<CMatrix>> m_matrices;

    // Closed crosspoints as the intercom reports them (bit n - 1 for input port n).
    CBitArray m_xptState33;
    CBitArray m_xptState34;

    // Records the reply handlers keep for the status views.
    std::map<uint32_t, BusExpanderLinkRecord> m_busExpanderLinks; // keyed by link
    std::map<uint32_t, std::unique_ptr<LUMOCardConfig>> m_lumoConfigs; // keyed by card slot
    std::map<uint32_t, std::unique_ptr<LUMOCardStatus>> m_lumoStatus;  // keyed by card slot
    // One text per machine, keyed by (kind << 16) | 1-based number.
    std::map<uint32_t, std::string> m_versionTexts;

    // One entry per index 0 .. N - 1, N the largest of numPorts, numCardSlots,
    // numPanels and numPXB16Units, each + 1.
    std::unique_ptr<LiveStatusEntry[]> m_liveStatus;
    int m_liveStatusCount = 0;
    // Element n for card slot n.
    std::vector<CardSlotEntry> m_cardTable;
    std::array<uint8_t, kDeviceMemorySize> m_deviceMemory{};
    // How many bytes of m_deviceMemory the last memory reply carried: the
    // dump shows the bytes beyond it as missing, not as stale values.
    size_t m_deviceMemoryLength = 0;

    // Live state sets (bit i - 1 for item i unless stated).
    CBitArray m_gpiOutputStates;
    CBitArray m_gpiInputStates;
    CBitArray m_dynamicPLMembers1, m_dynamicPLMembers2;
    std::vector<uint16_t> m_localLogic1, m_localLogic2; // numPorts values each
    // Bit port - 1: the user chose how the keypanel view shows that port, and
    // whether it shows it by panel type (set) or by setup page.
    CBitArray m_portViewModeSet, m_portViewByPanelType;
    CBitArray m_localLogicBits;
    CBitArray m_phones;
    CBitArray m_portStatusBits;
    CBitArray m_trunkedIntercoms;      // bit m for matrix m
    CBitArray m_statusSummary;
    CBitArray m_uplStatementStates;
    CBitArray m_uplDuplicateMarks;     // read by IsUPLStatementBitSet
    bool m_uplWarningArmed = false;    // the duplicate-output warning is armed
    bool m_uplWarningHeld = false;     // a warning waits for a main window
    CBitArray m_voxActivity1;
    CBitArray m_voxActivity2;          // read by IsPortVoxActive

    // The block names of the setup files.
    std::vector<std::string> m_blockNames;
    // Port parameters (numPorts + 1 values).
    std::vector<int32_t> m_portParams1, m_portParams2;
    CBitArray m_missingCapabilities{kMissingCapabilityBits};
    // Set when the setup file last read or written was a partial one.
    int32_t m_partialFile = 0;
    // Bit m set when trunked matrix m is defined.
    CBitArray m_definedMatrices;
    // Entry f - 1 for frame f; not cleared by a rebuild.
    std::array<int32_t, kFrameStatusEntries> m_frameStatus{};

private:
    // Posts the duplicate-output warning (0x841E, 1, 0) to the main window,
    // or holds it while the document has none.
    void PostUPLDuplicateWarning() noexcept;
    // The object arrays in the order DeleteDocumentData empties them, the
    // matrix alphas last (the matrices themselves are no data objects and
    // are kept in m_matrices).
    void BuildArrayList();
    // Creation steps of CreateDocumentData.
    void CreatePortData(const CIntercom& icom);
    void CreateResourceData(const CIntercom& icom);
    void CreateMatrixData(const CIntercom& icom);
    void InitScreenSaver(const CIntercom& icom);
    void FreeLiveTables();

    // The port's keypanel (port 1..numPorts); null otherwise.
    CKeypanel* PortKeypanel(int port) const;
    // The objects of a per-port kind checked against numPorts.
    CVoxSettings* PortVox(int port) const;
    // A scroll flag setter for kinds 0 to 5, 9, 13, 14.
    int SetScrollFlag(const CItemSpec& spec, uint8_t bit, int value, int userEdit);
    CScrollableIcomObject* FindScrollable(const CItemSpec& spec) const;
    // An existing LUMO record of a slot that may have one.
    const LUMOCardConfig* FindLUMOCardConfig(int slot) const;

    // Guards the trim values of m_trims (read by the comm worker too).
    mutable std::mutex m_lock;

    std::vector<CItemArray*> m_arrayList;
    std::vector<DocumentObserver*> m_observers;
    DocumentShell* m_shell = nullptr;
    int m_modifiedFlag = 0;
    // The passes over a setup file running now.
    int m_filePasses = 0;
    uint64_t m_rebuildCount = 0;
    CMEROeditDoc* m_mergeCopy = nullptr;
};

// Marks a pass over a setup file for as long as it lives.
class FilePassMark {
public:
    explicit FilePassMark(CMEROeditDoc& doc) : m_doc(doc) { m_doc.BeginFilePass(); }
    ~FilePassMark() { m_doc.EndFilePass(); }
    FilePassMark(const FilePassMark&) = delete;
    FilePassMark& operator=(const FilePassMark&) = delete;

private:
    CMEROeditDoc& m_doc;
};
