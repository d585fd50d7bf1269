// View support of the document: item lists and combos, matrix choosers,
// searches by alpha text, the assignment menu and the keypanel-wide replace
// of one key assignment.

#include "model/DocViewSupport.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "model/DocNaming.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/Matrix.h"
#include "icom/SystemAlpha.h"
#include "platform/CodePage.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"

namespace {

// The description of the undo record of a replace.
constexpr const char* kTextUndoReplace = "Undo Replace";

// The kinds the alpha searches visit, in order.
constexpr int kSearchKinds[] = {0, 1, 2, 3, 4, 5, 6, 9, 13, 14};
// Kinds whose defined items make a trunked matrix worth choosing.
constexpr int kMatrixItemKinds[] = {0, 1, 2, 3, 4, 5, 9, 14};
// Candidates of the assignment menu that get a mnemonic ("0".."9", "A".."Z").
constexpr int kMenuMnemonics = 36;

int EffectiveAlphaSize(int alphaSize)
{
    // Size 0 stands for the alpha size the intercom uses at the moment; other sizes pass
    // unchanged.
    return alphaSize != 0 ? alphaSize : CIntercom::Current().GetAlphaSize();
}

// Whether item n of a kind is listed by the fillers.
bool IsListed(const CMEROeditDoc& doc, int kind, int n)
{
    const CIntercom& icom = CIntercom::Current();
    // A phone is listed when the keypanel of the port with the same number is marked portIsBHV, or
    // when its own bit is set. Keypanels are looked up by n counted from 1, while the bits of
    // m_phones count from 0.
    if (kind == ItemKind::Phones) {
        if (n <= icom.numPorts) {
            const CKeypanel* keypanel = doc.m_keypanels.Get(n);
            if (keypanel && keypanel->portIsBHV)
                return true;
        }
        return doc.m_phones.GetAt(n - 1);
    }
    if (kind == ItemKind::MTX) {
        // Entry n stands for matrix n - 1.
        const int matrix = n - 1;
        // Matrices 0 to maxMatrices are accepted. The bound is tested first, so the bit array is
        // not asked about a matrix beyond it.
        if (matrix >= icom.maxMatrices + 1 || !doc.m_definedMatrices.GetAt(matrix))
            return false;
        // The local intercom needs only its defined bit; a trunked matrix must also have something
        // to choose from.
        return matrix == 0 || doc.MatrixHasDefinedItems(matrix);
    }
    return true;
}

// Kinds without an item set of their own (tables 18 and 19) get no mark.
bool IsRestrictedItem(int kind, int n)
{
    const int table = ResourceTypeToRestrictionTable(kind);
    if (table >= 18)
        return false;
    return CurrentRights().IsItemRestrictedInTable(n, table);
}

// The matrices a search visits: the local intercom, then with allMatrices
// every defined trunked matrix in increasing order.
std::vector<int> SearchMatrices(const CMEROeditDoc& doc, int allMatrices)
{
    // The local intercom comes first and without a test of its defined bit, so a search that stops
    // at the first match prefers local items.
    std::vector<int> matrices{0};
    if (allMatrices) {
        const int last = CIntercom::Current().maxMatrices;
        for (int m = 1; m <= last; ++m)
            if (doc.m_definedMatrices.GetAt(m))
                matrices.push_back(m);
    }
    return matrices;
}

KeyAssn SearchResult(int kind, int number, int matrix)
{
    // The values are narrowed to the field widths of KeyAssn: 16 bits for kind and number, 8 bits
    // for the matrix.
    return KeyAssn{uint16_t(kind), uint16_t(number), uint8_t(matrix)};
}


void FillMatrixChooser(const CMEROeditDoc& doc, MatrixComboSink& combo, int alphaSize, bool withImages)
{
    const int size = EffectiveAlphaSize(alphaSize);
    const bool keepOrder = CurrentAlphaPreferences().AlphaSortMode == kAlphaSortByNumber;
    // Redrawing stays off until the last entry is in; an early return added between here and the
    // end would leave it off.
    combo.SetRedraw(false);
    combo.ResetContent();
    const int count = doc.GetItemCount(ItemKind::MTX, 0);
    // Here i is the matrix and i + 1 its item number in the MTX kind: the local intercom, matrix
    // 0, is item 1.
    for (int i = 0; i < count; ++i) {
        if (!IsListed(doc, ItemKind::MTX, i + 1))
            continue;
        CSystemAlpha alpha;
        doc.GetItemAlpha(0, i + 1, ItemKind::MTX, 0, alpha);
        const std::string text = DisplayCodePageText(alpha.GetText(size, 0));
        // The entry carries the matrix plus 1, so whoever reads the selection must subtract 1.
        const uint32_t data = uint32_t(i + 1);
        if (withImages) {
            const int image = doc.MatrixHasDefinedItems(i) ? 0 : 1;
            // Position -1 appends the entry, which keeps the order by number. Otherwise the loop
            // below looks for the place by text.
            int position = -1;
            if (!keepOrder) {
                for (int j = 0; j < combo.GetCount(); ++j) {
                    // The new entry goes in front of the first one that is not smaller: with A and
                    // C listed, B gets position 1. Entries already there must be in order for this
                    // to work, which holds because each one was placed the same way.
                    if (!(combo.GetText(j) < text)) {
                        position = j;
                        break;
                    }
                }
            }
            combo.InsertEntry(position, text, image, data);
        } else if (keepOrder) {
            combo.InsertEntry(-1, text, -1, data);
        } else {
            // Without images the sink does the sorting itself.
            combo.AddSorted(text, data);
        }
    }
    combo.SetRedraw(true);
}

} // namespace

