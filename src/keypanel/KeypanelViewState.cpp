/*
 * Hands out one shared object, built on the first call.
 */
#include "keypanel/KeypanelViewState.h"

KeypanelViewShared& KeypanelShared()
{
    static KeypanelViewShared shared;
    return shared;
}
