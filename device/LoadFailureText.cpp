/*
 * Builds the texts shown after a failed library load. One is for a mismatch of architectures and
 * names the build and zip to use; the other names the folders searched.
 */
#include "device/LoadFailureText.h"

std::string ArchitectureMismatchText(const std::string &fileName, const std::string &path, TPeMachine library,
                                     TPeMachine program, const std::string &version) {
    const std::string libraryBits = PeMachineBits(library);
    const std::string programBits = PeMachineBits(program);
    // E.g. a 64-bit library found by a 32-bit program of version V points to the 64-bit Vorlix and
    // vorlix-V-windows-x64.zip.
    return path + " is a " + libraryBits + " library, and this is the " + programBits +
           " Vorlix, which can load only a " + programBits + " " + fileName + ". Use the " + libraryBits +
           " Vorlix with this library: vorlix-" + version + "-windows-" + PeMachineArch(library) + ".zip.";
}

std::string SearchedFoldersText(const std::string &fileName, const std::string &programFolder,
                                const std::string &systemFolder) {
    return "Vorlix looks for " + fileName + " only in its own folder, " + programFolder +
           ", and in the system folder, " + systemFolder + ".";
}
