#pragma once
// Loading the restrictions file of the current intercom and holding the
// current user's profile from it. Three states decide every answer:
// restrictions off (everything allowed), on but not loaded (everything
// refused) and loaded (by the user's profile, where anything the file does
// not grant is denied).

#include <map>
#include <memory>
#include <string>

#include "prefs/RestrictionProfile.h"
#include "prefs/RestrictionsFile.h"
#include "icom/Rights.h"

class CAppRestrictions : public UserRights {
public:
    CAppRestrictions() = default;
    ~CAppRestrictions() override = default;
    CAppRestrictions(const CAppRestrictions&) = delete;
    CAppRestrictions& operator=(const CAppRestrictions&) = delete;

    // Loads the file at path for the user name set before. False: the file
    // does not exist (restrictions stay as they were), or it could not be
    // opened or read (restrictions on, nothing allowed); GetErrorText() says
    // which. True: loaded, unless the file belongs to another device.
    bool Load(const std::string& path);
    // Forgets the file and the profile; restrictions off. The error text and
    // the user name stay.
    void Unload();

    // Builds the user's rights from the file (also after a menu rebuild).
    virtual void ApplyRestrictions() { ApplyProfiles(); }

    bool IsEnabled() const override { return m_enabled; }
    bool IsLoaded() const override { return m_loaded; }
    // Restrictions in force, as the start-up sets them for a login that
    // demands them before any file is loaded.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    const std::string& GetErrorText() const { return m_errorText; }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& name) { m_userName = name; }
    const CRestrictionProfile& GetUserProfile() const { return m_userProfile; }
    const CRestrictionsFile* GetFile() const { return m_file.get(); }

    // The command table's flag for a command id; 0 when absent.
    int LookupCommand(int commandId) const;

protected:
    // Registers the names the program knows with a new file object.
    virtual void RegisterNames() = 0;
    // Compares the file's device with the intercom.
    virtual void CheckDevice() {}
    // The user's profile from the file.
    void ApplyProfiles();

    std::string m_errorText;
    std::unique_ptr<CRestrictionsFile> m_file;
    CRestrictionProfile m_userProfile;
    std::string m_userName;
    bool m_enabled = false;
    bool m_loaded = false;
    // Main menu command id -> restricted, rebuilt at every apply.
    std::map<int, bool> m_commandTable;
};
