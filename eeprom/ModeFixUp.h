#pragma once

// What an erase does to the EEPROM mode byte, decided in one place for the erase itself and for
// the dry run that tells of it: once the bulk area is erased and verified, a device in firmware
// mode (C2) is set to plain mode (C0), unless the Plug and Play region, which holds the byte, is
// erased in the same command (it then holds 00).

#include <cstdint>
#include <optional>

enum class TModeFixUp {
    None,           // the mode byte is left as it is
    SetPlain,       // C2 becomes C0 after the bulk area
    ReadThenDecide, // the byte could not be read at start: it is read after the bulk area, then decided
};

// erasesPnp: the Plug and Play region is (or was, earlier in the command) erased; erasesBulk:
// the bulk area is; mode: the mode byte as known, none when start-up could not read it.
TModeFixUp ModeFixUpFor(bool erasesPnp, bool erasesBulk, std::optional<uint8_t> mode);
