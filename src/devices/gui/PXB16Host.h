#pragma once
// What the PXB-16 view and dialogs need of the main frame, handed to them
// by whoever builds them, and where their device requests go.

#include <functional>

#include "devices/NetDeviceSocket.h"
#include "devices/PXB16Units.h"

class CMEROComm;
class QDialog;

// Shown when a PXB-16 dialog or view cannot open its device socket.
constexpr const char* kPXB16NoSocketText = "Could not open broadcast socket! Try again later.";
// For a dialog whose socket could not be opened during its initialisation:
// once it has come up, the message is shown and it ends as cancelled.
void EndForMissingSocket(QDialog& dialog);

struct PXB16FrameServices {
    // Reads the intercom's active controller and the controllers' network
    // settings, each with the frame's send-and-wait.
    std::function<void()> readControllers;
    // The controllers as the frame holds them now.
    std::function<ControllerAddresses()> controllers;
    // The link driver; null while there is none.
    std::function<CMEROComm*()> link;

    void ReadControllers() const
    {
        if (readControllers)
            readControllers();
    }
    ControllerAddresses Controllers() const { return controllers ? controllers() : ControllerAddresses{}; }
    CMEROComm* Link() const { return link ? link() : nullptr; }
};

// The broadcast address and port every PXB-16 dialog and view opens its
// device socket with (the protocol's own by default; tests put 127.0.0.1
// and a port of their own fake unit here).
NetDeviceEndpoints& PXB16Endpoints();
