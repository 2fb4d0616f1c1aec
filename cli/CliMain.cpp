#include "cli/CliMain.h"

#include "cli/CliVersion.h"
#include "cli/Commands.h"
#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/StationSettings.h"
#include "cli/StopSignal.h"
#include "device/DynamicLibrary.h"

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

const char *const Footer = "vorlix-cli COMMAND --help lists a command's options, its exit statuses and an example.\n"
                           "Exit status: 0 done, 1 failed, 2 usage or refused (nothing written), 3 detection,\n"
                           "4 library binding, 128 + N stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).";

const char *const CommandNames[] = {"info", "erase", "dump", "restore", "verify"};

// Each command's help ends with its exit statuses and an example.
const char *const InfoFooter = "Exit status: 0 shown, 1 stdout not written, 3 detection, 4 library binding.\n"
                               "Example: vorlix-cli info --json";
const char *const EraseFooter =
    "Exit status: 0 erased and verified, 1 a write, check, backup, report or stdout failed, 2 refused before\n"
    "anything was written, 3 detection, 4 library binding, 128 + N stopped by signal N at a pass boundary.\n"
    "Example: vorlix-cli erase --regions bulk,user --backup unit.bin --report reports/ --operator \"J. Doe\"";
const char *const DumpFooter = "Exit status: 0 dumped, 1 read, file or stdout failed, 2 refused, 3 detection, "
                               "4 library binding.\n"
                               "Example: vorlix-cli dump --output unit.bin; vorlix-cli dump --format bin | xxd";
const char *const RestoreFooter =
    "Exit status: 0 restored and verified, 1 a write or check failed, 2 refused (the file, another unit's\n"
    "backup, pnp without --force), 3 detection, 4 library binding, 128 + N stopped by signal N.\n"
    "Example: vorlix-cli restore unit.bin --regions pnp,bulk,user --force";
const char *const VerifyFooter = "Exit status: 0 equal, 1 a byte differs (the first is named) or the read failed, "
                                 "2 the file is refused, 3 detection, 4 library binding.\n"
                                 "Example: vorlix-cli verify unit.bin --regions bulk,user";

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
    bool OtherUnit = false;
    bool DryRun = false;
    std::string Operator;
    std::string Note;
    std::string Asset;
    std::string Verifier;
    std::string Station;
    std::vector<std::string> CommandLine; // as given, the program's name first
};

// A number of seconds, zero or more; anything else (a word, a negative number, NaN) is refused.
// A number beyond what a double holds, and "inf", wait for ever.
bool ParseWait(const std::string &text, TWaitTime &wait) {
    if (text.empty())
        return true;
    errno = 0;
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || std::isnan(seconds) || seconds < 0)
        return false;
    if (std::isinf(seconds) || (errno == ERANGE && seconds > 1))
        wait.Forever = true;
    else
        wait.Seconds = errno == ERANGE ? 0 : seconds;
    return true;
}

// With the item that is not a region named in the error.
bool ParseRegions(const std::string &text, TRegionSet &regions, std::string &error) {
    std::string badItem;
    const std::optional<TRegionSet> parsed = ParseRegionList(text, badItem);
    if (parsed)
        regions = *parsed;
    else
        error = RegionListError(badItem);
    return parsed.has_value();
}

// What the record says of the request: the station's settings are read here, before the
// device is touched, and a bad file refused (false, the reason on stderr).
bool Record(const TArguments &arguments, TRecordDetails &record) {
    std::string problem;
    const std::optional<TStationSettings> station = LoadStationSettings(arguments.Station, problem);
    if (!station) {
        std::fprintf(stderr, "vorlix-cli: %s. Nothing was written.\n", problem.c_str());
        return false;
    }
    record.CommandLine = arguments.CommandLine;
    record.Operator = arguments.Operator.empty() ? station->Operator : arguments.Operator;
    record.Note = arguments.Note;
    record.AssetTag = arguments.Asset;
    record.Verifier = arguments.Verifier;
    record.Station = *station;
    record.Json = arguments.Json;
    return true;
}

