#include "CliMain.h"

#include "CliVersion.h"
#include "Commands.h"
#include "ConsoleOutput.h"
#include "ExitStatus.h"
#include "StopSignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

const char *const Description =
    "Erases regions of the EEPROM of a TARQO USB device, shows its identity, dumps, backs up and restores it.\n"
    "\n"
    "Commands:\n"
    "  info      the device's name, serial number and EEPROM mode\n"
    "  erase     four passes over each chosen region, each read back\n"
    "  dump      the whole EEPROM, as hex or raw bytes\n"
    "  restore   chosen regions written back from an image file\n"
    "  verify    the device compared with an image file\n"
    "\n"
    "vorlix-cli COMMAND --help lists a command's options.";

int UsageError(const std::string &message) {
    std::fprintf(stderr, "vorlix-cli: %s\nTry 'vorlix-cli --help'.\n", message.c_str());
    return ExitUsage;
}

std::string Text(const QString &text) { return text.toStdString(); }

const QCommandLineOption WaitOption("wait", "Retry detection every half second for up to <seconds>.", "seconds");
const QCommandLineOption JsonOption("json", "Print the identity as one JSON object.");
const QCommandLineOption OutputOption("output", "Write the dump to <file> (atomically) instead of stdout.", "file");
const QCommandLineOption FormatOption("format", "Format of the --output file: bin (8192 raw bytes, default) or hex.",
                                      "format", "bin");
const QCommandLineOption RegionsOption("regions", "Regions, comma-separated: pnp, bulk, serial, user.", "list");
const QCommandLineOption ForceOption("force", "Allow writing the Plug and Play region (pnp).");
const QCommandLineOption BackupOption("backup",
                                      "Before the first write, save the whole EEPROM to <file>; for a folder, a "
                                      "file named as the reports are.",
                                      "file");
const QCommandLineOption OverwriteOption("overwrite", "Let --backup replace an existing file.");
const QCommandLineOption ReportOption("report",
                                      "Write a JSON report to <path>; for a folder, a file named from the serial "
                                      "text and the start time.",
                                      "path");
const QCommandLineOption OtherUnitOption("other-unit",
                                         "Restore a backup whose serial region is not this device's.");
const QCommandLineOption DryRunOption("dry-run", "Check the device, the files and the request; write nothing.");
const QCommandLineOption OperatorOption("operator", "Name the operator in the report.", "name");
const QCommandLineOption NoteOption("note", "Add a note to the report.", "text");
const QCommandLineOption RepeatOption("repeat",
                                      "Batch: after each device, wait for it to be unplugged and for the next one.");

bool ParseWait(const QCommandLineParser &parser, TWaitTime &wait) {
    if (!parser.isSet(WaitOption))
        return true;
    bool ok = false;
    wait.Seconds = parser.value(WaitOption).toDouble(&ok);
    return ok && wait.Seconds >= 0;
}

std::string BadRegion;

bool ParseRegions(const QCommandLineParser &parser, TRegionSet &regions) {
    if (!parser.isSet(RegionsOption))
        return true;
    const std::optional<TRegionSet> parsed = ParseRegionList(Text(parser.value(RegionsOption)), BadRegion);
    if (parsed)
        regions = *parsed;
    return parsed.has_value();
}

// The Plug and Play region holds what the unit needs to work; it is written only on purpose.
bool PlugAndPlayAllowed(const QCommandLineParser &parser, const TRegionSet &regions, const char *verb) {
    if (regions.count(TRegionBox::PlugAndPlay) == 0 || parser.isSet(ForceOption))
        return true;
    std::fprintf(stderr,
                 "vorlix-cli: %s the Plug and Play region (pnp) may make the unit stop working; add --force to do it "
                 "anyway. Nothing was written.\n",
                 verb);
    return false;
}

std::vector<std::string> CommandLine;

TRecordDetails Record(const QCommandLineParser &parser) {
    return {CommandLine, Text(parser.value(OperatorOption)), Text(parser.value(NoteOption))};
}

int Info(const QCommandLineParser &parser) {
    TInfoOptions options;
    options.Json = parser.isSet(JsonOption);
    if (!ParseWait(parser, options.Wait))
        return UsageError("--wait takes a number of seconds");
    return RunInfo(options);
}

int Dump(const QCommandLineParser &parser) {
    TDumpOptions options;
    options.OutputPath = Text(parser.value(OutputOption));
    options.FormatGiven = parser.isSet(FormatOption);
    const QString format = parser.value(FormatOption);
    if (format != "bin" && format != "hex")
        return UsageError("--format is bin or hex");
    options.Format = format == "hex" ? TDumpFormat::Hex : TDumpFormat::Binary;
    if (!ParseWait(parser, options.Wait))
        return UsageError("--wait takes a number of seconds");
    return RunDump(options);
}

