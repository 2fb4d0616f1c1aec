#pragma once

// The project's version, from the build.
constexpr const char *VorlixVersion = VORLIX_VERSION;
