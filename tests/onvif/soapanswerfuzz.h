#pragma once

#include <cstddef>
#include <cstdint>

// One input of the SOAP answer fuzzer: the bytes go, in a buffer of exactly their size,
// through the SOAP reader and every response parser, as a camera's answer would. Shared
// by the libFuzzer target and the test that replays the seed corpus.
int fuzzSoapAnswer(const uint8_t *data, size_t size);
