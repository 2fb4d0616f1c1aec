#pragma once

// The project's version, from the build.
constexpr const char *VorlixVersion = VORLIX_VERSION;

// The line --version prints after the version: the licence the program is under.
constexpr const char *VorlixLicenceLine =
    "Copyright (c) 2026 Vorlix maintainers. MIT License; THIRD-PARTY-NOTICES.txt names the libraries it contains.";
