#pragma once
// A port of the intercom as an assignable resource: its IFB and trunk
// priorities and its IFB listen destination. The port's keypanel, panel
// configuration and VOX settings belong to the document; the port only
// links them so that copies and cleared changes reach them too.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CKeypanel;
class CKeypanelConfiguration;
class CVoxSettings;

class CPort : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 8;

    explicit CPort(CKeypanel* keypanel = nullptr, CKeypanelConfiguration* panelConfiguration = nullptr,
                   CVoxSettings* voxSettings = nullptr);
    // A copy shares the original's links.
    CPort(const CPort& other) = default;
    // State, scroll flags, priorities, destination and change flags; the
    // linked objects are assigned to this port's own where both ports have
    // them.
    CPort& operator=(const CPort& source);

    CKeypanel* GetKeypanel() const { return keypanel; }
    CKeypanelConfiguration* GetPanelConfiguration() const { return panelConfiguration; }
    CVoxSettings* GetVoxSettings() const { return voxSettings; }

    // With ownStateOnly 0 a pending IFB priority or listen destination counts
    // too; the two trunk priorities do not.
    int IsModified(int ownStateOnly) const override;
    // Also clears the changes of the linked objects.
    void ClearChanges() override;
    // A priority as the port takes it from the intercom: within the
    // description's range for it, a value above the maximum the maximum and
    // below the minimum the minimum.
    static uint8_t LimitPriority(uint8_t value, uint8_t low, uint8_t high);
    // option 1 answers the record's listen destination without storing it.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint8_t ifbPriority = 1;
    uint8_t trunkIfbPriority = 1;
    uint8_t trunkPriority = 1;
    uint16_t listenDestination = 0; // a port number, 0 for none
    int32_t ifbPriorityChanged = 0;
    int32_t trunkIfbPriorityChanged = 0;
    int32_t trunkPriorityChanged = 0;
    int32_t listenDestinationChanged = 0;

private:
    CKeypanel* keypanel;
    CKeypanelConfiguration* panelConfiguration;
    CVoxSettings* voxSettings;
};