// ---------------------------------------------------------------- fillers

void CMEROeditDoc::FillItemList(int kind, ItemListSink& list, int alphaSize) const
{
    const int size = EffectiveAlphaSize(alphaSize);
    list.BeginUpdate();
    list.DeleteAllRows();
    // Lists show the local intercom only, hence matrix 0 here and in GetItemAlpha.
    const int count = GetItemCount(kind, 0);
    for (int n = 1; n <= count; ++n) {
        if (!IsListed(*this, kind, n))
            continue;
        CSystemAlpha alpha;
        GetItemAlpha(0, n, kind, 0, alpha);
        char number[16];
        // Numbers get at least three digits: 7 becomes 007, while 1234 keeps all four.
        std::snprintf(number, sizeof number, "%.3d", n);
        // The tab divides the number from the alpha. The alpha cannot bring in a tab of its own,
        // because DisplayCodePageText replaces control characters.
        std::string text = std::string(number) + '\t' + DisplayCodePageText(alpha.GetText(size, 0));
        // The mark goes in front of the number, so it is part of the text before the tab.
        if (IsRestrictedItem(kind, n))
            text.insert(text.begin(), kRestrictedRowMark);
        // The row is given its item number separately, since skipped items make the row position
        // differ from it.
        list.InsertRow(text, n);
    }
    list.EndUpdate();
}

