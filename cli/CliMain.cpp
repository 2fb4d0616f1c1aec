/*
 * Entry point of the command-line tool: it sets up a CLI11 parser for the commands named on the
 * line, finds the command, runs it and turns its result into an exit status. It first scans the
 * arguments to find the command and moves it to the front, so options may come before the command
 * name. It then parses and dispatches to one Run* function, whose options are built from a single
 * TArguments that every command's options write into. TCommandLine owns the parser and the
 * pointers to the commands it set up; a null pointer means that command was not set up. The
 * library search is restricted before anything runs, stop handlers are installed only after a
 * successful parse, and a failed stdout turns a done status into failed.
 */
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
#include <memory>
#include <optional>

namespace {

const char *const Description =
    "Erases regions of the EEPROM of a TARQO USB device, shows its identity, dumps, backs up and restores it.";

// Printed at the end of the top-level help; it gives the exit statuses shared by every command.
const char *const Footer = "vorlix-cli COMMAND --help lists a command's options, its exit statuses and an example.\n"
                           "Exit status: 0 done, 1 failed, 2 usage or refused (nothing written), 3 detection,\n"
                           "4 library binding, 128 + N stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).";

// IsCommandName uses this list to tell an unknown word from a command before parsing; a subcommand
// missing here would be called unknown.
const char *const CommandNames[] = {"info", "erase", "dump", "restore", "verify", "check-records", "certificate"};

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
const char *const CheckRecordsFooter =
    "Exit status: 0 every report and line holds, 1 a report changed, missing or not in the journal, a line\n"
    "missing, changed or torn (each is named), 2 the folder is not there.\n"
    "Example: vorlix-cli check-records reports/";
const char *const CertificateFooter =
    "Exit status: 0 written, 1 the file could not be written, 2 refused (a report that is not a finished\n"
    "record, or one changed since its journal line; a destination that cannot be written).\n"
    "Example: vorlix-cli certificate reports/5A17-0C93-21E4-7B08_erase_20261216T135007.123Z.json --output "
    "cert.html";

// Every refusal made while reading the command line goes through here and exits with ExitUsage
// (2).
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
    std::string RecordsFolder; // check-records
    std::string ReportFile;    // certificate
    bool OtherUnit = false;
    bool DryRun = false;
    std::string Operator;
    std::string Note;
    std::string Asset;
    std::string Verifier;
    std::string Station;
    bool NoSystemLog = false;
    std::vector<std::string> CommandLine; // as given, the program's name first
};

// A number of seconds, zero or more; anything else (a word, a negative number, NaN) is refused.
// A number beyond what a double holds, and "inf", wait for ever.
bool ParseWait(const std::string &text, TWaitTime &wait) {
    // An absent --wait leaves the wait as its default.
    if (text.empty())
        return true;
    // strtod sets errno only on a range error, so a value left over from earlier would otherwise
    // be read as one.
    errno = 0;
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // "3x" is refused because characters are left after the number; "nan" is refused by isnan, and
    // "-1" by the sign test.
    if (end == text.c_str() || *end != '\0' || std::isnan(seconds) || seconds < 0)
        return false;
    // "inf" or an overflow such as "1e999" waits for ever; an underflow such as "1e-999" also sets
    // ERANGE but is at most 1, so it becomes 0 seconds.
    if (std::isinf(seconds) || (errno == ERANGE && seconds > 1))
        wait.Forever = true;
    else
        wait.Seconds = errno == ERANGE ? 0 : seconds;
    return true;
}

