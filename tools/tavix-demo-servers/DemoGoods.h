#pragma once

#include <string>

#include "tests/support/platform/FakePlatformServer.h"

namespace tavix::demo {

// The goods pictures the demo's gift shop, pavilion and wheels hand out as icon URLs: small
// drawings (diamond, gold coin, potion, key...) rendered from goods/*.svg when the demo is built,
// served by the platform server, the demo's stand-in for a picture host. The picture follows the
// goods' name; a name the demo does not know gets the gift box.
namespace DemoGoods {

// Puts every picture on `pictures` (again on each call: the same paths, the same bytes).
void serve(test::FakePlatformServer& pictures);
// The URL of the picture for the goods named `name`.
std::string iconUrl(const test::FakePlatformServer& pictures, const std::string& name);

}  // namespace DemoGoods

}  // namespace tavix::demo
