/*
 * Switches a mixed list of widgets to read-only or back by trying each one's runtime type in turn.
 * A null entry fails every cast and is skipped.
 */
#include "ui/gui/ReadOnlyFields.h"

#include <QLineEdit>

#include "ui/gui/ZunBoxButton.h"
#include "ui/gui/ZunIPAddressCtrl.h"

void SetFieldsReadOnly(std::initializer_list<QWidget*> fields, bool readOnly)
{
    for (QWidget* field : fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setReadOnly(readOnly);
        } else if (auto* box = qobject_cast<CZunBoxButton*>(field)) {
            box->SetReadOnly(readOnly);
        } else if (auto* address = qobject_cast<CZunIPAddressCtrl*>(field)) {
            // The address control is switched part by part, from Field(0) to Field(3).
            for (int part = 0; part < 4; ++part)
                address->Field(part)->setReadOnly(readOnly);
        }
    }
}