void CMEROeditDoc::FillItemCombo(int kind, ItemComboSink& combo, int alphaSize, int variant, int alphaKindsOnly,
                                 int markRestricted, int restrictedAsState4) const
{
    const CIntercom& icom = CIntercom::Current();
    const AlphaPreferences& prefs = CurrentAlphaPreferences();
    const int size = EffectiveAlphaSize(alphaSize);
    // Input alphas name ports only while the intercom uses them.
    const int alphaVariant = variant == 1 && !icom.UsesInputAlphas() ? 0 : variant;
    // The mapped kind serves the lookup of the stored alpha and its default; the count, the
    // listing test and GetItemAlpha keep the original kind.
    const int alphaKind = MapAlphaItemKind(kind);
    const int count = GetItemCount(kind, 0);
    // With alphaKindsOnly set, kinds that have no alphas are listed by bare number.
    const bool withAlphas = !alphaKindsOnly || CIntercom::IsAlphaType(kind);

    combo.SetRedraw(false);
    bool suppress = prefs.SuppressDefaultAlphas;
    // The body runs at most twice: once with default alphas left out and, if that leaves the combo
    // empty, once more with suppress off.
    for (;;) {
        combo.ResetContent();
        combo.Reserve(count + 4);
        for (int n = 1; n <= count; ++n) {
            if (!IsListed(*this, kind, n))
                continue;
            int state = 0;
            // Without markRestricted the rights are not consulted and each entry keeps state 0.
            if (markRestricted && IsRestrictedItem(kind, n))
                state = restrictedAsState4 ? kComboStateRestrictedAlt : kComboStateRestricted;
            if (!withAlphas) {
                // The number is not padded, so item 7 reads 7, and the entry skips the suppression
                // of defaults below.
                combo.AddEntry(-1, uint32_t(n), std::to_string(n), state);
                continue;
            }
            CSystemAlpha alpha;
            GetItemAlpha(0, n, kind, alphaVariant, alpha);
            // Only an item with a stored alpha can be left out. One without it stays in the list,
            // even if the text GetItemAlpha supplies happens to look like a default.
            if (suppress && FindAlphaObject(alphaKind, n, 0, alphaVariant)) {
                CSystemAlpha defaultAlpha;
                MakeDefaultAlpha(0, alphaKind, alphaVariant, n, defaultAlpha);
                if (alpha.IsEqual(defaultAlpha)) {
                    // The sink is still told the number of an item that gets no entry.
                    combo.RememberItem(uint32_t(n));
                    continue;
                }
            }
            combo.AddEntry(-1, uint32_t(n), DisplayCodePageText(alpha.GetText(size, 0)), state);
        }
        // Numbers are listed in their own order.
        if (withAlphas && prefs.AlphaSortMode != kAlphaSortByNumber)
            combo.SortByText();
        // Every item still at its default: list them all rather than none.
        if (suppress && combo.GetCount() == 0) {
            // Switching suppress off makes this condition false on the next pass, so the loop ends
            // even when there is nothing to list at all. ResetContent then clears what the first
            // pass left.
            suppress = false;
            continue;
        }
        break;
    }
    combo.SetRedraw(true);
}

int CMEROeditDoc::MatrixHasDefinedItems(int matrix) const
{
    // The local intercom always counts as having items, so no matrix object is looked up for it.
    if (matrix == 0)
        return 1;
    const CMatrix* m = GetMatrix(matrix);
    if (!m)
        return 0;
    // One kind is enough, but it needs both a count above 0 and alphas; a configured size without
    // alphas does not qualify.
    for (const int kind : kMatrixItemKinds)
        if (m->GetCount(kind) > 0 && m->HasAlphas(kind))
            return 1;
    return 0;
}

void CMEROeditDoc::FillMatrixCombo(MatrixComboSink& combo, int alphaSize) const
{
    FillMatrixChooser(*this, combo, alphaSize, true);
}

void CMEROeditDoc::FillMatrixComboEx(MatrixComboSink& combo, int alphaSize) const
{
    FillMatrixChooser(*this, combo, alphaSize, false);
}

// ---------------------------------------------------------------- searches by alpha

