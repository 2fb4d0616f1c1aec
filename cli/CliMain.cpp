#include "CliMain.h"

#include "CliVersion.h"
#include "Commands.h"
#include "DynamicLibrary.h"
#include "ExitStatus.h"
#include "FileSystem.h"
#include "ProgramArguments.h"
#include "StopSignal.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

const char *const Description =
    "Erases regions of the EEPROM of a TARQO USB device, shows its identity, dumps, backs up and restores it.";

const char *const Footer = "vorlix-cli COMMAND --help lists a command's options.";

const char *const CommandNames[] = {"info", "erase", "dump", "restore"};

int UsageError(const std::string &message) {
    std::fprintf(stderr, "vorlix-cli: %s\nTry 'vorlix-cli --help'.\n", message.c_str());
    return ExitUsage;
}

bool IsCommandName(const std::string &argument) {
    return std::find(std::begin(CommandNames), std::end(CommandNames), argument) != std::end(CommandNames);
}

// What every command line may hold, as it was given; each command takes what it knows.
struct TArguments {
    std::string Wait;
    bool Json = false;
    std::string Output;
    std::string Format = "bin";
    std::string Regions;
    bool Force = false;
    std::string Backup;
    bool Overwrite = false;
    std::string Report;
    bool Repeat = false;
    std::string ImageFile;
};

// A number of seconds, zero or more; anything else (a word, a sign-less infinity) is refused.
bool ParseWait(const std::string &text, TWaitTime &wait) {
    if (text.empty())
        return true;
    errno = 0;
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(seconds) || seconds < 0)
        return false;
    wait.Seconds = seconds;
    return true;
}

bool ParseRegions(const std::string &text, TRegionSet &regions) {
    const std::optional<TRegionSet> parsed = ParseRegionList(text);
    if (parsed)
        regions = *parsed;
    return parsed.has_value();
}

// The Plug and Play region holds what the unit needs to work; it is written only on purpose.
bool PlugAndPlayAllowed(const TArguments &arguments, const TRegionSet &regions, const char *verb) {
    if (regions.count(TRegionBox::PlugAndPlay) == 0 || arguments.Force)
        return true;
    std::fprintf(stderr,
                 "vorlix-cli: %s the Plug and Play region (pnp) may make the unit stop working; add --force to do it "
                 "anyway. Nothing was written.\n",
                 verb);
    return false;
}

int Info(const TArguments &arguments) {
    TInfoOptions options;
    options.Json = arguments.Json;
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    return RunInfo(options);
}

int Dump(const TArguments &arguments) {
    TDumpOptions options;
    options.OutputPath = arguments.Output;
    if (arguments.Format != "bin" && arguments.Format != "hex")
        return UsageError("--format is bin or hex");
    options.Format = arguments.Format == "hex" ? TDumpFormat::Hex : TDumpFormat::Binary;
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    return RunDump(options);
}

int Erase(const TArguments &arguments, bool regionsGiven) {
    TEraseOptions options;
    options.Regions = DefaultRegions();
    if (regionsGiven && !ParseRegions(arguments.Regions, options.Regions))
        return UsageError("--regions takes a list of pnp, bulk, serial, user");
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.BackupPath = arguments.Backup;
    options.Overwrite = arguments.Overwrite;
    options.ReportPath = arguments.Report;
    options.Repeat = arguments.Repeat;
    if (options.Repeat && !options.BackupPath.empty() && !IsFolder(options.BackupPath))
        return UsageError("with --repeat, --backup names a folder (one backup per device)");
    if (options.Repeat && !options.ReportPath.empty() && !IsFolder(options.ReportPath))
        return UsageError("with --repeat, --report names a folder (one report per device)");
    if (!PlugAndPlayAllowed(arguments, options.Regions, "erasing"))
        return ExitUsage;
    if (!options.BackupPath.empty() && !options.Overwrite && FileExists(options.BackupPath) &&
        !IsFolder(options.BackupPath)) {
        std::fprintf(stderr, "vorlix-cli: %s exists already (--overwrite replaces it). Nothing was written.\n",
                     options.BackupPath.c_str());
        return ExitUsage;
    }
    return RunErase(options);
}

int Restore(const TArguments &arguments, bool regionsGiven) {
    TRestoreOptions options;
    if (arguments.ImageFile.empty())
        return UsageError("restore takes one image file");
    options.ImagePath = arguments.ImageFile;
    if (!regionsGiven)
        return UsageError("restore needs --regions");
    if (!ParseRegions(arguments.Regions, options.Regions))
        return UsageError("--regions takes a list of pnp, bulk, serial, user");
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.ReportPath = arguments.Report;
    if (!PlugAndPlayAllowed(arguments, options.Regions, "restoring"))
        return ExitUsage;
    return RunRestore(options);
}

// The option of every command that waits for its device.
void AddWaitOption(CLI::App &command, TArguments &arguments) {
    command.add_option("--wait", arguments.Wait, "Retry detection every half second for up to SECONDS.")
        ->type_name("SECONDS");
}

void AddRegionsOption(CLI::App &command, TArguments &arguments, CLI::Option *&regions) {
    regions = command.add_option("--regions", arguments.Regions, "Regions, comma-separated: pnp, bulk, serial, user.")
                  ->type_name("LIST");
    command.add_flag("--force", arguments.Force, "Allow writing the Plug and Play region (pnp).");
}

