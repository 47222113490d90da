#pragma once

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The money records of the three balances, income and spending: kPages pages of kPerPage records on
// each path; "screen" 0 lists every record, a higher one the records of that source (the menu's
// option, from 1) where the side has sources, and every record where it has none.
class DemoRecords {
public:
    static constexpr int kPages = 3;
    static constexpr int kPerPage = 10;

    // Scripts `server`'s six record paths.
    static void serve(test::FakePlatformServer& server);
};

}  // namespace tavix::demo
