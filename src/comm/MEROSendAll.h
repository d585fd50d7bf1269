#pragma once
// The transfer generators that send what the document holds: every pending
// change in one transfer (CMEROSendAll), the clear of key assignments
// (CMEROKeyAssnClr) and the replace of one key assignment
// (CMEROKeyAssnReplace). Each describes its messages as descriptors and lets
// the write builders lay them out; a descriptor the builder refuses is
// skipped, so a counting pass and the real transfer see the same messages.
//
// Window thread only: the device link pulls them there.

#include <array>
#include <cstdint>

#include "comm/MsgDescriptor.h"
#include "comm/SendAll.h"
#include "comm/WriteBuilder.h"
#include "model/ChangeRun.h"

// Sends every pending change of the document in a fixed order of stages. The
// walk keeps its whole position in the cursor below and searches the
// document from it, so each message costs one search.
class CMEROSendAll : public CSendAll {
public:
    static constexpr int kStageCount = 70;
    // A VIRN intercom without capability 47 takes only the first 62 stages
    // (no alias alphas, no trunk priorities, no trunk tallies).
    static constexpr int kVirnStageCount = 62;
    // The message code of each stage.
    static const std::array<int, kStageCount> kStageCodes;
    // The most columns of one gain row in one message.
    static constexpr int kGainColumnsPerMessage = 136;

    // context.document and context.intercom must be set.
    explicit CMEROSendAll(const WriteContext& context);
    // The builders note their refusals in this object.
    CMEROSendAll(const CMEROSendAll&) = delete;
    CMEROSendAll& operator=(const CMEROSendAll&) = delete;

    void Reset() override;
    bool GetNextMessage(CMessage& message) override;

    // The stage walk: the next descriptor, whether or not a builder will
    // accept it; false once the last stage is passed (until Reset).
    bool NextDescriptor(CMsgDescriptor& descriptor);
    // The items whose changes the last descriptor carries (a multi-kind
    // stage names the kind it walks; alphas and descriptions go with their
    // item).
    const ChangeRun& LastCoverage() const { return m_covered; }
    // The items of the messages walked so far (since Reset) that left out a
    // change because the user may not send it: their changes stay pending.
    const ChangeRuns& RefusedForRights() const { return m_refusedForRights; }
    // The stage the walk is in; the stage count once it is finished.
    int Stage() const { return m_stage; }
    // Stages this intercom takes: 62 or 70.
    int StageLimit() const;

private:
    // One descriptor of the current stage; false when the stage has nothing
    // (more) to send.
    bool WalkStage(CMsgDescriptor& d);
    void EndStage();

    // Grouping rules over the items of one kind.
    int Find(int kind, int queryCode) const;
    bool Each(CMsgDescriptor& d, int code, int kind, int queryCode, int p2 = 0, int p3 = 0, int p4 = 0);
    // A run of at most `limit` items from the first changed one; the
    // parameters follow one of two layouts (see the stage table).
    bool Run(CMsgDescriptor& d, int code, int kind, int queryCode, int limit, int count);
    bool RunWithTail(CMsgDescriptor& d, int code, int kind, int queryCode, int limit, int count, int p3, int p4);
    bool WholeTable(CMsgDescriptor& d, int code, int kind, int queryCode, int count, int p3 = 0);
    bool OneMessage(CMsgDescriptor& d, int code, int kind, int queryCode, int last, int p3 = 0, int p4 = 0);
    bool LeaveListenActive(CMsgDescriptor& d);
    bool Alphas(CMsgDescriptor& d, int code, bool withPortSets, int fixedSize);
    bool Descriptions(CMsgDescriptor& d);
    bool ScrollFlags(CMsgDescriptor& d);
    bool SetupPages(CMsgDescriptor& d);
    bool KeyLabels(CMsgDescriptor& d);
    bool Gains(CMsgDescriptor& d);
    bool OutputCrosspoints(CMsgDescriptor& d, int code);
    bool DMTPasses(CMsgDescriptor& d, bool wholeTable);
    // The RWS-32 and MFL-32 stages: the same walk with pass flag 1, then 0.
    bool PanelPasses(CMsgDescriptor& d, int& flag, int code, int kind, int grouping);

    const CIntercom& Icom() const { return *m_context.intercom; }

    WriteContext m_context;

    ChangeRun m_covered;
    bool m_refusedForRight = false; // the builder's note for the current descriptor
    ChangeRuns m_refusedForRights;

    // The cursor.
    int m_stage = 0;
    int m_item = 1;
    int m_kind = 0; // position in the kind list of the multi-kind stages
    int m_column = 1;
    int m_gainPass = 1;
    int m_panelPass = 0;
    int m_page = 0;
    int m_alphaSize = 4;
    int m_rwsFlag = 1;
    int m_mflFlag = 1;
    int m_labelPass = 0;
};

// Clears key assignments in the intercom: one message, code 200.
class CMEROKeyAssnClr : public CSendAll {
public:
    // inaccessibleOnly: 1 = only the assignments the clear dialog shows as
    // inaccessible; port: the byte the message carries, the 0-based index
    // of the trunked intercom whose assignments go, -1 for all.
    CMEROKeyAssnClr(int inaccessibleOnly, int port, const WriteContext& context);
    void Reset() override { m_counter = 0; }
    bool GetNextMessage(CMessage& message) override;

private:
    WriteContext m_context;
    int m_inaccessibleOnly;
    int m_port;
    int m_counter = 0;
};

// Replaces one key assignment by another on the chosen ports: one message,
// code 239, from the assignments and ports in the context.
class CMEROKeyAssnReplace : public CSendAll {
public:
    explicit CMEROKeyAssnReplace(const WriteContext& context);
    void Reset() override { m_pending = true; }
    bool GetNextMessage(CMessage& message) override;

private:
    WriteContext m_context;
    bool m_pending = true;
};