void AddReportOption(CLI::App &command, TArguments &arguments) {
    command
        .add_option("--report", arguments.Report,
                    "Write a JSON report to PATH; for a folder, a file named from the serial text and the start time.")
        ->type_name("PATH");
}

// The command first, whatever came before it: options may be given before the command name.
// The command is the first argument that is not an option; nothing when there is none.
std::optional<std::size_t> CommandPosition(const std::vector<std::string> &arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--")
            return std::nullopt;
        if (arguments[i].empty() || arguments[i][0] != '-')
            return i;
    }
    return std::nullopt;
}

bool HasArgument(const std::vector<std::string> &arguments, const char *argument) {
    return std::find(arguments.begin() + 1, arguments.end(), argument) != arguments.end();
}

} // namespace

int RunCli(const std::vector<std::string> &given) {
    if (given.empty())
        return UsageError("no command given");
    std::vector<std::string> arguments = given;
    const std::optional<std::size_t> position = CommandPosition(arguments);
    if (!position) {
        if (HasArgument(arguments, "--version")) {
            std::printf("vorlix-cli %s\n", VorlixVersion);
            return ExitDone;
        }
        if (!HasArgument(arguments, "--help") && !HasArgument(arguments, "-h")) {
            const auto option = std::find_if(arguments.begin() + 1, arguments.end(), [](const std::string &argument) {
                return argument.size() > 1 && argument != "--";
            });
            return UsageError(option == arguments.end() ? "no command given"
                                                        : "no command given before " + *option);
        }
    } else {
        if (!IsCommandName(arguments[*position]))
            return UsageError("unknown command '" + arguments[*position] + "'");
        std::rotate(arguments.begin() + 1, arguments.begin() + static_cast<std::ptrdiff_t>(*position),
                    arguments.begin() + static_cast<std::ptrdiff_t>(*position) + 1);
    }

    CLI::App app(Description, "vorlix-cli");
    app.set_version_flag("--version", std::string("vorlix-cli ") + VorlixVersion, "Display version information.");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // A command's unknown option goes to the top, which names it in its error.
    app.fallthrough();
    app.get_formatter()->column_width(34);
    TArguments values;
    CLI::Option *eraseRegions = nullptr;
    CLI::Option *restoreRegions = nullptr;

    CLI::App *info = app.add_subcommand("info", "the device's name, serial number and EEPROM mode");
    info->add_flag("--json", values.Json, "Print the identity as one JSON object.");
    AddWaitOption(*info, values);

    CLI::App *erase = app.add_subcommand("erase", "four passes over each chosen region, each read back");
    AddRegionsOption(*erase, values, eraseRegions);
    erase
        ->add_option("--backup", values.Backup,
                     "Before the first write, save the whole EEPROM to FILE; for a folder, a file named as the reports "
                     "are.")
        ->type_name("FILE");
    erase->add_flag("--overwrite", values.Overwrite, "Let --backup replace an existing file.");
    AddReportOption(*erase, values);
    AddWaitOption(*erase, values);
    erase->add_flag("--repeat", values.Repeat,
                    "Batch: after each device, wait for it to be unplugged and for the next one.");

    CLI::App *dump = app.add_subcommand("dump", "the whole EEPROM, as hex or raw bytes");
    dump->add_option("--output", values.Output, "Write the dump to FILE (atomically) instead of stdout.")
        ->type_name("FILE");
    dump->add_option("--format", values.Format, "Format of the --output file: bin (8192 raw bytes, default) or hex.")
        ->type_name("FORMAT");
    AddWaitOption(*dump, values);

    CLI::App *restore = app.add_subcommand("restore", "chosen regions written back from an image file");
    restore->add_option("file", values.ImageFile, "An image of 8192 bytes, such as a backup.")->type_name("FILE");
    AddRegionsOption(*restore, values, restoreRegions);
    AddReportOption(*restore, values);
    AddWaitOption(*restore, values);

    app.require_subcommand(0, 1);
    app.footer(Footer);
    // Kept, not thrown at: the first of them is named in the error below.
    app.allow_extras();

    std::vector<const char *> pointers;
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp &) {
        std::fputs(app.help().c_str(), stdout);
        return ExitDone;
    } catch (const CLI::CallForAllHelp &) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return ExitDone;
    } catch (const CLI::CallForVersion &version) {
        std::printf("%s\n", version.what());
        return ExitDone;
    } catch (const CLI::ParseError &error) {
        return UsageError(error.what());
    }
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
        const std::string &extra = extras.front();
        return UsageError(extra.size() > 1 && extra[0] == '-' ? "unknown option '" + extra + "'"
                                                              : "unexpected argument '" + extra + "'");
    }

    InstallStopHandlers();
    if (info->parsed())
        return Info(values);
    if (erase->parsed())
        return Erase(values, eraseRegions->count() > 0);
    if (dump->parsed())
        return Dump(values);
    return Restore(values, restoreRegions->count() > 0);
}

int CliMain(int argc, char **argv) {
    // Before anything else loads: no library of this process comes from the working directory.
    RestrictLibrarySearchToSafePlaces();
    return RunCli(ProgramArguments(argc, argv));
}