// With the item that is not a region named in the error.
bool ParseRegions(const std::string &text, TRegionSet &regions, std::string &error) {
    std::string badItem;
    // On failure the region set is left as it was and the error names the bad item.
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
    // An empty Station means the default place, as the --station help says. A bad settings file
    // refuses the request here, before the device is opened.
    const std::optional<TStationSettings> station = LoadStationSettings(arguments.Station, problem);
    if (!station) {
        std::fprintf(stderr, "vorlix-cli: %s. Nothing was written.\n", problem.c_str());
        return false;
    }
    record.CommandLine = arguments.CommandLine;
    // An operator given on the command line wins; otherwise the station's operator is recorded.
    record.Operator = arguments.Operator.empty() ? station->Operator : arguments.Operator;
    record.Note = arguments.Note;
    record.AssetTag = arguments.Asset;
    record.Verifier = arguments.Verifier;
    record.Station = *station;
    record.Json = arguments.Json;
    // The system log entry is made unless --no-syslog was given.
    record.SystemLog = !arguments.NoSystemLog;
    return true;
}

// The record or the verdict alone on stdout; what goes there otherwise goes to stderr.
void KeepStdoutForJson(const TArguments &arguments) {
    if (arguments.Json)
        KeepStdoutForTheDocument();
}

// The Plug and Play region holds what the unit needs to work; it is written only on purpose.
bool PlugAndPlayAllowed(const TArguments &arguments, const TRegionSet &regions, const char *verb) {
    // Allowed when pnp is not among the regions or when --force is given; otherwise the refusal is
    // printed here and the caller exits with ExitUsage.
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

// formatGiven tells whether --format was on the line, since Format defaults to "bin" and that
// value alone cannot show it.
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

// Every check here (regions, wait, pnp, station settings) comes before RunErase, so a refusal
// exits 2 with nothing written.
int Erase(const TArguments &arguments, bool regionsGiven) {
    TEraseOptions options;
    // Without --regions the default set is used; with it, the parsed list replaces the default
    // entirely.
    options.Regions = DefaultRegions();
    std::string error;
    if (regionsGiven && !ParseRegions(arguments.Regions, options.Regions, error))
        return UsageError(error);
    if (!ParseWait(arguments.Wait, options.Wait))
        return UsageError("--wait takes a number of seconds");
    // Separates no --wait from an explicit "--wait 0": with --repeat, no --wait means waiting for
    // ever for the next device.
    options.WaitGiven = !arguments.Wait.empty();
    options.BackupPath = arguments.Backup;
    options.Overwrite = arguments.Overwrite;
    options.ReportPath = arguments.Report;
    options.Repeat = arguments.Repeat;
    options.DryRun = arguments.DryRun;
    if (!PlugAndPlayAllowed(arguments, options.Regions, "erasing") || !Record(arguments, options.Record))
        return ExitUsage;
    // The journal goes to the folder the station settings name, so Record must succeed first.
    options.JournalFolder = options.Record.Station.JournalFolder;
    KeepStdoutForJson(arguments);
    // The destinations are checked by the command, before the device is touched.
    return RunErase(options);
}

int Restore(const TArguments &arguments, bool regionsGiven) {
    TRestoreOptions options;
    if (arguments.ImageFile.empty())
        return UsageError("restore takes one image file");
    options.ImagePath = arguments.ImageFile;
    // Unlike erase, restore has no default regions, so an image is never written to regions the
    // user did not name.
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
    options.JournalFolder = options.Record.Station.JournalFolder;
    KeepStdoutForJson(arguments);
    return RunRestore(options);
}

int CheckRecords(const TArguments &arguments) {
    if (arguments.RecordsFolder.empty())
        return UsageError("check-records takes one folder");
    return RunCheckRecords({arguments.RecordsFolder});
}

int Certificate(const TArguments &arguments) {
    if (arguments.ReportFile.empty())
        return UsageError("certificate takes one report file");
    if (arguments.Output.empty())
        return UsageError("certificate needs --output FILE.html");
    return RunCertificate({arguments.ReportFile, arguments.Output});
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
    // "--wait" takes a value, so ScanArguments steps over its SECONDS when it comes before the
    // command.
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
    command.add_flag("--no-syslog", arguments.NoSystemLog,
                     "Make no entry in the system log (syslog; on Windows the Application event log).");
}

void AddRegionsOption(CLI::App &command, TArguments &arguments, CLI::Option *&regions, const char *defaults) {
    // The option is handed back so the dispatch can later tell from its count whether --regions
    // was given.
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
                    "named from the serial text, the command and the start time; - prints it on stdout.")
        ->type_name("PATH");
}

