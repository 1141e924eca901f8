// A module for the LoadLibraryW tests: says which of the two builds it is.
extern "C" int kernel_testmod_id() { return KERNEL_TESTMOD_ID; }
