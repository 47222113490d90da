#pragma once

// The app's one-time registrations with the SDK's pieces: what the platform SDK's screens ask of
// the app (saving a picture into the album). Called once, before the launch.
namespace AppRegistrations {

void registerAll();

}  // namespace AppRegistrations
