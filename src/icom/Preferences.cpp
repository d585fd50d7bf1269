/*
 * Keeps the program's preferences in memory by group and moves each group between its structure
 * and the registry profile. Load methods fill a structure, using a default where a value is
 * missing, and save methods write it back. Most settings lie under the current user's key, some
 * directories under the current intercom's key, and the preferences password at the profile root.
 * Both keys are looked up at each call, so after a change of user or intercom the groups must be
 * loaded again to match it.
 */
#include "icom/Preferences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/Registry.h"
#include "icom/LoginCredentials.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"

namespace {

// This section lies directly under the profile root, outside the user and intercom keys. It
// supplies fallback directories and the preferences password set at installation.
constexpr const char* kInstallInfo = "installInfo";
// Stored at the profile root itself, so one preferences password serves whichever user is current,
// while AuthenticationKey lies in the user's own group.
constexpr const char* kUserPrefsKey = "UserPrefsKey";
constexpr const char* kAuthenticationKey = "AuthenticationKey";
// The installation's preferences password, when it set one.
constexpr const char* kInstalledPrefsPassword = "PrefsPassword";
// Flag byte of the two 25-byte records.
constexpr uint8_t kFlagAdministrator = 0x01;
constexpr uint8_t kFlagRequiresRestrictions = 0x02;
// Tells whether the first 24 bytes of a record are a scrambled password. When it is off in a login
// record, those bytes are random filler and must not be loaded.
constexpr uint8_t kFlagPasswordStored = 0x04;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Removes "." and ".." segments and doubled separators, keeping the root
// (a drive, leading separators) and a trailing separator.
std::string CanonicalizePath(std::string_view path)
{
    if (path.empty())
        return std::string();
    // After this scan i stands behind the root. "C:\a" has the root "C:\", "/a/b" has "/", and
    // "a/b" has none, which later decides what a leading ".." means.
    size_t i = 0;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        i = 2;
    while (i < path.size() && IsSeparator(path[i]))
        ++i;
    const std::string root(path.substr(0, i));
    // The first separator found in the path is used for those put between segments, so "C:\a/b"
    // comes out as "C:\a\b". The root keeps its own characters.
    char separator = '/';
    for (char c : path)
        if (IsSeparator(c)) {
            separator = c;
            break;
        }

    std::vector<std::string> segments;
    std::string segment;
    auto flush = [&] {
        if (segment.empty() || segment == ".") {
        } else if (segment == "..") {
            // A ".." takes back the segment before it. With nothing to take back it is dropped
            // under a root, as in "C:\..\b", which gives "C:\b". In a relative path it is kept, so
            // "a/../../b" gives "../b".
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (root.empty())
                segments.push_back(segment);
        } else {
            segments.push_back(segment);
        }
        segment.clear();
    };
    for (; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            flush();
        else
            segment.push_back(path[i]);
    }
    // The last segment has no separator after it to end it. When the path does end in a separator,
    // the segment is empty here and the call adds nothing.
    flush();

    std::string out = root;
    for (size_t s = 0; s < segments.size(); ++s) {
        if (s)
            out.push_back(separator);
        out += segments[s];
    }
    // Only paths with segments need their trailing separator put back, because a bare root such as
    // "C:\" already carries its own.
    if (!segments.empty() && IsSeparator(path.back()))
        out.push_back(separator);
    // A relative path such as "a/.." cancels out completely. Returning "." keeps it apart from the
    // empty string, which stands for no directory.
    if (out.empty())
        return std::string(".");
    return out;
}

// The full path of a section of the profile root.
std::string ProfilePath(std::string_view section)
{
    // The empty section gives the root itself, which the preferences password methods use. Callers
    // holding a possibly empty user group must test it first, or they would reach the root
    // instead.
    return section.empty() ? std::string(kProfileRoot) : Registry::JoinKey(kProfileRoot, section);
}

Registry& Reg() { return ProfileRegistry(); }

} // namespace

