// vorlix-cli's command line as a whole, run in-process on the simulated device: the input is
// the arguments, separated by NUL bytes. Whatever they say, the exit status is one of the
// program's, and a refused request (status 2: usage, or a request refused before the device is
// touched) writes nothing: no vendor write in the simulator's call log, the EEPROM image file
// as it was, and no file made.
//
// Every file lives in a private folder, the working directory: '/' in an argument becomes '_'
// and ".." becomes "_.", so that no argument names a file outside it. The simulator's library
// stays loaded and starts afresh for each input (one device, whose image file is rewritten each
// time). A batch (--repeat) runs only with a wait of at most a tenth of a second: it waits that
// long for a next device, which never comes. Run the target with absolute paths (as
// scripts/fuzz.sh does): it changes the working directory.

#include "cli/CliMain.h"
#include "device/sim/VorlixSim.h"
#include "tests/fuzz/FuzzCheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char *ImageName = "eeprom.bin";
constexpr const char *CallLogName = "calls.log";

std::string Folder;
VorlixSimReloadFn ReloadSimulator = nullptr;
std::vector<uint8_t> Image;

std::vector<uint8_t> FileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    DIR *folder = opendir(".");
    FUZZ_CHECK(folder != nullptr);
    while (const dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The command line makes files, never folders.
void EmptyFolder() {
    for (const std::string &name : FolderNames())
        FUZZ_CHECK(unlink(name.c_str()) == 0);
}

void Setup() {
    const char *base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0')
        base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/vorlix-fuzz-cli-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    Folder = pattern;
    FUZZ_CHECK(chdir(Folder.c_str()) == 0);
    std::atexit([] {
        EmptyFolder();
        if (chdir("/") == 0)
            rmdir(Folder.c_str());
    });
    setenv("VORLIX_SIM_SEQUENCE", ("5A170C9321E47B08=" + Folder + "/" + ImageName).c_str(), 1);
    setenv("VORLIX_SIM_CALL_LOG", (Folder + "/" + CallLogName).c_str(), 1);
    // Held for the whole run, so that the command line's binding finds it loaded.
    void *library = dlopen("libdavlux.so", RTLD_NOW);
    FUZZ_CHECK(library != nullptr);
    ReloadSimulator = reinterpret_cast<VorlixSimReloadFn>(dlsym(library, "VorlixSim_Reload"));
    FUZZ_CHECK(ReloadSimulator != nullptr);
    Image.resize(8192);
    for (std::size_t i = 0; i < Image.size(); ++i)
        Image[i] = static_cast<uint8_t>(i * 7 + 3);
    Image[0] = 0xC2;
}

std::string Confined(std::string argument) {
    std::replace(argument.begin(), argument.end(), '/', '_');
    for (std::size_t at; (at = argument.find("..")) != std::string::npos;)
        argument[at] = '_';
    return argument;
}

// Whether the last --wait (or --wait=) given asks for at most a tenth of a second.
bool ShortWait(const std::vector<std::string> &arguments) {
    std::string wait;
    bool given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--wait" && i + 1 < arguments.size()) {
            wait = arguments[i + 1];
            given = true;
        } else if (arguments[i].compare(0, 7, "--wait=") == 0) {
            wait = arguments[i].substr(7);
            given = true;
        }
    }
    char *end = nullptr;
    const double seconds = given ? std::strtod(wait.c_str(), &end) : 0;
    return given && end != wait.c_str() && *end == '\0' && seconds >= 0 && seconds <= 0.1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (Folder.empty())
        Setup();
    std::vector<std::string> arguments{"vorlix-cli"};
    std::string argument;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            arguments.push_back(Confined(argument));
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    const bool batch = std::any_of(arguments.begin() + 1, arguments.end(),
                                   [](const std::string &a) { return a.compare(0, 8, "--repeat") == 0; });
    if (batch && !ShortWait(arguments))
        return -1; // not kept in the corpus

    EmptyFolder();
    {
        std::ofstream image(ImageName, std::ios::binary);
        image.write(reinterpret_cast<const char *>(Image.data()), static_cast<std::streamsize>(Image.size()));
        FUZZ_CHECK(image.good());
    }
    ReloadSimulator();

    const int status = RunCli(arguments);

    FUZZ_CHECK(status == 0 || status == 1 || status == 2 || status == 3 || status == 4 || status == 130);
    if (status == 2) {
        const std::vector<uint8_t> log = FileBytes(CallLogName);
        const std::string calls(log.begin(), log.end());
        FUZZ_CHECK(calls.find("GenericVendorWrite") == std::string::npos);
        FUZZ_CHECK(FileBytes(ImageName) == Image);
        std::vector<std::string> after = FolderNames();
        after.erase(std::remove(after.begin(), after.end(), CallLogName), after.end());
        FUZZ_CHECK(after == std::vector<std::string>{ImageName});
    }
    return 0;
}
