#pragma once
// The user's alpha preferences (registry group "alphas"), read at start-up
// and consulted by the alpha objects, the document and the views.

struct AlphaPreferences {
    int PreferredAlphaSize = 4;
    bool ShowAllSizes = false;
    bool EnableTrunkingSupport = false;
    bool PromptOnCreateDuplicate = false;
    int AlphaSortMode = 3;
    bool SuppressDefaultAlphas = false;
};

AlphaPreferences& CurrentAlphaPreferences();