// An intercom set on this object wins over the program's current one. The choice is made at each
// call, so the family checks below follow a change of intercom.
const CIntercom& AppPreferences::Icom() const { return m_intercom ? *m_intercom : CIntercom::Current(); }

// Sections of the current user's and intercom's keys; empty (nothing read or
// written) while the profile names no key.
std::string AppPreferences::Group(std::string_view group) const
{
    const std::string& user = CurrentUserKey();
    return user.empty() ? user : Registry::JoinKey(user, group);
}

std::string AppPreferences::IntercomGroup(std::string_view group) const
{
    const std::string& icom = CurrentIntercomKey();
    return icom.empty() ? icom : Registry::JoinKey(icom, group);
}

// True when isVirn is set and capability 47 is missing. The loads then hold ShowAllSizes and
// EnableTrunkingSupport off without reading them, and the saves leave both stored values alone, so
// the user's choice is still there for an intercom of another family.
bool AppPreferences::FamilyHidesTrunking() const
{
    const CIntercom& icom = Icom();
    return icom.isVirn != 0 && !icom.HasCapability(47);
}

// This helper and the five after it accept the empty key that Group and IntercomGroup return when
// no user or intercom is named. Reads then answer the default and writes do nothing, so callers
// can pass the group on untested.
bool AppPreferences::ReadBool(const std::string& key, std::string_view name, bool deflt)
{
    if (key.empty())
        return deflt;
    return GetProfileBool(key, name, deflt);
}

int AppPreferences::ReadInt(const std::string& key, std::string_view name, int deflt)
{
    if (key.empty())
        return deflt;
    return GetProfileInt(key, name, deflt);
}

std::string AppPreferences::ReadString(const std::string& key, std::string_view name, std::string_view deflt)
{
    if (key.empty())
        return std::string(deflt);
    return GetProfileString(key, name, deflt);
}

void AppPreferences::WriteBool(const std::string& key, std::string_view name, bool value)
{
    if (!key.empty())
        WriteProfileBool(key, name, value);
}

void AppPreferences::WriteInt(const std::string& key, std::string_view name, int value)
{
    if (!key.empty())
        WriteProfileInt(key, name, value);
}

void AppPreferences::WriteString(const std::string& key, std::string_view name, std::string_view value)
{
    if (!key.empty())
        WriteProfileString(key, name, value);
}

std::string AppPreferences::ReadDirectory(const std::string& key, std::string_view name, bool dropTrailingSeparator)
{
    // The installation's directory serves as the default for the stored one, so the order is the
    // value under key, then installInfo, then empty. With an empty key the installation's
    // directory is still returned.
    const std::string installed = ReadString(kInstallInfo, name, "");
    std::string dir = ReadString(key, name, installed);
    if (dir.empty())
        return dir;
    // Cleaning comes first so that a doubled separator after a folder is already one when the next
    // step drops it: "D:\logs\\" becomes "D:\logs\" and then "D:\logs".
    dir = CanonicalizePath(dir);
    // The file pickers add a separator themselves; a drive root keeps its own.
    if (dropTrailingSeparator && dir.size() >= 3 && IsSeparator(dir.back()) &&
        !(dir[dir.size() - 2] == ':' && dir.back() == '\\'))
        dir.pop_back();
    return dir;
}

// ---- startup ----