int Erase(const QCommandLineParser &parser) {
    TEraseOptions options;
    options.Regions = DefaultRegions();
    if (!ParseRegions(parser, options.Regions))
        return UsageError(RegionListError(BadRegion));
    if (!ParseWait(parser, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.BackupPath = Text(parser.value(BackupOption));
    options.Overwrite = parser.isSet(OverwriteOption);
    options.ReportPath = Text(parser.value(ReportOption));
    options.Repeat = parser.isSet(RepeatOption);
    options.WaitGiven = parser.isSet(WaitOption);
    options.DryRun = parser.isSet(DryRunOption);
    options.Record = Record(parser);
    if (!PlugAndPlayAllowed(parser, options.Regions, "erasing"))
        return ExitUsage;
    return RunErase(options);
}

int Restore(const QCommandLineParser &parser) {
    TRestoreOptions options;
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2)
        return UsageError("restore takes one image file");
    options.ImagePath = Text(arguments[1]);
    if (!parser.isSet(RegionsOption))
        return UsageError("restore needs --regions");
    if (!ParseRegions(parser, options.Regions))
        return UsageError(RegionListError(BadRegion));
    if (!ParseWait(parser, options.Wait))
        return UsageError("--wait takes a number of seconds");
    options.ReportPath = Text(parser.value(ReportOption));
    options.OtherUnit = parser.isSet(OtherUnitOption);
    options.DryRun = parser.isSet(DryRunOption);
    options.Record = Record(parser);
    if (!PlugAndPlayAllowed(parser, options.Regions, "restoring"))
        return ExitUsage;
    return RunRestore(options);
}

int Verify(const QCommandLineParser &parser) {
    TVerifyOptions options;
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2)
        return UsageError("verify takes one image file");
    options.ImagePath = Text(arguments[1]);
    if (!ParseRegions(parser, options.Regions))
        return UsageError(RegionListError(BadRegion));
    if (!ParseWait(parser, options.Wait))
        return UsageError("--wait takes a number of seconds");
    return RunVerify(options);
}

struct TCommand {
    const char *Name;
    const char *Synopsis;
    QList<QCommandLineOption> Options;
    int (*Run)(const QCommandLineParser &parser);
};

const TCommand *FindCommand(const QString &name) {
    static const TCommand Commands[] = {
        {"info", "info [--json] [--wait SECONDS]", {JsonOption, WaitOption}, Info},
        {"erase",
         "erase [--regions LIST] [--force] [--backup FILE [--overwrite]] [--report PATH] [--wait SECONDS] [--repeat] "
         "[--dry-run] [--operator NAME] [--note TEXT]",
         {RegionsOption, ForceOption, BackupOption, OverwriteOption, ReportOption, WaitOption, RepeatOption,
          DryRunOption, OperatorOption, NoteOption},
         Erase},
        {"dump", "dump [--output FILE] [--format hex|bin] [--wait SECONDS]", {OutputOption, FormatOption, WaitOption},
         Dump},
        {"restore",
         "restore FILE --regions LIST [--force] [--other-unit] [--report PATH] [--wait SECONDS] [--dry-run] "
         "[--operator NAME] [--note TEXT]",
         {RegionsOption, ForceOption, OtherUnitOption, ReportOption, WaitOption, DryRunOption, OperatorOption,
          NoteOption},
         Restore},
        {"verify", "verify FILE [--regions LIST] [--wait SECONDS]", {RegionsOption, WaitOption}, Verify},
    };
    for (const TCommand &command : Commands) {
        if (name == command.Name)
            return &command;
    }
    return nullptr;
}

} // namespace

int CliMain(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("vorlix-cli");
    QCoreApplication::setApplicationVersion(VorlixVersion);
    InstallStopHandlers();
    for (int i = 0; i < argc; ++i)
        CommandLine.emplace_back(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument("command", "info, erase, dump or restore");
    const QStringList arguments = QCoreApplication::arguments();
    // A first pass finds the command; its options are not known yet.
    parser.parse(arguments);
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        if (parser.isSet(versionOption))
            parser.showVersion();
        if (parser.isSet(helpOption))
            parser.showHelp(ExitDone);
        return UsageError(parser.unknownOptionNames().isEmpty() ? "no command given"
                                                                : "no command given before --" +
                                                                      Text(parser.unknownOptionNames().first()));
    }
    const TCommand *command = FindCommand(positional.first());
    if (command == nullptr)
        return UsageError("unknown command '" + Text(positional.first()) + "'");

    parser.clearPositionalArguments();
    parser.addPositionalArgument(command->Name, "", command->Synopsis);
    const bool takesFile = std::string(command->Name) == "restore" || std::string(command->Name) == "verify";
    if (takesFile)
        parser.addPositionalArgument("file", "An image of 8192 bytes, such as a backup.");
    parser.addOptions(command->Options);
    if (!parser.parse(arguments))
        return UsageError(Text(parser.errorText()));
    if (parser.isSet(helpOption))
        parser.showHelp(ExitDone);
    if (parser.isSet(versionOption))
        parser.showVersion();
    if (!takesFile && parser.positionalArguments().size() > 1)
        return UsageError("unexpected argument '" + Text(parser.positionalArguments()[1]) + "'");
    int status = command->Run(parser);
    // Whatever the command did, a stdout that could not be written is a failure of its own.
    if (OutputFailed()) {
        std::fprintf(stderr, "vorlix-cli: %s\n", OutputFailure().c_str());
        if (status == ExitDone)
            status = ExitFailed;
    }
    return status;
}
