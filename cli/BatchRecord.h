#pragma once

// The batch's list of units on disk: batch_<start time>.json in the report folder, schema
// "vorlix-batch/1", with its own record id, the start, and for each unit finished so far its
// serial text, result, report file and backup file with their SHA-256. It is replaced
// atomically after each unit, so that a crash or a full disk mid-batch leaves the list of every
// unit finished before it.

#include "cli/Destination.h"
#include "cli/DeviceRun.h"
#include "cli/UtcTime.h"

#include <string>
#include <vector>

class TBatchRecord {
public:
    // Writes the list, still empty, as a new file in the report folder. Empty when done;
    // otherwise why not.
    std::string Start(const TDestination &reportFolder);
    // The unit's entry, and the list written again in place of the one before.
    std::string Add(const TDeviceRun &run);
    // The end time, once the batch ends.
    std::string Finish();
    const std::string &Path() const { return path_; }

private:
    std::string Contents() const;
    std::string Replace();

    std::string path_;
    std::string recordId_;
    TUtcTime start_;
    bool ended_ = false;
    TUtcTime end_;
    std::vector<TDeviceRun> units_;
};
