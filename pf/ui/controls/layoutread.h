// Layout lookups of the controls: an item the layout does not list is reported by an exception,
// which here counts as an attribute that is absent.
#pragma once

namespace Kwpf {

template <typename F>
bool ReadLayout(F read) {
    try {
        return read();
    } catch (...) {
        return false;
    }
}

}  // namespace Kwpf
