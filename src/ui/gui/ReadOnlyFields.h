#pragma once
// In VIEW or SERVER state the dialogs that send their values to the
// intercom or to a device (SNMP, Ethernet, logging, PXB-16 settings) only
// show them. Their value controls are made read-only for it, whatever their
// kind, so that no keystroke or click marks a change the dialog could not
// send; the VIEW tint still shows, as the state is drawn over the read-only
// look.

#include <initializer_list>

class QWidget;

// An edit or an IPv4 address control takes no typing, a check box or radio
// button hears no click (readOnly false gives them back); other widgets are
// left as they are.
void SetFieldsReadOnly(std::initializer_list<QWidget*> fields, bool readOnly);
