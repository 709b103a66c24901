// The list of telephone lines the settings offer: every line the telephony interface knows by
// name, with its index as item data, then the "no usable line" entry (item data -1). The wizard's
// line step and the options sheet's telephony page fill their lists with it.
#pragma once

#include <string>

class QComboBox;

// Fills the list and selects the entry named `selected`, else the "no usable line" entry.
void FillTapiLineList(QComboBox& list, const std::string& noLineText, const std::string& selected);
