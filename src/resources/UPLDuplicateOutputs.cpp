#include "resources/UPLDuplicateOutputs.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "resources/UPLStatement.h"

namespace {

bool DrivesAnOutput(const CUPLStatement& s) { return s.IsEnabled() && s.output.type != UPLOutputType::None; }

// The output a level action drives, as the same-output rule compares it: the
// action type and the item words its fields name. Actions that never fight
// (event actions, the command line protocol, unknown types) have none.
bool OutputKey(const CUPLStatement& s, uint64_t& key)
{
    using namespace UPLOutputType;
    const uint8_t type = s.output.type;
    uint16_t words[2] = {0, 0};
    switch (type) {
    case SetIFBProgramInput:
        words[0] = s.GetOutputWord(0);
        break;
    case CloseCrosspoint:
    case InhibitCrosspoint:
    case AssertGPIOutput:
    case InhibitGPIOutput:
    case AssertLocalGPIOutput:
    case InhibitLocalGPIOutput:
    case DimCrosspointVolume:
    case InhibitOutput:
        for (int word = 0; word < 2; ++word) {
            const UPLField field = UPLOutputField(type, word);
            if (field.shown && field.choiceKind >= 0)
                words[word] = s.GetOutputWord(word);
        }
        break;
    default:
        return false;
    }
    key = uint64_t(type) << 32 | uint64_t(words[0]) << 16 | words[1];
    return true;
}

} // namespace

bool FindDuplicateUPLStatement(const CUPLStatement* statement, int& number, int count,
                               const UPLStatementLookup& lookup)
{
    if (!statement && number != 0 && lookup)
        statement = lookup(number);
    if (!statement)
        return false;
    const int given = number;
    if (!DrivesAnOutput(*statement)) {
        if (given == 0 && lookup) {
            for (int i = 1; i <= count; ++i)
                if (lookup(i) == statement) {
                    number = i;
                    break;
                }
        }
        return false;
    }
    bool found = false;
    for (int i = 1; i <= count && lookup; ++i) {
        const CUPLStatement* other = lookup(i);
        if (given != 0 ? i == given : other == statement) {
            if (given == 0)
                number = i;
            continue;
        }
        if (statement->SameOutputAs(other)) {
            if (given != 0)
                return true;
            found = true;
        }
    }
    return found;
}

bool MarkUPLDuplicateOutputs(CBitArray& marks, const UPLStatementLookup& lookup)
{
    // One pass collects who drives what, a second marks every statement that
    // shares its output with another; the same-output rule pairwise, without
    // comparing every statement with every other.
    const int count = marks.GetSize();
    std::vector<const CUPLStatement*> active(size_t(count) + 1, nullptr);
    std::unordered_map<uint64_t, int> drivers;
    std::unordered_set<uint16_t> inhibitedCrosspointOutputs; // output words of Inhibit Crosspoint
    std::unordered_set<uint16_t> inhibitedOutputs;           // output words of Inhibit Output
    for (int i = 1; i <= count && lookup; ++i) {
        const CUPLStatement* s = lookup(i);
        uint64_t key = 0;
        if (!s || !DrivesAnOutput(*s) || !OutputKey(*s, key))
            continue;
        active[size_t(i)] = s;
        ++drivers[key];
        if (s->output.type == UPLOutputType::InhibitCrosspoint)
            inhibitedCrosspointOutputs.insert(s->GetOutputWord(1));
        else if (s->output.type == UPLOutputType::InhibitOutput)
            inhibitedOutputs.insert(s->GetOutputWord(0));
    }
    bool any = false;
    for (int i = 1; i <= count; ++i) {
        const CUPLStatement* s = active[size_t(i)];
        bool conflict = false;
        if (s) {
            uint64_t key = 0;
            OutputKey(*s, key);
            conflict = drivers[key] > 1 ||
                       (s->output.type == UPLOutputType::InhibitCrosspoint &&
                        inhibitedOutputs.count(s->GetOutputWord(1))) ||
                       (s->output.type == UPLOutputType::InhibitOutput &&
                        inhibitedCrosspointOutputs.count(s->GetOutputWord(0)));
        }
        marks.SetAt(i - 1, conflict);
        any = any || conflict;
    }
    return any;
}
