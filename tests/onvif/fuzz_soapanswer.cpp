#include "soapanswerfuzz.h"

// libFuzzer's entry; built only with KDC_FUZZ (clang).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzSoapAnswer(data, size);
}
