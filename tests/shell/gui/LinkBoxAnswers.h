#pragma once
// The operator's answers to the boxes a connection brings, given each time
// the box opens, with the count of the times it did.

#include <QApplication>
#include <QTest>

#include "WindowShownWatch.h"
#include "devices/gui/DlgIcomStatus.h"
#include "prefs/gui/DlgEditUser.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "ui/gui/ZunButton.h"

// "Connection Status" given up with Escape.
struct StatusGivenUpByEscape {
    int shown = 0;
    WindowShownWatch watch{[this] {
        auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget());
        if (!status || !status->isVisible())
            return;
        ++shown;
        QTest::keyClick(status, Qt::Key_Escape);
    }};
};

// "Configuration Conflict" answered "No, do not change application
// defaults", OK: the profile keeps its own description.
struct ConflictKeepsTheProfile {
    int shown = 0;
    WindowShownWatch watch{[this] {
        auto* box = qobject_cast<CDlgWarnCapabilities*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        box->NoButton()->click();
        box->OkButton()->click();
    }};
};

// "Configuration Change" answered OK with the mouse, whatever window it
// comes over.
struct ConfigChangeAnsweredOk {
    int shown = 0;
    WindowShownWatch watch{[this] {
        auto* box = qobject_cast<CDlgWarnIcomConfigChange*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    }};
};

// The login prompt an intercom's refused login opens, answered Cancel.
struct LoginPromptCancelled {
    int shown = 0;
    WindowShownWatch watch{[this] {
        auto* prompt = qobject_cast<CDlgEditUser*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible())
            return;
        ++shown;
        prompt->CancelButton()->click();
    }};
};
