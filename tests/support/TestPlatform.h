#pragma once

// What the tests need of the operating system, one file per platform behind this header:
// the process environment (which the simulated library reads its settings from), a private
// temporary folder, and a look into the libraries the process has loaded.

#include <string>

void SetEnvironmentValue(const std::string &name, const std::string &value);
void UnsetEnvironmentValue(const std::string &name);

// A new, empty folder under the system's temporary folder; throws when none can be made.
std::string MakeTemporaryFolder();

// Whether the process has the library loaded, and the address of one of its entries (nullptr
// when it is not loaded or lacks the entry). Neither loads the library.
bool LibraryIsLoaded(const std::string &fileName);
void *LoadedLibraryEntry(const std::string &fileName, const std::string &entry);

// Loads the library file at path as a module of its own, beside any loaded under another path;
// nullptr, with error set, when it cannot. Then its entries, and unloading it.
void *LoadLibraryFile(const std::string &path, std::string &error);
void *LibraryFileEntry(void *library, const std::string &entry);
void UnloadLibraryFile(void *library);
