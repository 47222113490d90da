#pragma once

namespace tavix::app {

// Puts the app together, once, before the launch: the shell's registrations with the SDK's pieces,
// and the overlays the game-service client presents by name (the shell stands below them and knows
// none of them).
void registerAppParts();

}  // namespace tavix::app