void AppPreferences::LoadStartupPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("startup");
    StartupPreferences& s = startup;
    s.AutoConnectAtStart = ReadBool(key, "AutoConnectAtStart", true);
    s.AutoEnterViewMode = ReadBool(key, "AutoEnterViewMode", false);
    s.AutoEnterServerMode = ReadBool(key, "AutoEnterServerMode", false);
    s.SaveWindowPosition = ReadBool(key, "SaveWindowPosition", true);
    s.ConfirmExit = ReadBool(key, "ConfirmExit", true);
    s.WarnOnCapabilities = ReadBool(key, "WarnOnCapabilities", true);
    s.AutoShowGrid = ReadBool(key, "AutoShowGrid", false);
    s.AutoFollowGrid = ReadBool(key, "AutoFollowGrid", false);
    s.AutoHideGrid = ReadBool(key, "AutoHideGrid", false);
    s.AutoSetAdvancedComm = ReadBool(key, "AutoSetAdvancedComm", false);

    const std::string help = Group("Preferences");
    s.LaunchHelp = ReadInt(help, "LaunchHelp", 1);
    s.PopupHelpID = ReadInt(help, "PopupHelpID", 0);

    const std::string general = Group("general");
    // ReadBool and ReadInt cope with an empty group, but the direct registry read below would look
    // at the profile root. SuppressedErrors then keeps what it holds.
    if (general.empty())
        return;
    if (auto stored = Reg().GetBinary(ProfilePath(general), "SuppressedErrors")) {
        // The array must reach kErrorKindCount entries before SetAt is used on them below.
        if (s.SuppressedErrors.GetSize() < kErrorKindCount)
            s.SuppressedErrors.Grow(kErrorKindCount);
        // The stored block may cover another number of error kinds than this program has. A
        // shorter block leaves the remaining entries as they are, and the surplus bits of a longer
        // one are ignored.
        const int bits = std::min<int>(kErrorKindCount, int(stored->size()) * 8);
        // Entry i is bit i % 8 of byte i / 8, lowest bit first, so entry 10 is bit 2 of byte 1.
        // SaveStartupPreferences packs the bits the same way, and the two must change together.
        for (int i = 0; i < bits; ++i)
            s.SuppressedErrors.SetAt(i, ((*stored)[size_t(i / 8)] >> (i % 8)) & 1);
    }
}

void AppPreferences::SaveStartupPreferences()
{
    const std::string key = Group("startup");
    // The whole save stops here because the binary value at the end is written straight to the
    // registry, without the empty-key test of the Write helpers.
    if (key.empty())
        return;
    ProfileBatch batch;
    const StartupPreferences& s = startup;
    WriteBool(key, "AutoConnectAtStart", s.AutoConnectAtStart);
    WriteBool(key, "AutoEnterServerMode", s.AutoEnterServerMode);
    WriteBool(key, "AutoEnterViewMode", s.AutoEnterViewMode);
    WriteBool(key, "SaveWindowPosition", s.SaveWindowPosition);
    WriteBool(key, "ConfirmExit", s.ConfirmExit);
    WriteBool(key, "WarnOnCapabilities", s.WarnOnCapabilities);
    WriteBool(key, "AutoShowGrid", s.AutoShowGrid);
    WriteBool(key, "AutoFollowGrid", s.AutoFollowGrid);
    WriteBool(key, "AutoHideGrid", s.AutoHideGrid);
    WriteBool(key, "AutoSetAdvancedComm", s.AutoSetAdvancedComm);
    // Adding 7 rounds up to whole bytes, so 20 entries would take 3. The bytes start at zero, and
    // only suppressed entries set a bit.
    std::array<uint8_t, (kErrorKindCount + 7) / 8> bytes{};
    for (int i = 0; i < kErrorKindCount; ++i)
        if (s.SuppressedErrors.GetAt(i))
            bytes[size_t(i / 8)] |= uint8_t(1 << (i % 8));
    // This value lies in the "general" section, unlike the switches above, and must stay where
    // LoadStartupPreferences looks for it.
    Reg().SetBinary(ProfilePath(Group("general")), "SuppressedErrors", bytes);
}

// ---- alphas ----

