// Restrictions files as start-up loads them: parsed for the user "u" and
// the intercom "X", then their rights applied and asked for.

#include "FuzzSupport.h"

#include "prefs/MEROeditRestrictions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteFile("X.res", {data, size});
    CMEROeditRestrictions restrictions;
    restrictions.SetIntercomName("X");
    restrictions.SetUserName("u");
    if (restrictions.Load(path)) {
        restrictions.ApplyRestrictions();
        for (int item : {0, 1, 1024, 65535})
            (void)restrictions.IsItemRestricted(item, 0);
    }
    restrictions.Unload();
    return 0;
}
