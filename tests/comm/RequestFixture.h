#pragma once
// The request managers and builder read the program-wide intercom
// description, alpha preferences, login and authentication table. This
// fixture starts each test from a known description without capability bits
// and puts everything back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/Message.h"
#include "comm/RequestContext.h"
#include "model/MEROeditDoc.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"

class RequestFixture : public ::testing::Test {
protected:
    RequestFixture()
        : m_savedIcom(CIntercom::Current()),
          m_savedPrefs(CurrentAlphaPreferences()),
          m_savedLogin(CurrentLogin()),
          m_savedAuth(CurrentAuthTable())
    {
        Icom().capabilities.SetSize(kCapabilityCount);
        Icom().isVirn = 0;
        Icom().isDalvex = 0;
    }
    ~RequestFixture() override
    {
        m_doc.reset();
        CIntercom::Current() = m_savedIcom;
        CurrentAlphaPreferences() = m_savedPrefs;
        CurrentLogin() = m_savedLogin;
        CurrentAuthTable() = m_savedAuth;
    }

    static CIntercom& Icom() { return CIntercom::Current(); }
    static void Caps(std::initializer_list<int> bits)
    {
        for (int bit : bits)
            Icom().SetCapability(bit, true);
    }

    // A document built from the current description, known to the context.
    CMEROeditDoc& Doc()
    {
        if (!m_doc) {
            m_doc = std::make_unique<CMEROeditDoc>();
            EXPECT_EQ(m_doc->CreateDocumentData(0), 1);
            context.document = m_doc.get();
        }
        return *m_doc;
    }

    static std::vector<uint8_t> Payload(const CMEROMsg& m)
    {
        return {m.data.begin(), m.data.begin() + m.length};
    }

    RequestContext context;

private:
    CIntercom m_savedIcom;
    AlphaPreferences m_savedPrefs;
    LoginState m_savedLogin;
    CAuthTable m_savedAuth;
    std::unique_ptr<CMEROeditDoc> m_doc;
};