void AppPreferences::LoadAlphaPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("alphas");
    AlphaPreferences& a = alphas;
    if (FamilyHidesTrunking())
        a.ShowAllSizes = false;
    else
        a.ShowAllSizes = ReadBool(key, "ShowAllSizes", false);
    a.AllowAlphaEditFromAllViews = ReadBool(key, "AllowAlphaEditFromAllViews", true);
    a.AutoCheckDuplicateAlphas = ReadBool(key, "AutoCheckDuplicateAlphas", true);
    a.PromptBeforeAutoCheck = ReadBool(key, "PromptBeforeAutoCheck", true);
    a.PromptOnCreateDuplicate = ReadBool(key, "PromptOnCreateDuplicate", true);
    a.LimitAlphaSet = ReadBool(key, "LimitAlphaSet", true);
    a.SuppressDefaultAlphas = ReadBool(key, "SuppressDefaultAlphas", false);
    a.PreferredAlphaSize = ReadInt(key, "PreferredAlphaSize", 4);
    // Sizes 1 to 8 are kept; a stored 0 or 9 is read as 4.
    if (a.PreferredAlphaSize <= 0 || a.PreferredAlphaSize > 8)
        a.PreferredAlphaSize = 4;
    a.AlphaSortMode = ReadInt(key, "AlphaSortMode", 1);
    // Modes 1 to 4 are kept, and another stored number falls back to 1.
    if (a.AlphaSortMode < 1 || a.AlphaSortMode > 4)
        a.AlphaSortMode = 1;
}

void AppPreferences::SaveAlphaPreferences()
{
    const std::string key = Group("alphas");
    if (key.empty())
        return;
    ProfileBatch batch;
    // Not const, because a size corrected below is changed in memory as well as in the profile.
    AlphaPreferences& a = alphas;
    if (!FamilyHidesTrunking())
        WriteBool(key, "ShowAllSizes", a.ShowAllSizes);
    WriteBool(key, "AllowAlphaEditFromAllViews", a.AllowAlphaEditFromAllViews);
    WriteBool(key, "AutoCheckDuplicateAlphas", a.AutoCheckDuplicateAlphas);
    WriteBool(key, "PromptBeforeAutoCheck", a.PromptBeforeAutoCheck);
    WriteBool(key, "PromptOnCreateDuplicate", a.PromptOnCreateDuplicate);
    WriteBool(key, "LimitAlphaSet", a.LimitAlphaSet);
    WriteBool(key, "SuppressDefaultAlphas", a.SuppressDefaultAlphas);
    if (a.PreferredAlphaSize < 0 || a.PreferredAlphaSize > 8)
        a.PreferredAlphaSize = 4;
    WriteInt(key, "PreferredAlphaSize", a.PreferredAlphaSize);
    WriteInt(key, "AlphaSortMode", a.AlphaSortMode);
}

// ---- advanced ----

void AppPreferences::LoadAdvancedPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("advanced");
    AdvancedPreferences& v = advanced;
    v.ShowAbsoluteTrims = ReadBool(key, "ShowAbsoluteTrims", true);
    v.ShowAdvancedFeatures = ReadBool(key, "ShowAdvancedFeatures", true);
    v.EnablePollDelaySupport = ReadBool(key, "EnablePollDelaySupport", false);
    v.EnableServerModeSupport = ReadBool(key, "EnableServerModeSupport", true);
    v.AllowXptInspectInFileMode = ReadBool(key, "AllowXptInspectInFileMode", false);
    v.AllowFirstBirthday = ReadBool(key, "AllowFirstBirthday", false);
    v.AllowFirmwareDownload = ReadBool(key, "AllowFirmwareDownload", true);
    v.AllowOnlineResizing = ReadBool(key, "AllowOnlineResizing", false);
    v.AllowKeyStateSet = ReadBool(key, "AllowKeyStateSet", false);
    v.AllowDebugTerminal = ReadBool(key, "AllowDebugTerminal", false);
    v.AllowLUMOIODownload = ReadBool(key, "AllowLUMOIODownload", false);
    v.ShowTrimsOnVolumeSelect = ReadBool(key, "ShowTrimsOnVolumeSelect", false);
    v.ShowCapabilities = ReadBool(key, "ShowCapabilities", false);
    // The trunking switch is a member of the alpha preferences but is stored in the "advanced"
    // section. LoadAlphaPreferences does not touch it, so it is current only after this method has
    // run.
    if (FamilyHidesTrunking())
        alphas.EnableTrunkingSupport = false;
    else
        alphas.EnableTrunkingSupport = ReadBool(key, "EnableTrunkingSupport", false);
    // The IFB tone override input is never offered: held off at every read.
    v.EnableIFBToneSupport = false;
    v.EnablePhoneSupport = ReadBool(key, "EnablePhoneSupport", false);
    // The two directories have different owners: the firmware directory belongs to the user and
    // the SNMP one to the intercom. Only the first loses its trailing separator.
    v.FirmwareFilesDirectory = ReadDirectory(Group("directories"), "FirmwareFilesDirectory", true);
    v.SNMPCfgFilesDirectory = ReadDirectory(IntercomGroup("directories"), "SNMPCfgFilesDirectory", false);
}

