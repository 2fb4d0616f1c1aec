/*
 * Tells which architecture a Windows program or DLL is built for, from its first bytes.
 * PeMachineOf follows the offset at 0x3C from the MZ header to the PE signature and reads the
 * two-byte Machine field after it. ReadPeMachine feeds it up to 4096 bytes of a file, and the two
 * text functions name the result.
 */
#include "device/PeMachine.h"

#include <fstream>
#include <iterator>

namespace {

// Where the DOS header keeps the offset of the PE signature, and the values looked at.
constexpr std::size_t PeOffsetField = 0x3C;
constexpr uint16_t MachineI386 = 0x014C;
constexpr uint16_t MachineAmd64 = 0x8664;
// The PE signature and the file header's Machine field after it.
constexpr std::size_t PeSignatureAndMachine = 6;
// Far enough for any DOS stub a linker writes.
constexpr std::size_t HeadBytes = 4096;

// Little-endian, lowest byte first: bytes 80 00 00 00 give 0x80. Callers make sure at + size is in
// range.
uint32_t Little(const std::vector<uint8_t> &bytes, std::size_t at, std::size_t size) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

} // namespace

TPeMachine PeMachineOf(const std::vector<uint8_t> &head) {
    if (head.size() < PeOffsetField + 4 || head[0] != 'M' || head[1] != 'Z')
        return TPeMachine::NotPe;
    const std::size_t pe = Little(head, PeOffsetField, 4);
    // pe is checked against the size before subtracting, so the difference cannot wrap. With 0x86
    // bytes and pe 0x80, exactly the six needed bytes remain.
    if (pe > head.size() || head.size() - pe < PeSignatureAndMachine)
        return TPeMachine::NotPe;
    if (head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
        return TPeMachine::NotPe;
    switch (Little(head, pe + 4, 2)) {
    case MachineI386:
        return TPeMachine::X86;
    case MachineAmd64:
        return TPeMachine::X64;
    default:
        return TPeMachine::Other;
    }
}

TPeMachine ReadPeMachine(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return TPeMachine::NotPe;
    std::vector<uint8_t> head(HeadBytes);
    file.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    // A shorter file keeps only the bytes actually read, so the size checks see its real length.
    head.resize(static_cast<std::size_t>(file.gcount()));
    return PeMachineOf(head);
}

std::string PeMachineBits(TPeMachine machine) {
    switch (machine) {
    case TPeMachine::X86:
        return "32-bit";
    case TPeMachine::X64:
        return "64-bit";
    default:
        return {};
    }
}

std::string PeMachineArch(TPeMachine machine) {
    switch (machine) {
    case TPeMachine::X86:
        return "x86";
    case TPeMachine::X64:
        return "x64";
    default:
        return {};
    }
}
