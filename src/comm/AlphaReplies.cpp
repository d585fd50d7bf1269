// Replies that carry alphas (of the local intercom and of trunked matrices)
// and descriptions.

#include <algorithm>
#include <string>

#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "model/Matrix.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

constexpr uint32_t kRefresh = 1028;
// The answered mark of the matrix alpha request.
constexpr int kMatrixAlphasAnsweredSlot = 5;
// The kind nibble of an alpha request names port input and look-up alphas
// with numbers of their own.
constexpr int kWireInputAlphas = 10;
constexpr int kWireLookupAlphas = 11;
// The largest item kind the document holds alphas of.
constexpr int kLastAlphaKind = 76;

// The characters of a size selector; 0 for the alpha size in use.
int SelectorSize(int selector)
{
    switch (selector) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 8;
    default: return 0;
    }
}

// Key of an alpha list in the change counter caches.
uint32_t CounterKey(int alphaSet, int matrix, int kind)
{
    return (uint32_t(alphaSet & 0xFF) << 16) | (uint32_t(matrix & 0xFF) << 8) | uint32_t(kind & 0xFF);
}

// Stores a received alpha over one the operator has not changed, without
// marking it: it now equals the intercom.
bool TakeAlpha(CSystemAlpha* stored, const CSystemAlpha& received)
{
    if (!stored || stored->IsEqual(received) || stored->IsModified(0))
        return false;
    CSystemAlpha clean = received;
    clean.ClearChanges();
    *stored = clean;
    return true;
}

void SetContinuation(ReplyEnv& env, uint32_t key, bool active, int32_t item)
{
    if (env.context.link)
        env.context.link->SetAlphaContinuation(key, active, item);
}

void UpdateRefreshState(ReplyEnv& env)
{
    if (env.context.frame)
        env.context.frame->UpdateRefreshState();
}

} // namespace