void AppPreferences::SaveAdvancedPreferences()
{
    ProfileBatch batch;
    // There is no early return here because the user's and the intercom's keys can be empty
    // independently. Without a user key, the SNMP directory is still saved under the intercom.
    const std::string key = Group("advanced");
    const AdvancedPreferences& v = advanced;
    WriteBool(key, "EnablePollDelaySupport", v.EnablePollDelaySupport);
    WriteBool(key, "EnableServerModeSupport", v.EnableServerModeSupport);
    WriteBool(key, "AllowXptInspectInFileMode", v.AllowXptInspectInFileMode);
    WriteBool(key, "AllowFirstBirthday", v.AllowFirstBirthday);
    WriteBool(key, "AllowFirmwareDownload", v.AllowFirmwareDownload);
    WriteBool(key, "AllowOnlineResizing", v.AllowOnlineResizing);
    WriteBool(key, "AllowKeyStateSet", v.AllowKeyStateSet);
    WriteBool(key, "AllowDebugTerminal", v.AllowDebugTerminal);
    WriteBool(key, "AllowLUMOIODownload", v.AllowLUMOIODownload);
    WriteBool(key, "ShowTrimsOnVolumeSelect", v.ShowTrimsOnVolumeSelect);
    WriteBool(key, "ShowCapabilities", v.ShowCapabilities);
    if (!FamilyHidesTrunking())
        WriteBool(key, "EnableTrunkingSupport", alphas.EnableTrunkingSupport);
    // Written as off whatever the structure holds, so a true left in the profile is overwritten.
    WriteBool(key, "EnableIFBToneSupport", false);
    WriteBool(key, "EnablePhoneSupport", v.EnablePhoneSupport);
    WriteString(Group("directories"), "FirmwareFilesDirectory", v.FirmwareFilesDirectory);
    WriteString(IntercomGroup("directories"), "SNMPCfgFilesDirectory", v.SNMPCfgFilesDirectory);
}

// ---- logging ----

namespace {
// 2 (log to the serial port) only where the family has that port.
bool IsValidLogMode(int mode, const CIntercom& icom)
{
    if (mode < -1 || mode > 2)
        return false;
    return mode != 2 || (icom.isVirn == 0 && icom.isDalvex == 0);
}
} // namespace

void AppPreferences::LoadLoggingPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("logging");
    LoggingPreferences& l = logging;
    l.EnableServerModeLogging = ReadBool(key, "EnableServerModeLogging", false);
    l.EnableStandardLogging = ReadBool(key, "EnableStandardLogging", true);
    l.AutoSetLogMode = ReadInt(key, "AutoSetLogMode", -1);
    // The test depends on the intercom in use. A stored 2 is kept where isVirn and isDalvex are
    // both 0 and becomes -1 elsewhere, and a later save then stores the -1.
    if (!IsValidLogMode(l.AutoSetLogMode, Icom()))
        l.AutoSetLogMode = -1;
    l.LogFilesDirectory = ReadDirectory(Group("directories"), "LogFilesDirectory", false);
}

