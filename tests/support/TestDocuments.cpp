// Every test process takes its documents folder from a configuration in the build tree and sees
// none of the variables that add cloud, profile or public brand folders, so a logo or a perf_on
// file in the developer's own documents never reaches a test.
#include <cstdlib>
#include <initializer_list>

namespace {

struct TestDocuments {
  TestDocuments() {
    setenv("XDG_CONFIG_HOME", ZOL_TEST_CONFIG_HOME, 1);
    for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC", "FX_PERF"}) unsetenv(name);
  }
};

const TestDocuments testDocuments;

}  // namespace
