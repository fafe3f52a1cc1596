// A test library that holds nothing but a version block of several
// translations (version_block_lib.rcs).
extern "C" __attribute__((visibility("default"))) int VersionBlockLibrary() { return 1; }
