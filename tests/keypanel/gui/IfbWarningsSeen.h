#pragma once
// The IFB bus warnings the keypanel view would show, recorded instead, with
// the warning preference on. The view's runner and the preference are put
// back however the scope ends, so a failed check leaves the next test the
// program as it found it.

#include <utility>
#include <vector>

#include "icom/Preferences.h"
#include "keypanel/gui/KeypanelView.h"

class IfbWarningsSeen {
public:
    IfbWarningsSeen()
        : m_previousRunner(SetIfbBusWarningRunner([this](QWidget*, int port) { ports.push_back(port); })),
          m_warnedBefore(CurrentPreferences().general.WarnOnEditIFBOutput)
    {
        CurrentPreferences().general.WarnOnEditIFBOutput = true;
    }
    ~IfbWarningsSeen()
    {
        CurrentPreferences().general.WarnOnEditIFBOutput = m_warnedBefore;
        SetIfbBusWarningRunner(std::move(m_previousRunner));
    }
    IfbWarningsSeen(const IfbWarningsSeen&) = delete;
    IfbWarningsSeen& operator=(const IfbWarningsSeen&) = delete;

    // The ports warned about, in order.
    std::vector<int> ports;

private:
    IfbBusWarningRunner m_previousRunner;
    bool m_warnedBefore;
};