// Request: byte 0 matrix; byte 1 bits 7..4 kind, bits 3..0 and byte 2 the
// first item - 1; byte 3 bits 7..4 the size selector, bits 1..0 and byte 4
// the count. Reply: the last item t the intercom holds of the kind, then
// one text of the selected size per item up to t.
static void OnAlphas(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env, bool alias)
{
    ByteReader req(RequestData(request));
    const int matrix = req.u8();
    const uint16_t kindAndFirst = req.u16be();
    const uint16_t sizeAndCount = req.u16be();
    const int wireKind = kindAndFirst >> 12;
    const int first = (kindAndFirst & 0xFFF) + 1;
    const int selector = sizeAndCount >> 12;
    uint32_t count = sizeAndCount & 0x3FF;
    if (!req.ok())
        return;
    int kind = wireKind;
    int alphaSet = 0;
    if (wireKind == kWireInputAlphas || wireKind == kWireLookupAlphas) {
        kind = ItemKind::Port;
        alphaSet = wireKind == kWireInputAlphas ? 1 : 2;
    }
    const uint32_t key = CounterKey(selector, matrix, wireKind);
    int size = SelectorSize(selector);
    if (size == 0)
        size = env.icom.GetAlphaSize();

    ByteReader in(RequestData(reply));
    const int last = in.u16be();
    const int texts = last >= first ? int(std::min<uint32_t>(count, uint32_t(last - first + 1))) : 0;
    if (!in.ok() || in.remaining() < size_t(texts) * size_t(size)) {
        // A cut reply changes nothing; a list being read again is dropped
        // rather than asked for the same items forever (its counter stays
        // old, so the next counter reading queues it again).
        if (!alias)
            SetContinuation(env, key, false, 0);
        return;
    }

    if (!alias && env.context.link)
        env.context.link->CopyLatestCounterToHeld(key);

    CMatrix* trunked = nullptr;
    if (matrix != 0) {
        trunked = env.doc.GetMatrix(matrix);
        if (env.context.link)
            env.context.link->MarkAnswered(kMatrixAlphasAnsweredSlot);
        if (trunked && trunked->GetCount(kind) != last)
            env.doc.SetItemCount(kind, last, matrix);
    } else if (kind == ItemKind::MTX && env.context.link) {
        env.context.link->MarkAnswered(kMatrixAlphasAnsweredSlot);
    }

    // A trunked matrix keeps one alpha per item: input and look-up alphas
    // of its ports would overwrite their alphas, so they are not stored.
    const bool store = matrix == 0 || alphaSet == 0;
    const bool notify = !(env.context.link && env.context.link->IsUploadOrProgressRunning());
    int g = first;
    for (int done = 0; done < texts; ++done, ++g) {
        const std::string text = in.text(size_t(size));
        const bool defined = !text.empty() && text[0] != '\0';

        CSystemAlpha scratch;
        env.doc.GetItemAlpha(matrix, g, kind, alphaSet, scratch);
        scratch.SetText(text, size, alias ? 1 : 0, 0, env.icom);

        if (kind == ItemKind::MTX) {
            if (g - 1 <= int(env.icom.maxMatrices))
                env.doc.m_definedMatrices.SetAt(g - 1, defined);
        } else if (trunked && store) {
            if (defined)
                trunked->CreateAlpha(g, kind);
            else
                trunked->DeleteAlpha(kind, g);
        }

        bool changed = false;
        if (kind <= kLastAlphaKind && store)
            changed = TakeAlpha(env.doc.FindAlphaObject(kind, g, matrix, alphaSet), scratch);
        // Without input alphas of its own a port's input alpha is its alpha.
        if (matrix == 0 && kind == ItemKind::Port && alphaSet == 0 && !env.icom.UsesInputAlphas())
            changed |= TakeAlpha(env.doc.FindAlphaObject(ItemKind::Port, g, 0, 1), scratch);
        if (changed && notify)
            env.notify(kRefresh, (uint32_t(kind) << 16) | uint32_t(g));
    }

    if (!alias) {
        if (g <= last)
            SetContinuation(env, key, true, g);
        else
            SetContinuation(env, key, false, 0);
    }
    UpdateRefreshState(env);
}

static void DoOnAlphaReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    OnAlphas(request, reply, env, reply.code == 50);
}

// Request: byte 0 kind (bits 6..0), bytes 1-2 first item - 1, bytes 3-4 the
// count n. The extended reply starts with a presence bit per item and
// carries texts only for the items present; the others are blank.
static void DoOnDescriptionsReply(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const int kind = req.u8() & 0x7F;
    const uint32_t first = req.u16be();
    const uint32_t n = req.u16be();
    if (!req.ok())
        return;
    const bool withPresence = reply.code == 202;
    const auto data = RequestData(reply);
    const size_t presenceBytes = withPresence ? (size_t(n) + 7) / 8 : 0;
    if (data.size() < presenceBytes)
        return;
    const auto presence = data.first(presenceBytes);
    size_t present = n;
    if (withPresence) {
        present = 0;
        for (uint32_t i = 0; i < n; ++i)
            present += ReplyBit(presence, i) ? 1 : 0;
    }
    if (data.size() != presenceBytes + present * CSystemDesc::kWidth)
        return;

    ByteReader in(data.subspan(presenceBytes));
    for (uint32_t i = 0; i < n; ++i) {
        CSystemDesc scratch;
        if (!withPresence || ReplyBit(presence, i))
            scratch.SetText(in.text(CSystemDesc::kWidth));
        else
            scratch.SetBlank();
        CSystemDesc* stored = env.doc.FindDescObject(int(first + i + 1), kind);
        if (stored && stored->GetText() != scratch.GetText() && !stored->IsModified(0)) {
            *stored = scratch;
            env.pair.itemsChanged = 1;
        }
    }
    UpdateRefreshState(env);
}

bool OnAlphasReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnAlphaReply);
}

bool OnDescriptionsReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    return RunReply(pair, context, DoOnDescriptionsReply);
}
