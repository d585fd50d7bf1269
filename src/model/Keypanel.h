#pragma once
// The keypanel programming of one port: its setup pages, which page each
// physical panel shows, its key labels, its panel options and the live key
// states the intercom reports.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FixedBits.h"
#include "icom/IcomObject.h"
#include "model/KeyLabelSet.h"
#include "model/SetupPage.h"
#include "icom/Intercom.h"

// Form codes of the keypanel record: the fixed form (four pages of the fixed
// page form, four page map words, no header, 824 bytes) and the variable form
// of the description, which starts with a header of its geometry.
constexpr int kKeypanelFixedForm = 824;
constexpr int kKeypanelVariableForm = 0;

// Set by the keypanel views when they show a port; the key-label limit
// warning clears it when the user goes on, so it comes once per port shown.
extern int KeyLabelLimitWarningEnabled;

class CKeypanel : public CIcomObject {
public:
    static constexpr int kPanelPositions = 4;  // the main panel and three expansions
    static constexpr int kNoPage = 15;         // a panel position that shows no page
    static constexpr int kDefaultPageCount = 15; // a keypanel made without a document
    static constexpr int kKeyStates = 64;
    static constexpr size_t kFixedRecordSize = 824;
    static constexpr size_t kHeaderSize = 5;
    static constexpr size_t kTailSize = 8;

    explicit CKeypanel(int pageCount = kDefaultPageCount);
    CKeypanel(const CKeypanel& other);
    // Copies the pages both keypanels have, the page map, labels, options and
    // every change flag; the live key states stay.
    CKeypanel& operator=(const CKeypanel& source);

    int GetPageCount() const { return int(setupPages.size()); }
    CSetupPage* GetSetupPage(int page);
    const CSetupPage* GetSetupPage(int page) const;

    KeyAssn GetKeyAssn(int key, int level, int page, int talk) const;
    bool SetKeyAssn(int page, int talk, int notify, const KeyAssn& assignment, int key, int level,
                    const CIntercom& icom = CIntercom::Current());
    bool TestRestrictBit(int page, int talk, int key) const;
    bool TestLatchDisableBit(int page, int talk, int key) const;
    bool IsRestrictChanged(int page, int talk, int key) const;
    bool IsLatchDisableChanged(int page, int talk, int key) const;
    // The page's setters; a marked change also marks the keypanel.
    bool SetRestrictBit(int page, int value, int key, int talk, int notify);
    bool SetLatchDisableBit(int page, int value, int key, int talk, int notify);
    bool HasRestrictChanges() const;
    bool HasLatchDisableChanges() const;
    bool TestKeyLevelBit(int level, int page, int key, int talk) const;
    int GetPageOptions(int page) const;
    void SetPageOptions(int page, int value, int notify);

    bool TestKeyState(int key, int talk) const;
    void SetKeyState(int key, int talk, int value);

    bool Contains(const KeyAssn& assignment) const;
    // fileMode: every slot is a candidate; online only slots with a pending
    // change (the intercom replaces the others itself).
    int ReplaceAssignment(const KeyAssn& find, const KeyAssn& replacement, bool fileMode);

    void EnableKeyLabels(int enable, int notify);
    bool GetKeyLabel(int page, int key, std::string& label) const;
    bool TestSetupPageBit(int page, int key) const;
    // Stores one label; 8 blanks remove it. With warn, adding a label beyond
    // the intercom's labels per port asks first (Cancel stores nothing).
    bool SetKeyLabel(std::string_view label, int page, int key, int notify, int warn,
                     const CIntercom& icom = CIntercom::Current());
    // Replaces the labels with those of a label record (see the .cpp for when
    // they are kept out); answers the bytes consumed, kDecodeShortRecord for
    // a record shorter than its count says (nothing changes then).
    int ReadKeyLabels(int notify, std::span<const uint8_t> record);
    // Writes the label record; answers the bytes written (0 when out is too
    // small, and then nothing is cleared).
    size_t WriteKeyLabels(std::span<uint8_t> out, int port, int clearChanges,
                          const CIntercom& icom = CIntercom::Current());
    const CKeyLabelSet& Labels() const { return labels; }

    void ClearChanges() override;
    // kind and number name the port (kind 35); option empties assignments the
    // user may not use. form kKeypanelFixedForm reads the fixed form, any
    // other code the variable form with its header.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int form, const CIntercom& icom) const override;

    std::array<int, kPanelPositions> pageMap{0, kNoPage, kNoPage, kNoPage};
    int doNotInterrupt = 0;     // option bit 0
    int setupRestrict = 0;      // option bit 1
    int toneEnable = 0;         // option bit 2
    int bhvDialoutRestrict = 0; // option bit 3
    int keypanelPrivacy = 0;    // option bit 4
    int keyLabelsEnabled = 0;   // option bit 5
    int portIsBHV = 0;          // option bit 6: listed as a phone
    int portIsActiveDevice = 0; // option bit 7
    uint16_t pollDelay = 0;     // milliseconds
    uint8_t busySignalMode = 0;
    uint8_t cwwMode = 0;        // call-waiting window mode

    // Live state of each key's talk and listen side; never recorded or copied.
    CFixedBits<kKeyStates> talkKeyStates, listenKeyStates;

    int doNotInterruptChanged = 0;
    int pageMapChanged = 0;
    int setupRestrictChanged = 0;
    int toneEnableChanged = 0;
    int bhvDialoutRestrictChanged = 0;
    int keypanelPrivacyChanged = 0;
    int pollDelayChanged = 0;
    int busySignalModeChanged = 0;
    int cwwModeChanged = 0;
    int portIsBHVChanged = 0;
    int portIsActiveDeviceChanged = 0;
    int keyLabelsChanged = 0;  // the label enable or a label
    // One-shot: the next ClearChanges keeps the label changes, because the
    // intercom did not take all of them.
    int keepLabelChanges = 0;

private:
    std::vector<CSetupPage> setupPages;
    CKeyLabelSet labels;
};
