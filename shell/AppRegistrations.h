#pragma once

// The app's one-time registrations with the SDK's pieces: the platform's channel adapter, what the
// platform SDK's screens ask of the app (saving a picture into the album) and the screens they reach by name (the SDK's web
// pages). Called once, before the launch.
namespace AppRegistrations {

void registerAll();

}  // namespace AppRegistrations