// What the command line holds: the top level, and the commands set up in the order the help
// lists them (a command not set up stays null).
struct TCommandLine {
    // named decides for each command whether it is set up; a command not set up keeps a null
    // pointer and declares no options.
    explicit TCommandLine(TArguments &values, const std::function<bool(const char *)> &named);

    CLI::App App{Description, "vorlix-cli"};
    CLI::App *Info = nullptr;
    CLI::App *Erase = nullptr;
    CLI::App *Dump = nullptr;
    CLI::App *Restore = nullptr;
    CLI::App *Verify = nullptr;
    CLI::App *CheckRecords = nullptr;
    CLI::App *Certificate = nullptr;
    CLI::Option *EraseRegions = nullptr;
    CLI::Option *RestoreRegions = nullptr;
    CLI::Option *VerifyRegions = nullptr;
    CLI::Option *Format = nullptr;
};

TCommandLine::TCommandLine(TArguments &values, const std::function<bool(const char *)> &named) {
    // --help-all is caught below as CallForAllHelp and prints the help of every command set up.
    App.set_help_all_flag("--help-all", "Print the help of every command and exit.");
    App.set_version_flag("--version", std::string("vorlix-cli ") + VorlixVersion + "\n" + VorlixLicenceLine,
                         "Display version information.");
    // An option that takes one value takes it once: a second one is refused, never dropped.
    App.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    // A command's unknown option goes to the top, which names it in its error.
    App.fallthrough();
    // A wider option column so that long option names and their type names line up in the help.
    App.get_formatter()->column_width(34);

    // Each command is added only when named, and its options only with it, so the scan and the
    // parse see only the options of commands set up.
    Info = named("info") ? App.add_subcommand("info", "the device's name, serial number and EEPROM mode") : nullptr;
    if (Info != nullptr) {
        Info->add_flag("--json", values.Json, "Print the identity as one JSON object.");
        AddWaitOption(*Info, values);
        Info->footer(InfoFooter);
    }

    Erase =
        named("erase") ? App.add_subcommand("erase", "four passes over each chosen region, each read back") : nullptr;
    if (Erase != nullptr) {
        AddRegionsOption(*Erase, values, EraseRegions, "default bulk,user");
        AddForceOption(*Erase, values);
        Erase
            ->add_option("--backup", values.Backup,
                         "Before the first write, save the whole EEPROM to FILE, read back from disk; for a folder (or "
                         "FILE/), a new file named as the reports are. Default: none.")
            ->type_name("FILE");
        Erase->add_flag("--overwrite", values.Overwrite, "Let --backup replace an existing regular file.");
        AddReportOption(*Erase, values);
        AddWaitOption(*Erase, values);
        Erase->add_flag("--repeat", values.Repeat,
                        "Batch: after each device, wait for it to be unplugged and for the next one (for ever unless "
                        "--wait is given).");
        AddRecordOptions(*Erase, values);
        Erase->footer(EraseFooter);
    }

    Dump = named("dump") ? App.add_subcommand("dump", "the whole EEPROM, as hex or raw bytes") : nullptr;
    if (Dump != nullptr) {
        Dump->add_option("--output", values.Output,
                         "Write the dump to FILE (atomically) or to - (stdout) instead of the dump line on stdout.")
            ->type_name("FILE");
        // Kept so the dispatch can count whether --format was given.
        Format = Dump->add_option("--format", values.Format,
                                  "bin (8192 raw bytes; the default with --output; on stdout only when it is no "
                                  "terminal) or hex (the dump line).")
                     ->type_name("FORMAT");
        Dump->add_flag("--json", values.Json,
                       "Print one JSON object: the device, the bytes as hex and their SHA-256 (to --output FILE "
                       "when given).");
        AddWaitOption(*Dump, values);
        Dump->footer(DumpFooter);
    }

    Restore =
        named("restore") ? App.add_subcommand("restore", "chosen regions written back from an image file") : nullptr;
    if (Restore != nullptr) {
        Restore->add_option("file", values.ImageFile, "An image of 8192 bytes, such as a backup.")->type_name("FILE");
        AddRegionsOption(*Restore, values, RestoreRegions, "required");
        AddForceOption(*Restore, values);
        Restore->add_flag("--other-unit", values.OtherUnit,
                          "Write a backup whose serial region differs from the device's (another unit's, or this "
                          "unit's after its serial region was erased).");
        AddReportOption(*Restore, values);
        AddWaitOption(*Restore, values);
        AddRecordOptions(*Restore, values);
        Restore->footer(RestoreFooter);
    }

    Verify = named("verify") ? App.add_subcommand("verify", "the device compared with an image file") : nullptr;
    if (Verify != nullptr) {
        Verify->add_option("file", values.ImageFile, "An image of 8192 bytes, such as a backup.")->type_name("FILE");
        AddRegionsOption(*Verify, values, VerifyRegions, "default: the whole EEPROM");
        Verify->add_flag("--json", values.Json,
                         "Print the verdict as one JSON object: the regions compared, the first differing byte and "
                         "how many differ.");
        AddWaitOption(*Verify, values);
        Verify->footer(VerifyFooter);
    }

    CheckRecords =
        named("check-records")
            ? App.add_subcommand("check-records", "every report of a folder checked against its hash-chained journal")
            : nullptr;
    if (CheckRecords != nullptr) {
        CheckRecords->add_option("folder", values.RecordsFolder, "The folder of the reports and their journal.jsonl.")
            ->type_name("FOLDER");
        CheckRecords->footer(CheckRecordsFooter);
    }

    Certificate =
        named("certificate")
            ? App.add_subcommand("certificate", "a printable certificate of sanitization of a finished report")
            : nullptr;
    if (Certificate != nullptr) {
        Certificate->add_option("report", values.ReportFile, "A finished erase or restore report (JSON).")
            ->type_name("REPORT");
        Certificate
            ->add_option("--output", values.Output,
                         "Write the certificate, one self-contained HTML page, to FILE (atomically); for a folder, a "
                         "new file named after the report.")
            ->type_name("FILE");
        Certificate->footer(CertificateFooter);
    }

    // At most one command; zero is allowed so that --help or --version alone still parse.
    App.require_subcommand(0, 1);
    App.footer(Footer);
    // Kept, not thrown at: the first of them is named in the error below.
    App.allow_extras();
}

