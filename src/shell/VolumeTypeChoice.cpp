/*
 * Plans the gain type choice as plain data, judges OK against that plan and maps the choice to a
 * view.
 */
#include "shell/VolumeTypeChoice.h"

namespace {

constexpr int kTemplateWithTrims = 330;
constexpr int kTemplateWithoutTrims = 256;

} // namespace

VolumeTypePlan PlanVolumeTypeChoice(const VolumeTypeEnv& env, int preset)
{
    VolumeTypePlan plan;
    plan.templateId = env.showTrims ? kTemplateWithTrims : kTemplateWithoutTrims;
    plan.choices[kGainTypeTrims].shown = env.showTrims;
    // The plan ends here with checked still -1, so IsVolumeTypeAcceptable refuses it.
    if (!env.capability3) {
        for (VolumeTypeChoice& choice : plan.choices)
            choice.enabled = false;
        return plan;
    }
    plan.choices[kGainTypePartyLine].enabled = env.partyLines;
    plan.choices[kGainTypeTrims].enabled = env.showTrims;
    for (int i = 0; i < kGainTypeCount; ++i)
        plan.choices[size_t(i)].readOnly = env.restricted && env.restricted(kGainTypeCommands[size_t(i)]);
    // A preset that is out of range or not shown, such as 2 while trims are hidden, becomes
    // crosspoint. A read-only preset stays checked and blocks OK.
    if (preset >= 0 && preset < kGainTypeCount && plan.choices[size_t(preset)].shown)
        plan.checked = preset;
    else
        plan.checked = kGainTypeCrosspoint;
    return plan;
}

bool IsVolumeTypeAcceptable(const VolumeTypePlan& plan, int checked)
{
    return checked >= 0 && checked < kGainTypeCount && !plan.choices[size_t(checked)].readOnly;
}

GainViewTarget GainViewOf(int choice)
{
    switch (choice) {
    case kGainTypePartyLine: return {24, 39};
    case kGainTypeTrims: return {21, 36};
    default: return {23, 38};
    }
}
