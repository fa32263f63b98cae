// What the fake companion libraries read their answers from: the fuzz target's input, shared
// by every copy of the library (fuzz/companionfake.h attaches them).
#pragma once
#include <cstddef>
#include <cstdint>

struct KwFuzzFakeInput {
    const uint8_t* data;
    size_t size;
    size_t at;
};
