// What the program tells of a reconfiguration it sent, for each order in
// which the intercom's answer (or the link giving the request up) and its
// descriptions may arrive: a hello sent before the intercom took the
// request reaches the program before the answer when the link delivers it
// late.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "icom/Intercom.h"
#include "shell/LinkOutcome.h"
#include "shell/SentResize.h"

namespace {

enum class Event { Differs, Refused, GivenUp };

struct Step {
    Event event;
    const CIntercom* current = nullptr; // Differs: the description now in use
    std::optional<uint8_t> flags;       // Differs: the answer held; Refused: its flags
    bool announce = false;
    std::string text;
    bool restoreDefault = false;
};

TEST(SentResize, WhatIsToldInEveryOrder)
{
    CIntercom applied;
    applied.numPartyLines = 16;
    CIntercom own;   // what the intercom reports when it did not take it
    own.numPartyLines = 96;
    CIntercom other; // a size nobody asked for
    other.numPartyLines = 32;
    const std::string ram = "Intercom resizing FAILED, because there was not enough RAM.";
    const std::string notTaken = "Intercom resizing FAILED, because the intercom did not accept the request.";

    struct Case {
        const char* name;
        bool sent, madeDefault;
        std::vector<Step> steps;
    };
    const std::optional<uint8_t> none;
    const Step quietGiveUp{Event::GivenUp, nullptr, none, false, "", false};
    const Case cases[] = {
        {"refused, then its own description", true, true,
         {{Event::Refused, nullptr, 1, false, ram, false}, {Event::Differs, &own, 1, false, "", true}}},
        {"refused after a description it sent before", true, true,
         {{Event::Differs, &own, none, false, "", false},
          {Event::Refused, nullptr, 1, false, ram, true},
          {Event::Differs, &other, none, true, "", false}}},
        {"given up, then its own description", true, false,
         {quietGiveUp, {Event::Differs, &own, none, false, notTaken, false}}},
        {"given up after a description it sent before", true, true,
         {{Event::Differs, &own, none, false, "", false},
          {Event::GivenUp, nullptr, none, false, notTaken, true},
          quietGiveUp}},
        {"taken, the applied description after an earlier one", true, true,
         {{Event::Differs, &own, none, false, "", false}, {Event::Differs, &applied, 0, false, "", false}}},
        {"taken, then another description", true, true, {{Event::Differs, &other, 0, true, "", false}}},
        {"taken: the link failing later tells nothing", true, true,
         {{Event::Differs, &other, 0, true, "", false}, quietGiveUp}},
        {"nothing sent", false, false,
         {{Event::Differs, &own, none, true, "", false}, {Event::Refused, nullptr, 1, false, ram, false}, quietGiveUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSentResize resize;
        if (c.sent)
            resize.Sent(applied, c.madeDefault);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            CSentResize::Verdict verdict;
            switch (step.event) {
            case Event::Differs: verdict = resize.Differs(*step.current, step.flags); break;
            case Event::Refused: verdict = resize.Refused(step.flags.value_or(0)); break;
            case Event::GivenUp: verdict = resize.GivenUp(); break;
            }
            EXPECT_EQ(verdict.announce, step.announce);
            EXPECT_EQ(verdict.text, step.text);
            EXPECT_EQ(verdict.restoreDefault, step.restoreDefault);
        }
    }
}

} // namespace
