#pragma once
// The mnemonic steps written out literally (quadratic and worse), the yardstick of the
// library's version.

#include "gdmnemonics.h"

#include <vector>

namespace gdtest {

void ReferenceAssignMnemonics(std::vector<vxgd::MnemonicEntry>& entries);

} // namespace gdtest