void AppPreferences::SaveLoggingPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("logging");
    LoggingPreferences& l = logging;
    WriteBool(key, "EnableServerModeLogging", l.EnableServerModeLogging);
    WriteBool(key, "EnableStandardLogging", l.EnableStandardLogging);
    // Tested again because the mode or the intercom may differ from what was loaded. The corrected
    // mode stays in memory too.
    if (!IsValidLogMode(l.AutoSetLogMode, Icom()))
        l.AutoSetLogMode = -1;
    WriteInt(key, "AutoSetLogMode", l.AutoSetLogMode);
    WriteString(Group("directories"), "LogFilesDirectory", l.LogFilesDirectory);
}

// ---- general ----

void AppPreferences::LoadGeneralPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("general");
    GeneralPreferences& g = general;
    g.AutoCreateBackupFiles = ReadBool(key, "AutoCreateBackupFiles", true);
    g.ConfirmSaveFileName = ReadBool(key, "ConfirmSaveFileName", true);
    g.PromptFileModeOnSave = ReadBool(key, "PromptFileModeOnSave", true);
    g.PreviewChangesOnSend = ReadBool(key, "PreviewChangesOnSend", true);
    g.WarnOnEditIFBOutput = ReadBool(key, "WarnOnEditIFBOutput", true);
    g.AutoLatchDisableIFBKeys = ReadBool(key, "AutoLatchDisableIFBKeys", false);
    g.WarnAboutKeyStateSet = ReadBool(key, "WarnAboutKeyStateSet", true);
    g.PauseOnInactivity = ReadBool(key, "PauseOnInactivity", false);
    g.PauseOnMinimize = ReadBool(key, "PauseOnMinimize", true);
    g.PauseOnLostFocus = ReadBool(key, "PauseOnLostFocus", false);
    g.InactivityThreshold = ReadInt(key, "InactivityThreshold", 2);
    // Loaded without its trailing separator, unlike the log directory, so code that appends a file
    // name must add one.
    g.SetupFilesDirectory = ReadDirectory(Group("directories"), "SetupFilesDirectory", true);
}

void AppPreferences::SaveGeneralPreferences()
{
    ProfileBatch batch;
    const std::string key = Group("general");
    const GeneralPreferences& g = general;
    WriteBool(key, "AutoCreateBackupFiles", g.AutoCreateBackupFiles);
    WriteBool(key, "ConfirmSaveFileName", g.ConfirmSaveFileName);
    WriteBool(key, "PromptFileModeOnSave", g.PromptFileModeOnSave);
    WriteBool(key, "PreviewChangesOnSend", g.PreviewChangesOnSend);
    WriteBool(key, "WarnOnEditIFBOutput", g.WarnOnEditIFBOutput);
    WriteBool(key, "AutoLatchDisableIFBKeys", g.AutoLatchDisableIFBKeys);
    WriteBool(key, "WarnAboutKeyStateSet", g.WarnAboutKeyStateSet);
    WriteBool(key, "PauseOnInactivity", g.PauseOnInactivity);
    WriteBool(key, "PauseOnMinimize", g.PauseOnMinimize);
    WriteBool(key, "PauseOnLostFocus", g.PauseOnLostFocus);
    WriteInt(key, "InactivityThreshold", g.InactivityThreshold);
    // The directory in memory may have come from installInfo. Saving makes it the user's own
    // value, which from then on takes precedence over the installation's.
    WriteString(Group("directories"), "SetupFilesDirectory", g.SetupFilesDirectory);
}

// ---- directories of the intercom ----

void AppPreferences::LoadDirectories()
{
    ProfileBatch batch;
    // These directories lie under the intercom's key, so each intercom has its own set, and they
    // must be loaded again when another becomes current. A trailing separator is kept.
    const std::string key = IntercomGroup("directories");
    directories.ResFilesDirectory = ReadDirectory(key, "ResFilesDirectory", false);
    directories.ResFilesCacheDirectory = ReadDirectory(key, "ResFilesCacheDirectory", false);
    directories.AuthCfgFilesDirectory = ReadDirectory(key, "AuthCfgFilesDirectory", false);
}

