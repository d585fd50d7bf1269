#pragma once
// A real main frame over a document of a small intercom, with its own
// settings tree, for the alphas view, the alpha dialog and the duplicate
// check. Alphas are set through the document's own objects.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "resources/gui/AlphasView.h"
#include "shell/gui/MainFrame.h"
#include "../../shell/gui/FrameIds.h"

struct AlphaFrameRig {

    // Ports, party lines and IFBs of the intercom; configure runs on the
    // description before the document is built.
    explicit AlphaFrameRig(int ports = 16, const std::function<void(CIntercom&)>& configure = {})
        : saved(CIntercom::Current())
    {
        SetProfileRegistry(&registry);
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.SetPortCount(uint16_t(ports));
        icom.DistributePortsOverFrames();
        icom.RecalcSlotLayout();
        icom.SetMaxCount(8, 1);
        icom.SetMaxCount(8, 2);
        if (icom.capabilities.GetSize() < 128)
            icom.capabilities.SetSize(128);
        icom.SetCapability(kCapDescriptions, true);
        if (configure)
            configure(icom);
        CurrentPreferences() = AppPreferences();
        doc.CreateDocumentData(0);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->resize(1000, 520);
        frame->show();
        QApplication::processEvents();
    }
    ~AlphaFrameRig()
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = saved;
        SetProfileRegistry(nullptr);
    }

    // Opens the alphas view of a kind (view kind 12 for ports, else 13).
    CAlphasView* Open(int kind)
    {
        frame->OpenView(kind == 0 ? 12 : 13, kind);
        QApplication::processEvents();
        QApplication::processEvents();
        return qobject_cast<CAlphasView*>(frame->ActiveView());
    }

    // Sets every size of an alpha set (0 alphas, 1 aliases) as stored, unmarked.
    void SetAlpha(int kind, int number, int variant, const std::string& text, int set = 0)
    {
        CSystemAlpha* alpha = doc.FindAlphaObject(kind, number, 0, variant);
        ASSERT_NE(alpha, nullptr);
        for (int size : {4, 6, 8})
            alpha->SetText(text, size, set, 0);
    }
    void SetDescription(int kind, int number, const std::string& text)
    {
        CSystemDesc* description = doc.FindDescObject(number, kind);
        ASSERT_NE(description, nullptr);
        description->SetText(text);
    }
    std::string Alpha(int kind, int number, int variant, int size, int set = 0)
    {
        const CSystemAlpha* alpha = doc.FindAlphaObject(kind, number, 0, variant);
        return alpha ? alpha->GetText(size, set).RawBytes() : std::string("<none>");
    }

    Registry registry;
    CIntercom saved;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};
