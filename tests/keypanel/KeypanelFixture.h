#pragma once
// A document over a fresh intercom description (136 ports, the default
// alphas), with shorthands for assignments, alphas and keys. The program-wide
// description and gain table are put back after each test.

#include <gtest/gtest.h>

#include <string>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"

class KeypanelFixture : public ::testing::Test {
protected:
    KeypanelFixture() : m_savedIcom(CIntercom::Current()), m_savedGains(CXptGainTable::Current())
    {
        CIntercom::Current() = CIntercom();
        Rebuild();
    }
    ~KeypanelFixture() override
    {
        CIntercom::Current() = m_savedIcom;
        CXptGainTable::Current() = m_savedGains;
    }

    static CIntercom& Icom() { return CIntercom::Current(); }
    void Rebuild() { ASSERT_EQ(doc.CreateDocumentData(1), 1); }

    static KeyAssn Port(int n, int intercom = 0) { return KeyAssn{ItemKind::Port, uint16_t(n), uint8_t(intercom)}; }
    static KeyAssn PartyLine(int n) { return KeyAssn{ItemKind::PartyLine, uint16_t(n), 0}; }
    static KeyAssn Ifb(int n) { return KeyAssn{ItemKind::IFB, uint16_t(n), 0}; }
    static KeyAssn SpecialList(int n) { return KeyAssn{ItemKind::SpecialList, uint16_t(n), 0}; }
    static KeyAssn Function(int n) { return KeyAssn{ItemKind::SpecialFunction, uint16_t(n), 0}; }

    // Every alpha size of a local item.
    void SetAlpha(int kind, int number, const std::string& text)
    {
        CSystemAlpha* alpha = doc.FindAlphaObject(kind, number, 0, 0);
        ASSERT_NE(alpha, nullptr) << "kind " << kind << " item " << number;
        for (int size : {4, 6, 8})
            alpha->SetText(text, size, 0, 0);
    }
    // A key as the intercom reports it (no change mark).
    void SetKey(int port, bool talk, int page, int key, int level, const KeyAssn& assn)
    {
        doc.SetKeyAssignment(key, 0, assn, port, page, level, talk ? 1 : 0);
        ASSERT_EQ(Key(port, talk, page, key, level), assn);
    }
    KeyAssn Key(int port, bool talk, int page, int key, int level) const
    {
        return doc.GetPortKeyAssn(port, talk ? 1 : 0, page, key, level);
    }
    CKeypanelConfiguration& Configuration(int port) { return *doc.m_panelConfigurations.Get(port); }

    CMEROeditDoc doc;

private:
    CIntercom m_savedIcom;
    CXptGainTable m_savedGains;
};