void AppPreferences::SaveDirectories()
{
    ProfileBatch batch;
    const std::string key = IntercomGroup("directories");
    WriteString(key, "ResFilesDirectory", directories.ResFilesDirectory);
    WriteString(key, "ResFilesCacheDirectory", directories.ResFilesCacheDirectory);
    WriteString(key, "AuthCfgFilesDirectory", directories.AuthCfgFilesDirectory);
}

// ---- maintenance ----

void AppPreferences::LoadMaintenancePreferences()
{
    ProfileBatch batch;
    const std::string key = Group("maintenance");
    MaintenancePreferences& m = maintenance;
    // Every permission defaults to on and hiding to off, so a profile with no stored values
    // restricts nothing.
    m.AllowAddIntercom = ReadBool(key, "AllowAddIntercom", true);
    m.AllowDeleteIntercom = ReadBool(key, "AllowDeleteIntercom", true);
    m.AllowChangeDefaultIntercom = ReadBool(key, "AllowChangeDefaultIntercom", true);
    m.AllowAddUser = ReadBool(key, "AllowAddUser", true);
    m.AllowDeleteUser = ReadBool(key, "AllowDeleteUser", true);
    m.AllowChangeDefaultUser = ReadBool(key, "AllowChangeDefaultUser", true);
    m.HideMaintenancePreferences = ReadBool(key, "HideMaintenancePreferences", false);
    // The older name of the last value is never read; it goes away.
    if (!key.empty())
        DeleteProfileValue(key, "HideMaintenancePrefs");
}

void AppPreferences::SaveMaintenancePreferences()
{
    ProfileBatch batch;
    const std::string key = Group("maintenance");
    const MaintenancePreferences& m = maintenance;
    WriteBool(key, "AllowAddIntercom", m.AllowAddIntercom);
    WriteBool(key, "AllowDeleteIntercom", m.AllowDeleteIntercom);
    WriteBool(key, "AllowChangeDefaultIntercom", m.AllowChangeDefaultIntercom);
    WriteBool(key, "AllowAddUser", m.AllowAddUser);
    WriteBool(key, "AllowDeleteUser", m.AllowDeleteUser);
    WriteBool(key, "AllowChangeDefaultUser", m.AllowChangeDefaultUser);
    WriteBool(key, "HideMaintenancePreferences", m.HideMaintenancePreferences);
}

// ---- communications ----

void AppPreferences::LoadCommPreferences()
{
    // This switch shares the "authentication" section with the remembered login, not a section
    // named after its group.
    communications.WarnOnChangeComm = ReadBool(Group("authentication"), "WarnOnChangeComm", true);
}

void AppPreferences::SaveCommPreferences()
{
    WriteBool(Group("authentication"), "WarnOnChangeComm", communications.WarnOnChangeComm);
}

// ---- remembered login and preferences password ----

void AppPreferences::LoadAuthenticationKey(LoginState& login)
{
    const std::string key = Group("authentication");
    if (key.empty())
        return;
    const auto stored = Reg().GetBinary(ProfilePath(key), kAuthenticationKey);
    // A missing value or one of another length leaves the login untouched. The test also
    // guarantees that the flag byte at index 24 and the 24 password bytes before it can be read.
    if (!stored || stored->size() != kAuthenticationKeySize)
        return;
    const uint8_t flags = (*stored)[kPasswordChars];
    // The password is replaced only when one was stored; otherwise the record keeps the one it
    // has. The user name is not part of this value and stays as it was.
    if (flags & kFlagPasswordStored) {
        login.record.SetPasswordField(std::span<const uint8_t, kPasswordChars>(stored->data(), kPasswordChars));
        login.rememberPassword = true;
    } else {
        login.rememberPassword = false;
    }
    login.record.administrator = (flags & kFlagAdministrator) != 0;
    login.record.requiresRestrictions = (flags & kFlagRequiresRestrictions) != 0;
}