int CMEROeditDoc::FindItemByAlpha(const std::string& text, KeyAssn& result, int allMatrices, int variant,
                                  int alphaSize) const
{
    // The comparison is exact and uses the raw alpha text, not the converted display text. The
    // text sought must therefore be in the same encoding and cut to the same alpha size.
    const int size = EffectiveAlphaSize(alphaSize);
    for (const int matrix : SearchMatrices(*this, allMatrices)) {
        for (const int kind : kSearchKinds) {
            // Trunked matrices have their main alphas only.
            const int v = kind == ItemKind::Port && matrix == 0 ? variant : 0;
            const int count = GetItemCount(kind, matrix);
            for (int n = 1; n <= count; ++n) {
                // Items without an alpha object are skipped, so fill texts such as question marks
                // are not found through them.
                const CSystemAlpha* alpha = FindAlphaObject(kind, n, matrix, v);
                if (alpha && alpha->GetText(size, 0) == text) {
                    // The first match wins: local intercom before trunked matrices, then the order
                    // of kSearchKinds, then the lowest number. Without a match result keeps its
                    // old value.
                    result = SearchResult(kind, n, matrix);
                    return 1;
                }
            }
        }
    }
    return 0;
}

// Collects the matches in place of stopping at the first. They are appended to out, so a caller
// that reuses the vector must clear it.
void CMEROeditDoc::FindItemsByAlpha(int variant, const std::string& text, std::vector<KeyAssn>& out,
                                    int allMatrices, int alphaSize) const
{
    const int size = EffectiveAlphaSize(alphaSize);
    for (const int matrix : SearchMatrices(*this, allMatrices)) {
        for (const int kind : kSearchKinds) {
            const int v = kind == ItemKind::Port ? variant : 0;
            const int count = GetItemCount(kind, matrix);
            for (int n = 1; n <= count; ++n) {
                const CSystemAlpha* alpha = FindAlphaObject(kind, n, matrix, v);
                if (alpha && alpha->GetText(size, 0) == text)
                    out.push_back(SearchResult(kind, n, matrix));
            }
        }
    }
}

int CMEROeditDoc::FindItemByAlphaInType(int alphaType, const std::string& text, KeyAssn& result, int allMatrices,
                                        int alphaSet, int alphaSize) const
{
    const CIntercom& icom = CIntercom::Current();
    int kind = -1;
    int variant = 0;
    bool localOnly = false;
    // Types 1, 2 and 3 all search ports and differ in the variant, 0, 1 or 2. The other known
    // types name one kind each with variant 0.
    switch (alphaType) {
    case 1: kind = ItemKind::Port; break;
    case 2:
        // While the intercom has no input alphas this type finds nothing, and the search does not
        // fall back to the main port alphas.
        if (!icom.UsesInputAlphas())
            return 0;
        kind = ItemKind::Port;
        variant = 1;
        // Overrides allMatrices, so that only matrix 0 is searched for this variant.
        localOnly = true;
        break;
    case 3:
        if (!icom.UsesLookupAlphas())
            return 0;
        kind = ItemKind::Port;
        variant = 2;
        localOnly = true;
        break;
    case 4: kind = ItemKind::PartyLine; break;
    case 5: kind = ItemKind::IFB; break;
    case 6: kind = ItemKind::SpecialList; break;
    case 7: kind = ItemKind::GPIOutput; break;
    case 8: kind = ItemKind::ISO; break;
    case 9: kind = ItemKind::UPLResource; break;
    case 10: kind = ItemKind::AssignmentGroup; break;
    case 11: kind = ItemKind::IFBSpecialList; break;
    case 12: kind = ItemKind::SpecialFunction; break;
    default: return 0;
    }
    const int size = EffectiveAlphaSize(alphaSize);
    for (const int matrix : SearchMatrices(*this, localOnly ? 0 : allMatrices)) {
        const int count = GetItemCount(kind, matrix);
        for (int n = 1; n <= count; ++n) {
            const CSystemAlpha* alpha = FindAlphaObject(kind, n, matrix, variant);
            // Here the caller chooses the alpha set; the searches across kinds read set 0.
            if (alpha && alpha->GetText(size, alphaSet) == text) {
                result = SearchResult(kind, n, matrix);
                return 1;
            }
        }
    }
    return 0;
}

