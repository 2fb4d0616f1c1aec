#pragma once

// Windows only: an entry of a library of the system folder, loaded on demand and kept for the
// process. For system libraries that only some runs need (bcrypt, say): linked in, each would be
// loaded, with what it pulls in, at every start of the program. nullptr when the library or the
// entry is missing.
void *SystemLibraryEntry(const wchar_t *library, const char *entry);

// The entry as a pointer to the function type of its declaration, e.g.
// SystemLibraryEntry<decltype(&BCryptGenRandom)>(L"bcrypt.dll", "BCryptGenRandom").
template <typename TFunction> TFunction SystemLibraryEntry(const wchar_t *library, const char *entry) {
    return reinterpret_cast<TFunction>(SystemLibraryEntry(library, entry));
}