void AppPreferences::SaveAuthenticationKey(const LoginState& login)
{
    const std::string key = Group("authentication");
    if (key.empty())
        return;
    std::array<uint8_t, kAuthenticationKeySize> bytes;
    // The whole record starts out random. When the password is not to be remembered, its 24 bytes
    // are written as filler, which also replaces a password saved earlier.
    FillRandomBytes(bytes);
    // Clears the three flag bits and leaves the upper five random. A random 0xB7 becomes 0xB0, and
    // an administrator with a remembered password makes it 0xB5.
    uint8_t flags = uint8_t(bytes[kPasswordChars] & ~0x07);
    if (login.record.administrator)
        flags |= kFlagAdministrator;
    if (login.record.requiresRestrictions)
        flags |= kFlagRequiresRestrictions;
    if (login.rememberPassword) {
        // The field is already scrambled in the record, so it is copied as it stands, and
        // LoadAuthenticationKey puts it back the same way.
        const auto field = login.record.PasswordField();
        std::copy(field.begin(), field.end(), bytes.begin());
        flags |= kFlagPasswordStored;
    }
    bytes[kPasswordChars] = flags;
    Reg().SetBinary(ProfilePath(key), kAuthenticationKey, bytes);
}

// The forms without an argument work on the program's shared login; the others serve a record the
// caller supplies.
void AppPreferences::LoadAuthenticationKey() { LoadAuthenticationKey(CurrentLogin()); }
void AppPreferences::SaveAuthenticationKey() { SaveAuthenticationKey(CurrentLogin()); }

std::string AppPreferences::DefaultPrefsPassword()
{
    if (auto installed = Reg().GetString(ProfilePath(kInstallInfo), kInstalledPrefsPassword))
        return *installed;
    return kShippedPrefsPassword;
}

void AppPreferences::LoadPrefsPassword(PreferencesPasswordState& prefs)
{
    // The default goes in first and is replaced only by a record of the right length with its
    // stored flag set. In the other cases the default stays. The unlocked state is not changed
    // here.
    prefs.record.SetPassword(DefaultPrefsPassword());
    const auto stored = Reg().GetBinary(ProfilePath(""), kUserPrefsKey);
    if (stored && stored->size() == kAuthenticationKeySize && ((*stored)[kPasswordChars] & kFlagPasswordStored))
        prefs.record.SetPasswordField(std::span<const uint8_t, kPasswordChars>(stored->data(), kPasswordChars));
}

void AppPreferences::SavePrefsPassword(const PreferencesPasswordState& prefs)
{
    std::array<uint8_t, kAuthenticationKeySize> bytes;
    // Only the flag byte needs filler, since the password field always covers the 24 bytes before
    // it.
    FillRandomBytes(std::span<uint8_t>(bytes).subspan(kPasswordChars));
    const auto field = prefs.record.PasswordField();
    std::copy(field.begin(), field.end(), bytes.begin());
    // The other seven bits stay random, including the two that mean administrator and restrictions
    // in the login record. LoadPrefsPassword tests this bit alone, so they must not be read as
    // flags here.
    bytes[kPasswordChars] |= kFlagPasswordStored;
    Reg().SetBinary(ProfilePath(""), kUserPrefsKey, bytes);
}

void AppPreferences::LoadPrefsPassword() { LoadPrefsPassword(PreferencesPassword()); }
void AppPreferences::SavePrefsPassword() { SavePrefsPassword(PreferencesPassword()); }

AppPreferences& CurrentPreferences()
{
    // Built at the first call and kept until the program ends, so references to its groups stay
    // valid.
    static AppPreferences prefs;
    return prefs;
}

// Refers into the shared preferences rather than to a copy, so a change made through it is what
// SaveAlphaPreferences writes.
AlphaPreferences& CurrentAlphaPreferences() { return CurrentPreferences().alphas; }
