// qv_private_profile <registry folder> <ini>: gives a client-mode test of
// the reference host a registry of its own whose ProfileName names <ini>,
// so that the automation server reads and writes that INI file and not the
// one beside the library that other tests share.  The server writes its
// default INI there on first use.
#include <cstdio>
#include <string>

#include "client_profile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_private_profile <registry folder> <ini>\n");
    return 2;
  }
  return norvaxtest::UsePrivateProfile(argv[1], argv[2]) ? 0 : 1;
}
