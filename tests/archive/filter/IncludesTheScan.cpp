// Built only by the test Filter.ScanIsPrivate, which expects the build to fail: the scan's headers
// are private to the filter's library, so a file outside it cannot include them.
#include "NameScan.h"

int main() {
    return 0;
}