int CMEROeditDoc::FindItemByAlphaInTypes(int alphaSize, int firstType, int alphaSet, const std::string& text,
                                         KeyAssn& result, int allMatrices, int lastType) const
{
    // The size is settled once, so that each type in the range is searched with the same one.
    if (alphaSize == 0) {
        const CIntercom& icom = CIntercom::Current();
        if (icom.HasCapability(Capability::KeypanelMultipleAlphaSizes)) {
            AlphaPreferences& prefs = CurrentAlphaPreferences();
            // This corrects the shared preferences object, not a copy, so a preferred size of 9 or
            // more stays 4 after the call, although the method is const.
            if (prefs.PreferredAlphaSize >= 9)
                prefs.PreferredAlphaSize = 4;
            alphaSize = prefs.PreferredAlphaSize;
        } else {
            alphaSize = icom.alphaSize;
        }
    }
    // Both ends are included and the lowest type with a match wins. A type outside 1 to 12 finds
    // nothing, and a firstType above lastType gives 0.
    for (int type = firstType; type <= lastType; ++type)
        if (FindItemByAlphaInType(type, text, result, allMatrices, alphaSet, alphaSize))
            return 1;
    return 0;
}

// ---------------------------------------------------------------- assignment menu

int CMEROeditDoc::BuildAssignmentMenu(int alphaSize, KeyAssn& out, const std::vector<KeyAssn>& candidates,
                                      MenuSink& menu, const MenuRect& exclusion, int x, int y) const
{
    const int size = EffectiveAlphaSize(alphaSize);
    const UserRights& rights = CurrentRights();
    menu.CreatePopup();
    for (size_t index = 0; index < candidates.size(); ++index) {
        const KeyAssn& candidate = candidates[index];
        // Item ids start at 1, which leaves 0 free to mean that nothing was chosen.
        const int i = int(index) + 1;
        CSystemAlpha alpha;
        GetItemAlpha(candidate.intercom, candidate.number, candidate.assnClass, 0, alpha);
        // Ampersands in names are doubled because a single one would mark the next character as
        // the mnemonic. The same is done for the matrix name below.
        const std::string alphaText = EscapeAmpersands(DisplayCodePageText(alpha.GetText(size, 0)));
        const std::string kindName = ::GetItemKindName(1, candidate.assnClass);
        CodePageText matrix;
        FormatMatrixAlpha(candidate.intercom, matrix, size, 0);
        const std::string matrixName = EscapeAmpersands(DisplayCodePageText(matrix));

        char text[256];
        if (i <= kMenuMnemonics) {
            // Entry 1 gets 0, entry 10 gets 9, entry 11 gets A and entry 36 gets Z.
            const char mnemonic = i <= 10 ? char('0' + i - 1) : char('A' + i - 11);
            std::snprintf(text, sizeof text, "&%c %s [%s:%s:%.3d]", mnemonic, alphaText.c_str(), matrixName.c_str(),
                          kindName.c_str(), int(candidate.number));
        } else {
            std::snprintf(text, sizeof text, "%s [%s:%s:%.3d]", alphaText.c_str(), matrixName.c_str(),
                          kindName.c_str(), int(candidate.number));
        }
        // The first candidate stands apart from the others.
        if (i == 2)
            menu.AppendSeparator();
        menu.AppendItem(i, text, rights.IsAssignmentRestricted(candidate, false));
    }
    const int chosen = menu.Track(x, y, exclusion);
    menu.Destroy();
    // An id outside the candidates, including 0 and whatever an empty menu returns, leaves out
    // untouched.
    if (chosen < 1 || size_t(chosen) > candidates.size())
        return 0;
    // Turns the id back into an index: id 1 is candidate 0.
    out = candidates[size_t(chosen - 1)];
    return 1;
}

// ---------------------------------------------------------------- search and replace

