#pragma once

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The platform's web pages in the demo: the user agreement and privacy policy of the login window
// (long enough to scroll), and the customer-service page of the floating button, whose message
// field shows back what was typed into it.
void addDemoPages(test::FakePlatformServer& server);

}  // namespace tavix::demo