// The record or the verdict alone on stdout; what goes there otherwise goes to stderr.
void KeepStdoutForJson(const TArguments &arguments) {
    if (arguments.Json)
        KeepStdoutForTheDocument();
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

int Dump(const TArguments &arguments, bool formatGiven) {
    TDumpOptions options;
    options.OutputPath = arguments.Output;
    options.Json = arguments.Json;
    options.FormatGiven = formatGiven;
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
    std::string error;
    if (regionsGiven && !ParseRegions(arguments.Regions, options.Regions, error))
        return UsageError(error);
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.WaitGiven = !arguments.Wait.empty();
    options.BackupPath = arguments.Backup;
    options.Overwrite = arguments.Overwrite;
    options.ReportPath = arguments.Report;
    options.Repeat = arguments.Repeat;
    options.DryRun = arguments.DryRun;
    if (!PlugAndPlayAllowed(arguments, options.Regions, "erasing") || !Record(arguments, options.Record))
        return ExitUsage;
    KeepStdoutForJson(arguments);
    // The destinations are checked by the command, before the device is touched.
    return RunErase(options);
}

int Restore(const TArguments &arguments, bool regionsGiven) {
    TRestoreOptions options;
    if (arguments.ImageFile.empty())
        return UsageError("restore takes one image file");
    options.ImagePath = arguments.ImageFile;
    if (!regionsGiven)
        return UsageError("restore needs --regions");
    std::string error;
    if (!ParseRegions(arguments.Regions, options.Regions, error))
        return UsageError(error);
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.ReportPath = arguments.Report;
    options.OtherUnit = arguments.OtherUnit;
    options.DryRun = arguments.DryRun;
    if (!PlugAndPlayAllowed(arguments, options.Regions, "restoring") || !Record(arguments, options.Record))
        return ExitUsage;
    KeepStdoutForJson(arguments);
    return RunRestore(options);
}

int Verify(const TArguments &arguments, bool regionsGiven) {
    TVerifyOptions options;
    if (arguments.ImageFile.empty())
        return UsageError("verify takes one image file");
    options.ImagePath = arguments.ImageFile;
    std::string error;
    if (regionsGiven && !ParseRegions(arguments.Regions, options.Regions, error))
        return UsageError(error);
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.Json = arguments.Json;
    KeepStdoutForJson(arguments);
    return RunVerify(options);
}

// The option of every command that waits for its device.
void AddWaitOption(CLI::App &command, TArguments &arguments) {
    command
        .add_option("--wait", arguments.Wait,
                    "Retry detection every half second for up to SECONDS (default 0: no retry; inf: for ever).")
        ->type_name("SECONDS");
}

// What the report records besides the device's part.
void AddRecordOptions(CLI::App &command, TArguments &arguments) {
    command.add_flag("--dry-run", arguments.DryRun,
                     "Check the device, the files and the request and say what would be written; write nothing.");
    command.add_option("--operator", arguments.Operator, "Record NAME as the operator in the report.")
        ->type_name("NAME");
    command.add_option("--note", arguments.Note, "Record TEXT as a note in the report.")->type_name("TEXT");
    command.add_option("--asset", arguments.Asset, "Record TAG as the unit's asset tag in the report.")
        ->type_name("TAG");
    command.add_option("--verifier", arguments.Verifier, "Record NAME as who verified the sanitization.")
        ->type_name("NAME");
    command
        .add_option("--station", arguments.Station,
                    "Read the station's settings (organisation, location, operator, journal_folder) from FILE "
                    "instead of the default place.")
        ->type_name("FILE");
    command.add_flag("--json", arguments.Json,
                     "Print the finished record (or the dry run's plan) as one JSON document on stdout; the "
                     "progress goes to stderr.");
}

void AddRegionsOption(CLI::App &command, TArguments &arguments, CLI::Option *&regions, const char *defaults) {
    regions = command
                  .add_option("--regions", arguments.Regions,
                              std::string("Regions, comma-separated: pnp, bulk, serial, user (") + defaults + ").")
                  ->type_name("LIST");
}

void AddForceOption(CLI::App &command, TArguments &arguments) {
    command.add_flag("--force", arguments.Force, "Allow writing the Plug and Play region (pnp).");
}

void AddReportOption(CLI::App &command, TArguments &arguments) {
    command
        .add_option("--report", arguments.Report,
                    "Write a JSON report to the new file PATH (never replaced); for a folder (or PATH/), a new file "
                    "named from the serial text, the command and the start time.")
        ->type_name("PATH");
}

// The command first, whatever came before it: options may be given before the command name.
// The command is the first argument that is not an option; nothing when there is none.
// An option given as "--name VALUE" is skipped with its value, so that "--regions bulk erase"
// finds erase.
std::optional<std::size_t> CommandPosition(const std::vector<std::string> &arguments) {
    static const char *const OptionsWithValues[] = {"--wait",     "--output", "--format", "--regions",
                                                    "--backup",   "--report", "--operator", "--note",
                                                    "--asset",    "--verifier", "--station"};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--")
            return std::nullopt;
        if (arguments[i].empty() || arguments[i][0] != '-')
            return i;
        if (std::find(std::begin(OptionsWithValues), std::end(OptionsWithValues), arguments[i]) !=
            std::end(OptionsWithValues))
            ++i;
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
        if (!HasArgument(arguments, "--help") && !HasArgument(arguments, "-h") &&
            !HasArgument(arguments, "--help-all")) {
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
    app.set_help_all_flag("--help-all", "Print the help of every command and exit.");
    app.set_version_flag("--version", std::string("vorlix-cli ") + VorlixVersion, "Display version information.");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // A command's unknown option goes to the top, which names it in its error.
    app.fallthrough();
    app.get_formatter()->column_width(34);
    TArguments values;
    CLI::Option *eraseRegions = nullptr;
    CLI::Option *restoreRegions = nullptr;
    CLI::Option *verifyRegions = nullptr;
    values.CommandLine = given;

    // Only the commands named on the command line are set up (all of them for the top-level help):
    // the parser enters a command only at its name, and setting up every option of every command
    // would be most of the start-up of a short command such as info.
    const bool allCommands = !position || HasArgument(arguments, "--help-all");
    const auto named = [&](const char *name) { return allCommands || HasArgument(arguments, name); };

    CLI::App *info =
        named("info") ? app.add_subcommand("info", "the device's name, serial number and EEPROM mode") : nullptr;
    if (info != nullptr) {
        info->add_flag("--json", values.Json, "Print the identity as one JSON object.");
        AddWaitOption(*info, values);
        info->footer(InfoFooter);
    }

    CLI::App *erase =
        named("erase") ? app.add_subcommand("erase", "four passes over each chosen region, each read back") : nullptr;
    if (erase != nullptr) {
        AddRegionsOption(*erase, values, eraseRegions, "default bulk,user");
        AddForceOption(*erase, values);
        erase
            ->add_option("--backup", values.Backup,
                         "Before the first write, save the whole EEPROM to FILE, read back from disk; for a folder (or "
                         "FILE/), a new file named as the reports are. Default: none.")
            ->type_name("FILE");
        erase->add_flag("--overwrite", values.Overwrite, "Let --backup replace an existing regular file.");
        AddReportOption(*erase, values);
        AddWaitOption(*erase, values);
        erase->add_flag("--repeat", values.Repeat,
                        "Batch: after each device, wait for it to be unplugged and for the next one (for ever unless "
                        "--wait is given).");
        AddRecordOptions(*erase, values);
        erase->footer(EraseFooter);
    }

    CLI::App *dump = named("dump") ? app.add_subcommand("dump", "the whole EEPROM, as hex or raw bytes") : nullptr;
    CLI::Option *format = nullptr;
    if (dump != nullptr) {
        dump->add_option("--output", values.Output,
                         "Write the dump to FILE (atomically) or to - (stdout) instead of the dump line on stdout.")
            ->type_name("FILE");
        format = dump->add_option("--format", values.Format,
                                  "bin (8192 raw bytes; the default with --output; on stdout only when it is no "
                                  "terminal) or hex (the dump line).")
                     ->type_name("FORMAT");
        dump->add_flag("--json", values.Json,
                       "Print one JSON object: the device, the bytes as hex and their SHA-256 (to --output FILE "
                       "when given).");
        AddWaitOption(*dump, values);
        dump->footer(DumpFooter);
    }

    CLI::App *restore =
        named("restore") ? app.add_subcommand("restore", "chosen regions written back from an image file") : nullptr;
    if (restore != nullptr) {
        restore->add_option("file", values.ImageFile, "An image of 8192 bytes, such as a backup.")->type_name("FILE");
        AddRegionsOption(*restore, values, restoreRegions, "required");
        AddForceOption(*restore, values);
        restore->add_flag("--other-unit", values.OtherUnit,
                          "Write a backup whose serial region differs from the device's (another unit's, or this "
                          "unit's after its serial region was erased).");
        AddReportOption(*restore, values);
        AddWaitOption(*restore, values);
        AddRecordOptions(*restore, values);
        restore->footer(RestoreFooter);
    }

    CLI::App *verify =
        named("verify") ? app.add_subcommand("verify", "the device compared with an image file") : nullptr;
    if (verify != nullptr) {
        verify->add_option("file", values.ImageFile, "An image of 8192 bytes, such as a backup.")->type_name("FILE");
        AddRegionsOption(*verify, values, verifyRegions, "default: the whole EEPROM");
        verify->add_flag("--json", values.Json,
                         "Print the verdict as one JSON object: the regions compared, the first differing byte and "
                         "how many differ.");
        AddWaitOption(*verify, values);
        verify->footer(VerifyFooter);
    }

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
    int status = ExitUsage;
    const auto parsed = [](const CLI::App *command) { return command != nullptr && command->parsed(); };
    if (parsed(info))
        status = Info(values);
    else if (parsed(erase))
        status = Erase(values, eraseRegions->count() > 0);
    else if (parsed(dump))
        status = Dump(values, format->count() > 0);
    else if (parsed(restore))
        status = Restore(values, restoreRegions->count() > 0);
    else if (parsed(verify))
        status = Verify(values, verifyRegions->count() > 0);
    // Whatever the command did, a stdout that could not be written is a failure of its own.
    if (OutputFailed()) {
        std::fprintf(stderr, "vorlix-cli: %s\n", OutputFailure().c_str());
        if (status == ExitDone)
            status = ExitFailed;
    }
    return status;
}

int CliMain(const std::vector<std::string> &arguments) {
    // Before anything else loads: no library of this process comes from the working directory.
    RestrictLibrarySearchToSafePlaces();
    return RunCli(arguments);
}
