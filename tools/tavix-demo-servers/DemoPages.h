#pragma once

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The path of the demo's customer-service chat (the Mine page's "智能客服") on the platform server.
inline constexpr const char* kChatPagePath = "/webchatbot/h5chat.html";

// The platform's web pages in the demo: the user agreement and privacy policy of the login window
// (long enough to scroll), the customer-service page of the floating button, whose message field
// shows back what was typed into it, and the customer-service chat, which answers each question.
void addDemoPages(test::FakePlatformServer& server);

}  // namespace tavix::demo
