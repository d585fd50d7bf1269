#include "shell/UnbuiltViewGate.h"

const std::set<int>& CommandsWithHandlers()
{
    static const std::set<int> ids = {
        57665,                      // Exit
        57664,                      // About
        32877, 32878,               // Go Back, Go Forward
        32905, 32906, 32907, 32908, // font sizes
        32852, 32853,               // grow, shrink
        32949, 32950, 32941, 32942, 59393, // tool bars and status bar
        32953,                      // Error Information
        32951,                      // Release Notes
        33020, 33021, 33023, 33024, // customize a tool bar
    };
    return ids;
}

const std::set<int>& CommandsWithUnbuiltTargets()
{
    static const std::set<int> ids = {
        // Every view and dialog of the menus is built; a command whose target
        // is under construction is held back here until it is.
    };
    return ids;
}