void CMEROeditDoc::ReplaceKeyAssnAll(const KeyAssn& find, const KeyAssn& replace, const CBitArray& ports,
                                     int& portsChanged, int& keysChanged)
{
    // Both totals are cleared up front, so they describe this call alone, even if no port is
    // selected.
    portsChanged = 0;
    keysChanged = 0;
    // Undo records are kept only in file mode; the same flag goes on to ReplaceAssignment.
    const bool fileMode = GetAppMode() == kAppModeFile;
    std::unique_ptr<CUndoObList> undo;
    if (fileMode) {
        undo = std::make_unique<CUndoObList>();
        undo->description = kTextUndoReplace;
    }
    const int numPorts = CIntercom::Current().numPorts;
    // The document may run without a shell; then there is no progress report and no undo record is
    // handed over.
    MessageTarget* progress = m_shell ? m_shell->ProgressWindow() : nullptr;
    for (int n = 1; n <= numPorts; ++n) {
        // The progress window counts down the ports still to go.
        if (progress)
            progress->Send(Msg::BulkMessageTaken, uintptr_t(numPorts - n), 0);
        // Port n has bit n - 1. The test follows the progress message, so ports that are not
        // selected count down too and the last message carries 0.
        if (!ports.GetAt(n - 1))
            continue;
        CKeypanel* keypanel = m_keypanels.Get(n);
        if (!keypanel)
            continue;
        std::unique_ptr<CUndoObject> record;
        // The record has to be built before ReplaceAssignment runs, because afterwards the
        // keypanel no longer holds the keys that undo must bring back.
        if (fileMode) {
            CResSpec spec;
            spec.kind = ItemKind::Keypanel;
            spec.number = n;
            record = std::make_unique<CUndoObject>(*this, spec, nullptr, nullptr);
        }
        const int keys = keypanel->ReplaceAssignment(find, replace, fileMode);
        if (keys > 0) {
            ++portsChanged;
            // Only a port with replaced keys hands its record to the list; otherwise the
            // unique_ptr discards it at the end of this pass. As records go in at the head, the
            // highest port comes first.
            if (record)
                undo->AddHead(std::move(record));
        }
        keysChanged += keys;
    }
    // The shell takes over ownership of the list. An empty one is not pushed, so a replace without
    // matches leaves no undo step.
    if (undo && !undo->IsEmpty() && m_shell)
        m_shell->PushUndoRecord(std::move(undo));
}

void CMEROeditDoc::FindPortsUsingKeyAssn(const KeyAssn& assignment, CBitArray& ports) const
{
    const int numPorts = CIntercom::Current().numPorts;
    // The array only grows, and bits that are already set stay set. Repeated calls therefore
    // gather the ports of several assignments, and a fresh result needs a cleared array.
    if (ports.GetSize() < numPorts)
        ports.Grow(numPorts);
    for (int n = 1; n <= numPorts; ++n) {
        const CKeypanel* keypanel = m_keypanels.Get(n);
        // Port n is reported as bit n - 1, the numbering ReplaceKeyAssnAll expects for its ports.
        if (keypanel && keypanel->Contains(assignment))
            ports.SetAt(n - 1, true);
    }
}

// Each ampersand is written twice, so A&B becomes A&&B. Apply it once per text, since a second
// pass would double them again.
std::string EscapeAmpersands(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// Control bytes are replaced before the conversion to UTF-8, while each character to be tested is
// still a byte of the source text.
std::string DisplayCodePageText(std::string_view bytes) { return CodePageToUtf8(DisplaySafeText(bytes)); }

std::string DisplayCodePageText(const CodePageText& text) { return DisplayCodePageText(text.RawBytes()); }

std::string DisplaySafeText(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // The cast matters where char is signed: a byte such as 0xE4 would be negative, fall below
        // 0x20 and turn into a question mark.
        const auto byte = static_cast<unsigned char>(c);
        // Tabs and line breaks are replaced as well. Bytes from 0x80 up pass through for the code
        // page conversion, and the length stays the same.
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return out;
}
