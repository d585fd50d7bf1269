/*
 * Registers the ISO texts through a static object at program start; numbers 4689 to 4691 also
 * stand in the IFB table with equal texts.
 */
#include "resources/ISORules.h"

#include "ui/UiStrings.h"

namespace {

const StringEntry kISOStrings[] = {
    {ISOStr::kTitle, "ISOs"},
    {ISOStr::kCancelOne,
     "Please confirm that you wish to cancel any changes to the selected ISO that have not been sent to the intercom."},
    {ISOStr::kCancelAll, "Cancel changes to &ALL ISOs"},
    {ISOStr::kEnabled, "Enabled"},
    {ISOStr::kYes, "Yes"},
    {ISOStr::kNo, "No"},
};
const StringTableRegistration kISOStringsAtStartUp(kISOStrings);

} // namespace