// The option of that name ("--note", "-h") as the top level or a command set up declares it.
const CLI::Option *DeclaredOption(const CLI::App &app, const std::string &name) {
    // The top level is searched first, then each command set up, and the first match wins. An
    // option several commands declare (--json, --output) is answered by the first of them.
    if (const CLI::Option *option = app.get_option_no_throw(name))
        return option;
    // With a filter, CLI11 returns every command added, not only the one parsed.
    for (const CLI::App *command : app.get_subcommands([](const CLI::App *) { return true; })) {
        if (const CLI::Option *option = command->get_option_no_throw(name))
            return option;
    }
    return nullptr;
}

// As CLI11 decides it: whether the option takes the argument after it.
bool TakesValue(const CLI::Option &option) {
    // For example, --note expects one item and so takes the next argument; --json is a flag,
    // expects none, and takes nothing.
    return std::min(option.get_type_size_min(), option.get_items_expected_min()) > 0;
}

// The command line read as CLI11 will read it, with the options as they are declared: an
// option that takes a value takes the argument after it, whatever that is, unless the value is
// joined to it (--note=TEXT).
struct TArgumentScan {
    // The command: the first argument that is neither an option nor an option's value; none
    // when there is none before "--".
    std::optional<std::size_t> Command;
    // An option before the command that no command set up declares.
    bool UnknownOptionFirst = false;
    // A value apart from its option that starts with '-': it is far more likely an option
    // than the value (--note $EMPTY --dry-run), so the request is refused.
    std::string OptionAsValue;
};

