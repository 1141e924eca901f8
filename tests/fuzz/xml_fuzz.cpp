// libFuzzer entry: the same driver as the seeded pass in xml_fuzz_test, on coverage-guided inputs.
#include "../xml/xml_fuzz_common.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = fuzzfiles::path("in.xml");
    xmlfuzz::run_one(data, size, size % 4 == 0 ? file.c_str() : nullptr);
    return 0;
}
