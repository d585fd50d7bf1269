#pragma once
// The operator's preferences, kept per intercom profile and user in the
// settings tree (the current intercom profile and user of the application
// profile). Each group has one read and one write; every string and integer
// read writes the value read (or its default) straight back, so that after
// one start every value exists. Values that are out of range are corrected
// as they are read.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/BitArray.h"

class CIntercom;
struct LoginState;
struct PreferencesPasswordState;

// Kinds of restricted-operation errors whose message can be suppressed.
constexpr int kErrorKindCount = 15;

// The preferences password until the user sets one, as shipped. An
// installation may put another one into "installInfo" \ "PrefsPassword".
constexpr const char* kShippedPrefsPassword = "PLunor";
// Exact size of the "AuthenticationKey" and "UserPrefsKey" values.
constexpr size_t kAuthenticationKeySize = 25;

// Group "startup".
struct StartupPreferences {
    bool AutoConnectAtStart = true;
    bool AutoEnterViewMode = false;
    bool AutoEnterServerMode = false;
    bool SaveWindowPosition = true;
    bool ConfirmExit = true;
    bool WarnOnCapabilities = true;
    bool AutoShowGrid = false;
    bool AutoFollowGrid = false;
    bool AutoHideGrid = false;
    bool AutoSetAdvancedComm = false;
    // From "Preferences": help launched, help ids shown (read only).
    int LaunchHelp = 1;
    int PopupHelpID = 0;
    // From "general": error kinds whose message is not shown.
    CBitArray SuppressedErrors{kErrorKindCount};
};

// Group "alphas", consulted by the alpha objects, the document and the views.
struct AlphaPreferences {
    bool ShowAllSizes = false;
    bool AllowAlphaEditFromAllViews = true;
    bool AutoCheckDuplicateAlphas = true;
    bool PromptBeforeAutoCheck = true;
    bool PromptOnCreateDuplicate = true;
    bool LimitAlphaSet = true;
    bool SuppressDefaultAlphas = false;
    // 4, 6 or 8 characters; other values below 9 are kept as stored.
    int PreferredAlphaSize = 4;
    // 1 by alpha, 3 by number (2 and 4 accepted).
    int AlphaSortMode = 1;
    // Stored with the "advanced" group; kept here for the alpha code.
    bool EnableTrunkingSupport = false;
};

// Group "advanced".
struct AdvancedPreferences {
    bool ShowAbsoluteTrims = true;
    bool ShowAdvancedFeatures = true;
    bool EnablePollDelaySupport = false;
    bool EnableServerModeSupport = true;
    bool AllowXptInspectInFileMode = false;
    bool AllowFirstBirthday = false;
    bool AllowFirmwareDownload = true;
    bool AllowOnlineResizing = false;
    bool AllowKeyStateSet = false;
    bool AllowDebugTerminal = false;
    bool AllowLUMOIODownload = false;
    bool ShowTrimsOnVolumeSelect = false;
    bool ShowCapabilities = false;
    bool EnableIFBToneSupport = false;
    bool EnablePhoneSupport = false;
    std::string FirmwareFilesDirectory;
    std::string SNMPCfgFilesDirectory;
};

// Group "logging".
struct LoggingPreferences {
    bool EnableServerModeLogging = false;
    bool EnableStandardLogging = true;
    // -1 none, 0 logging disabled, 1 to file, 2 to the serial port.
    int AutoSetLogMode = -1;
    std::string LogFilesDirectory;
};

// Group "general".
struct GeneralPreferences {
    bool AutoCreateBackupFiles = true;
    bool ConfirmSaveFileName = true;
    bool PromptFileModeOnSave = true;
    bool PreviewChangesOnSend = true;
    bool WarnOnEditIFBOutput = true;
    bool AutoLatchDisableIFBKeys = false;
    bool WarnAboutKeyStateSet = true;
    bool PauseOnInactivity = false;
    bool PauseOnMinimize = true;
    bool PauseOnLostFocus = false;
    int InactivityThreshold = 2;
    std::string SetupFilesDirectory;
};

// Group "directories" of the intercom profile.
struct DirectoryPreferences {
    std::string ResFilesDirectory;
    std::string ResFilesCacheDirectory;
    std::string AuthCfgFilesDirectory;
};

// Group "maintenance".
struct MaintenancePreferences {
    bool AllowAddIntercom = true;
    bool AllowDeleteIntercom = true;
    bool AllowChangeDefaultIntercom = true;
    bool AllowAddUser = true;
    bool AllowDeleteUser = true;
    bool AllowChangeDefaultUser = true;
    bool HideMaintenancePreferences = false;
};

// Group "communications".
struct CommPreferences {
    bool WarnOnChangeComm = true;
};

// Every preference group of the current intercom profile and user, with the
// operations that read and write them.
class AppPreferences {
public:
    StartupPreferences startup;
    AlphaPreferences alphas;
    AdvancedPreferences advanced;
    LoggingPreferences logging;
    GeneralPreferences general;
    DirectoryPreferences directories;
    MaintenancePreferences maintenance;
    CommPreferences communications;

    // The intercom description whose family flags and capabilities decide a
    // few values; nullptr for CIntercom::Current().
    void SetIntercom(const CIntercom* intercom) { m_intercom = intercom; }

    void LoadStartupPreferences();
    void SaveStartupPreferences();
    void LoadAlphaPreferences();
    void SaveAlphaPreferences();
    void LoadAdvancedPreferences();
    void SaveAdvancedPreferences();
    void LoadLoggingPreferences();
    void SaveLoggingPreferences();
    void LoadGeneralPreferences();
    void SaveGeneralPreferences();
    void LoadDirectories();
    void SaveDirectories();
    void LoadMaintenancePreferences();
    void SaveMaintenancePreferences();
    void LoadCommPreferences();
    void SaveCommPreferences();

    // The remembered login ("AuthenticationKey") of the current user.
    void LoadAuthenticationKey(LoginState& login);
    void SaveAuthenticationKey(const LoginState& login);
    void LoadAuthenticationKey();
    void SaveAuthenticationKey();
    // The preferences password ("UserPrefsKey", one for all profiles).
    void LoadPrefsPassword(PreferencesPasswordState& prefs);
    void SavePrefsPassword(const PreferencesPasswordState& prefs);
    void LoadPrefsPassword();
    void SavePrefsPassword();
    // The preferences password in force while none is stored.
    std::string DefaultPrefsPassword();

private:
    const CIntercom& Icom() const;
    // The family rule of "ShowAllSizes" and "EnableTrunkingSupport".
    bool FamilyHidesTrunking() const;

    bool ReadBool(const std::string& key, std::string_view name, bool deflt);
    int ReadInt(const std::string& key, std::string_view name, int deflt);
    std::string ReadString(const std::string& key, std::string_view name, std::string_view deflt);
    void WriteBool(const std::string& key, std::string_view name, bool value);
    void WriteInt(const std::string& key, std::string_view name, int value);
    void WriteString(const std::string& key, std::string_view name, std::string_view value);
    std::string ReadDirectory(const std::string& key, std::string_view name, bool dropTrailingSeparator);

    std::string Group(std::string_view group) const;
    std::string IntercomGroup(std::string_view group) const;

    const CIntercom* m_intercom = nullptr;
};

// The preferences of the run.
AppPreferences& CurrentPreferences();
AlphaPreferences& CurrentAlphaPreferences();
