#pragma once
// Turns one message descriptor into the code and payload of the message the
// worker sends: every request the managers hand out, every control slot's
// message, the key assignment search, and the three writes that managers
// drive (the LUMO card configuration, the live trims and the live VOX
// settings).
//
// Runs on the comm worker. The caller holds DocumentRebuildLock() shared
// (the LUMO card records are read from the document) and the link driver's
// state lock, which guards the request context; the builder takes neither.

class CMEROMsg;
class CMsgDescriptor;
struct RequestContext;

// Sets the message's code, data and length (number and flags stay as the
// caller set them) and answers true when it is to be sent. False, with the
// length as it was, for a code it does not build; false too when there is
// nothing to send (no size test queued, no key state queued, no LUMO card
// change, the LUMO right withheld, no SNMP settings, a payload that does not
// fit).
// May change the descriptor: code 91 gets param1 0 and param2 the frame
// number + 1, code 1027 the alpha request it stands for; a member set
// (code 136) is consumed.
bool BuildRequestMessage(CMsgDescriptor& descriptor, CMEROMsg& message, const RequestContext& context);
