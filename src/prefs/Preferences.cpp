/*
 * Holds the one shared set of alpha preferences, created with defaults.
 */
#include "prefs/Preferences.h"

AlphaPreferences& CurrentAlphaPreferences()
{
    static AlphaPreferences prefs;
    return prefs;
}
