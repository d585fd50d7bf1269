#pragma once
// The program-wide item kind numbers (0 to 76). Setup-file blocks, request
// managers, key assignment classes and every view use the same numbers, so
// they travel as plain ints; these names only spell them out. Numbers with no
// name (8, 12, 15 to 31, 37, 49, 50) hold nothing in the document.

namespace ItemKind {

enum Value : int {
    Port = 0,
    PartyLine = 1,
    IFB = 2,
    SpecialList = 3,
    GPIOutput = 4,
    ISO = 5,
    SpecialFunction = 6,
    MTX = 7,
    UPLResource = 9,
    PortInputAlphas = 10,  // the port alphas of variant 1
    PortLookupAlphas = 11, // the port alphas of variant 2
    AssignmentGroup = 13,
    IFBSpecialList = 14,
    InterPanelDim = 32,
    GPIInput = 33,
    ForcesInhibits = 34, // one map per port, holding that port as the input
    Keypanel = 35,       // the keypanel of a port, named "Port" too
    InputOutputGains = 36,
    CrosspointGains = 38,
    PartyLineGains = 39,
    VoxSettings = 40,
    DMT102 = 41,
    UPLStatement = 42,
    KeypanelType = 43,
    SpecialListFunction = 44,
    KeypanelScreenSaver = 45,
    KeypanelPasswords = 46,
    RWS32 = 47,
    XC = 48,
    Frames = 51,
    IFBListenDestinations = 52,
    Kind53 = 53,
    BusExpander = 54, // "KLC", "KLB" or "KLA" by capability
    RWS = 55,
    KYB256 = 56,
    TrunkMaster = 57,
    MasterController = 58,
    IOCard = 59,
    PanelKeys = 60, // the keys of the panels of one port
    Phones = 61,
    // The map of one port taken as the output (listening side), bit n
    // standing for input port n; built by the document for undo and the
    // clipboard, never stored.
    ForcesInhibitsOfOutput = 62,
    IFBPriorities = 63,
    FramePorts1 = 64, // ports of frame 1; frames 2 to 8 follow up to 71
    FramePorts8 = 71,
    DalvexPasswords = 72,
    Kind73 = 73,
    MFL32 = 74,
    PXB16 = 75,
    PGMListenSources = 76,
};

constexpr int kLast = PGMListenSources;

} // namespace ItemKind
