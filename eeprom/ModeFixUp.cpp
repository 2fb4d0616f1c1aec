/*
 * Picks the mode-byte step, and only a known C2 mode, with bulk erased but not Plug and Play,
 * yields SetPlain.
 */
#include "eeprom/ModeFixUp.h"

#include "eeprom/EepromMap.h"

TModeFixUp ModeFixUpFor(bool erasesPnp, bool erasesBulk, std::optional<uint8_t> mode) {
    if (erasesPnp || !erasesBulk)
        return TModeFixUp::None;
    if (!mode)
        return TModeFixUp::ReadThenDecide;
    return *mode == ModeFirmware ? TModeFixUp::SetPlain : TModeFixUp::None;
}