// For example, in "vorlix-cli --note x erase", --note takes "x", so the command found is "erase"
// rather than "x".
TArgumentScan ScanArguments(const std::vector<std::string> &arguments, const CLI::App &app) {
    TArgumentScan scan;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Everything after "--" is positional, so no command is looked for beyond it.
        if (argument == "--")
            break;
        // An empty argument counts as a word and may be taken as the command, which is then
        // refused as unknown.
        if (argument.empty() || argument[0] != '-') {
            if (!scan.Command)
                scan.Command = i;
            continue;
        }
        std::string name, value;
        bool joined = false;
        // "--note=T" splits into "note" and "T", and the '=' marks it joined; "-hx" splits into
        // "h" and "x", and a non-empty rest marks it joined.
        if (CLI::detail::split_long(argument, name, value)) {
            name = "--" + name;
            joined = argument.find('=') != std::string::npos;
        } else if (CLI::detail::split_short(argument, name, value)) {
            name = "-" + name;
            joined = !value.empty();
        } else {
            // An argument that is neither form, such as a lone "-", is passed over here.
            continue;
        }
        const CLI::Option *option = DeclaredOption(app, name);
        if (option == nullptr) {
            // Only an unknown option before the command is flagged; it may belong to a command not
            // set up and take a value, so the caller rebuilds with every command.
            scan.UnknownOptionFirst = scan.UnknownOptionFirst || !scan.Command;
            continue;
        }
        // An option that takes a value but is the last argument is left for the parser to report.
        if (!TakesValue(*option) || joined || i + 1 == arguments.size())
            continue;
        // The value is consumed here, so it is never taken as the command.
        const std::string &next = arguments[++i];
        // A lone "-" (stdout for --output or --report) is accepted as a value because its length
        // is one; only the first such case is recorded.
        if (scan.OptionAsValue.empty() && next.size() > 1 && next[0] == '-')
            scan.OptionAsValue = name + " is followed by " + next + ", not by its " + option->get_type_name() +
                                 "; a value that starts with '-' is given joined to its option: " + name + "=" + next;
    }
    return scan;
}

bool HasArgument(const std::vector<std::string> &arguments, const char *argument) {
    // Matches whole arguments only, starting after the program's name. A command name given as an
    // option's value (--note erase) also matches, which only sets up one more command.
    return std::find(arguments.begin() + 1, arguments.end(), argument) != arguments.end();
}

// The value option of the parsed command given more than once, if any.
const CLI::Option *RepeatedOption(const CLI::App &app) {
    // Without a filter only the parsed command is searched. Because a repeated option throws, this
    // turns the parser's message into one that names the option.
    for (const CLI::App *command : app.get_subcommands()) {
        for (const CLI::Option *option : command->get_options()) {
            if (TakesValue(*option) && option->count() > 1)
                return option;
        }
    }
    return nullptr;
}

} // namespace

