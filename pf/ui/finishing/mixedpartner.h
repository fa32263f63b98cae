// The paper sizes that pair up for mixed-size printing (a document whose pages come in the two
// sizes of one pair, such as A3 and A4).
#pragma once
#include <string>

namespace Kwpf {

// Gives true and the partner of the paper size option named by `paper` when it belongs to a
// pair; false and an empty text otherwise. `paper` and `partner` may be the same string.
bool GetMixedSizePartner(const std::string& paper, std::string& partner);

}  // namespace Kwpf
