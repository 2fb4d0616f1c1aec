#pragma once

// The exit statuses of vorlix-cli.
constexpr int ExitDone = 0;         // done, and everything written was verified
constexpr int ExitFailed = 1;       // an erase, verify, dump, backup or restore failure
constexpr int ExitUsage = 2;        // bad arguments, or a request refused before anything was done
constexpr int ExitDetection = 3;    // no device, too many, or another detection error
constexpr int ExitBinding = 4;      // the vendor library could not be bound
constexpr int ExitStopped = 130;    // SIGINT or SIGTERM: stopped at a pass boundary