int RunCli(const std::vector<std::string> &given) {
    if (given.empty())
        return UsageError("no command given");
    TArguments values;
    values.CommandLine = given;

    // Only the commands named on the command line are set up: the parser enters a command only
    // at its name, and setting up every option of every command would be most of the start-up
    // of a short command such as info. All of them are, for the help of every command, and
    // where an option before the command may be another command's (so that its value is known).
    bool allCommands = HasArgument(given, "--help-all");
    // The lambda reads allCommands by reference, so setting it to true and building a new
    // TCommandLine sets up every command.
    const auto named = [&](const char *name) { return allCommands || HasArgument(given, name); };
    auto commandLine = std::make_unique<TCommandLine>(values, named);
    // With "--report out.json info", --report is unknown to info alone, so the line is rebuilt
    // with every command and scanned again. "out.json" is then read as the value of --report, not
    // as the command.
    TArgumentScan scan = ScanArguments(given, commandLine->App);
    if (scan.UnknownOptionFirst && !allCommands) {
        allCommands = true;
        commandLine = std::make_unique<TCommandLine>(values, named);
        scan = ScanArguments(given, commandLine->App);
    }

    // The command first, whatever came before it: options may be given before the command name.
    std::vector<std::string> arguments = given;
    // No command: --version is answered by hand, and help needs every command set up so the
    // top-level help lists them all.
    if (!scan.Command) {
        if (HasArgument(arguments, "--version")) {
            std::printf("vorlix-cli %s\n%s\n", VorlixVersion, VorlixLicenceLine);
            return ExitDone;
        }
        if (!HasArgument(arguments, "--help") && !HasArgument(arguments, "-h") &&
            !HasArgument(arguments, "--help-all")) {
            // The first argument longer than one character that is not "--" is named, for example
            // "no command given before --json".
            const auto option = std::find_if(arguments.begin() + 1, arguments.end(), [](const std::string &argument) {
                return argument.size() > 1 && argument != "--";
            });
            return UsageError(option == arguments.end() ? "no command given" : "no command given before " + *option);
        }
        if (!allCommands) {
            allCommands = true;
            commandLine = std::make_unique<TCommandLine>(values, named);
        }
    } else {
        const std::size_t position = *scan.Command;
        // A word that is not a command, such as a value whose option was not recognised, is
        // refused here before parsing.
        if (!IsCommandName(arguments[position]))
            return UsageError("unknown command '" + arguments[position] + "'");
        if (!scan.OptionAsValue.empty())
            return UsageError(scan.OptionAsValue);
        // The command moves to just after the program's name and the earlier options follow it.
        // For example, {prog, --json, info} becomes {prog, info, --json}, so info's own options
        // are read by info.
        std::rotate(arguments.begin() + 1, arguments.begin() + static_cast<std::ptrdiff_t>(position),
                    arguments.begin() + static_cast<std::ptrdiff_t>(position) + 1);
    }

    CLI::App &app = commandLine->App;
    // The pointers stay valid while arguments lives, which covers the parse below.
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
        // A value option given twice is named plainly; any other parse error keeps CLI11's
        // message.
        if (const CLI::Option *repeated = RepeatedOption(app))
            return UsageError(repeated->get_name() + " is given more than once; it takes one " +
                              repeated->get_type_name());
        return UsageError(error.what());
    }
    // Unknown arguments are kept by allow_extras and show up here; only the first is named, as an
    // option when it starts with '-' and is longer than one character.
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
        const std::string &extra = extras.front();
        return UsageError(extra.size() > 1 && extra[0] == '-' ? "unknown option '" + extra + "'"
                                                              : "unexpected argument '" + extra + "'");
    }

    // Installed only once a command is about to run; help, version and refusals return before
    // this.
    InstallStopHandlers();
    // Stays ExitUsage if no command set up was parsed.
    int status = ExitUsage;
    const auto parsed = [](const CLI::App *command) { return command != nullptr && command->parsed(); };
    // Each Regions or Format option pointer is set whenever its command is set up, so it is
    // non-null when that command is parsed.
    if (parsed(commandLine->Info))
        status = Info(values);
    else if (parsed(commandLine->Erase))
        status = Erase(values, commandLine->EraseRegions->count() > 0);
    else if (parsed(commandLine->Dump))
        status = Dump(values, commandLine->Format->count() > 0);
    else if (parsed(commandLine->Restore))
        status = Restore(values, commandLine->RestoreRegions->count() > 0);
    else if (parsed(commandLine->Verify))
        status = Verify(values, commandLine->VerifyRegions->count() > 0);
    else if (parsed(commandLine->CheckRecords))
        status = CheckRecords(values);
    else if (parsed(commandLine->Certificate))
        status = Certificate(values);
    // Whatever the command did, a stdout that could not be written is a failure of its own.
    if (OutputFailed()) {
        // The reason stdout could not be written is printed on stderr, and a status that was done
        // becomes failed.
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
