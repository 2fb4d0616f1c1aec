// The printable certificate of a finished record: every field shown and escaped, one
// self-contained page, absent fields said to be absent, a record that is not a finished one
// (or one changed since its journal line) refused, the file checked and written like any other;
// and printed by a real browser onto one page of A4 and one of Letter with every field on it.

#include "tests/cli/CliFixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <tuple>
#include <vector>
#include <unistd.h>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Lowercase hex SHA-256 of a file's bytes, used to match the digest of the report that the
// certificate shows.
std::string Sha256(const std::string &bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// Contains <, >, &, double and single quotes, so the page must escape every one of them.
const char *const Note = "<script>alert(\"owned\")</script> & rack 4 'bay 2'";

// Makes real records with vorlix-cli and gives the list of texts that every certificate of them
// must contain.
class TCertificateTest : public TCliTest {
protected:
    // A finished erase report made by vorlix-cli on the simulated device, with every field a
    // certificate shows, in a folder of its own with its journal.
    std::string MakeRecord(const std::string &folderName = "records") {
        const std::string folder = Path(folderName);
        fs::create_directory(folder);
        // The station file supplies the organisation and location; the other fields come from
        // options.
        WriteFile(Path("station.json"), R"({"organisation": "Acme Recycling Ltd.", "location": "Hall 3, Bremen"})");
        const TCliResult erase = Run({"erase", "--report", folder, "--station", Path("station.json"), "--operator",
                                      "J. Doe", "--verifier", "R. Roe", "--asset", "INV-0042", "--note", Note});
        EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
        std::string name;
        // The folder also holds journal.jsonl, whose .jsonl extension is not matched, so name ends
        // up as the one report.
        for (const auto &entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".json")
                name = entry.path().filename().string();
        }
        return folder + "/" + name;
    }
    // What every certificate of that record shows, on the page and on paper alike.
    static std::vector<std::string> ShownFields(const QJsonObject &record, const std::string &report) {
        return {"Certificate of Sanitization",
                "Acme Recycling Ltd.",
                "Hall 3, Bremen",
                record["device"].toString().toStdString(),
                KnownSerialText,
                "clear",
                "overwrite",
                "compared with zeros",
                "erased",
                record["start_time"].toString().toStdString(),
                record["end_time"].toString().toStdString(),
                "J. Doe",
                "R. Roe",
                "INV-0042",
                record["record_id"].toString().toStdString(),
                fs::path(report).filename().string(),
                Sha256(ReadFile(report)),
                "journal.jsonl, line 1",
                "Signature"};
    }
};

TEST_F(TCertificateTest, ShowsEveryFieldOfTheRecordEscapedOnOneSelfContainedPage) {
    const std::string report = MakeRecord();
    const QJsonObject record = ReadJson(report);
    const TCliResult made = Run({"certificate", report, "--output", Path("cert.html")});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    // Stdout names the report's file name, not its full path, and then the output path.
    EXPECT_EQ(made.Out,
              "Certificate of " + fs::path(report).filename().string() + " written to " + Path("cert.html") + "\n");
    const std::string html = ReadFile(Path("cert.html"));

    std::vector<std::string> texts = ShownFields(record, report);
    texts.insert(texts.end(), {"each region read back after its last pass and compared with zeros",
                               "EEPROM, 8192 bytes", "bulk, user"});
    for (const std::string &text : texts)
        EXPECT_NE(html.find(text), std::string::npos) << text;
    // The note is text, never markup.
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;owned&quot;)&lt;/script&gt; &amp; rack 4 &#39;bay 2&#39;"),
              std::string::npos);
    // Nothing that runs, nothing from outside.
    for (const char *outside : {"<script", "src=", "href=", "url(", "@import", "http:", "https:", "<link", "<img"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    // An @page rule must be there for the printed layout.
    EXPECT_NE(html.find("@page"), std::string::npos);
}

TEST_F(TCertificateTest, AbsentFieldsAreSaidToBeAbsentAndNoJournalIsNamedAsNone) {
    const std::string report = MakeRecord();
    QJsonObject record = ReadJson(report);
    // Drops every optional field and the sanitization object, so the certificate has to fall back
    // for each.
    for (const char *key : {"organisation", "location", "asset_tag", "verifier", "operator", "note", "sanitization"})
        record.remove(key);
    // The bare record is written outside the records folder, so no journal holds it.
    const std::string bare = Path("bare.json");
    WriteFile(bare, QJsonDocument(record).toJson().toStdString());
    ASSERT_EQ(Run({"certificate", bare, "--output", Path("bare.html")}).ExitCode, 0);
    const std::string html = ReadFile(Path("bare.html"));
    EXPECT_NE(html.find("not in a journal"), std::string::npos);
    // The method's own words stand where the sanitization has none; the category is not recorded.
    EXPECT_NE(html.find("<th>Category</th><td class=\"absent\">not recorded</td>"), std::string::npos) << html;
    for (const char *label : {"Organisation", "Location", "Asset tag", "Operator", "Verifier", "Note"})
        EXPECT_NE(html.find(std::string("<th>") + label + "</th><td class=\"absent\">not recorded</td>"),
                  std::string::npos)
            << label;
    EXPECT_NE(html.find("<th>Method</th><td>overwrite</td>"), std::string::npos);
    // Made without the fields a record must have: not left for the schema's check.
    fs::remove(bare);
}

TEST_F(TCertificateTest, ARecordThatIsNotAFinishedOneIsRefusedNamingTheFileAndWhy) {
    const std::string report = MakeRecord();
    const QJsonObject good = ReadJson(report);
    struct TCase {
        const char *Name;
        std::function<std::string()> Contents;
        std::string Why;
    };
    // Returns the good record's text with one key replaced by a value, or removed when the value
    // is Undefined.
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject record = good;
        if (value.isUndefined())
            record.remove(key);
        else
            record[key] = value;
        return QJsonDocument(record).toJson().toStdString();
    };
    // Contents is a function, so each case's file text is built only when that case runs.
    const std::vector<TCase> cases = {
        {"not JSON", [] { return std::string("{\"schema\": "); }, "not JSON"},
        {"an array", [] { return std::string("[1, 2]"); }, "not a JSON object"},
        {"no schema", [&] { return with("schema", QJsonValue::Undefined); }, "\"schema\": missing"},
        {"another schema", [&] { return with("schema", "vorlix-record/9"); },
         "\"schema\": \"vorlix-record/9\", not \"vorlix-record/1\""},
        {"no record id", [&] { return with("record_id", QJsonValue::Undefined); }, "\"record_id\": missing"},
        {"no device", [&] { return with("device", QJsonValue::Undefined); }, "\"device\": missing"},
        {"a number for the operator", [&] { return with("operator", 7); }, "\"operator\": not a string"},
        {"a text for the method", [&] { return with("method", "overwrite"); }, "\"method\": missing or not an object"},
        {"regions that are no list", [&] { return with("regions", "bulk"); }, "\"regions\": missing or not an array"},
        {"a started record",
         [&] {
             QJsonObject record = good;
             record["result"] = "started";
             // A started record has no end time, so the certificate refuses it as unfinished, not
             // as broken.
             record.remove("end_time");
             return QJsonDocument(record).toJson().toStdString();
         },
         "its result is \"started\": the run never finished"},
        {"an unknown result", [&] { return with("result", "shredded"); },
         "\"result\": \"shredded\" is no result of a finished run"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string file = Path("bad.json");
        WriteFile(file, test.Contents());
        const TCliResult refused = Run({"certificate", file, "--output", Path("bad.html")});
        EXPECT_EQ(refused.ExitCode, 2);
        // The error must begin with the program name and the file, then give the case's reason. No
        // certificate file may be left.
        EXPECT_NE(refused.Err.find("vorlix-cli: " + file + ": " + test.Why), std::string::npos) << refused.Err;
        EXPECT_FALSE(FileExists(Path("bad.html")));
        // Made wrong on purpose: not left for the schema's check of the records the program made.
        fs::remove(file);
    }
    const TCliResult missing = Run({"certificate", Path("none.json"), "--output", Path("none.html")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find(Path("none.json")), std::string::npos);
    // A certificate with no --output is refused with status 2.
    EXPECT_EQ(Run({"certificate", report}).ExitCode, 2);
}

TEST_F(TCertificateTest, ARecordChangedSinceItsJournalLineIsRefused) {
    const std::string report = MakeRecord();
    std::string text = ReadFile(report);
    // Replaces six characters with six others, so only the content changes, not the length. The
    // record then no longer matches its line in the journal.
    text.replace(text.find("J. Doe"), 6, "J. Dee");
    WriteFile(report, text);
    const TCliResult refused = Run({"certificate", report, "--output", Path("cert.html")});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_NE(refused.Err.find("changed since line 1 of"), std::string::npos) << refused.Err;
    EXPECT_FALSE(FileExists(Path("cert.html")));
}

TEST_F(TCertificateTest, TheOutputIsCheckedAndWrittenLikeEveryDestination) {
    const std::string report = MakeRecord();
    // No such folder; a link; the report itself: each refused, nothing written.
    const TCliResult noFolder = Run({"certificate", report, "--output", Path("nowhere/cert.html")});
    EXPECT_EQ(noFolder.ExitCode, 2);
    EXPECT_NE(noFolder.Err.find("--output " + Path("nowhere/cert.html")), std::string::npos) << noFolder.Err;
    // The link points at a file that does not exist. The refusal must leave it that way, so the
    // link was not followed.
    fs::create_symlink(Path("target.html"), Path("link.html"));
    EXPECT_EQ(Run({"certificate", report, "--output", Path("link.html")}).ExitCode, 2);
    EXPECT_FALSE(FileExists(Path("target.html")));
    const std::string before = ReadFile(report);
    // Writing the certificate over its own report is refused, and the report is left byte for byte
    // as it was.
    const TCliResult itself = Run({"certificate", report, "--output", report});
    EXPECT_EQ(itself.ExitCode, 2);
    EXPECT_EQ(ReadFile(report), before);
    // A folder gets a file named after the report; a certificate file made before is replaced.
    fs::create_directory(Path("certs"));
    // A folder as output gets the report's stem followed by _certificate.html.
    ASSERT_EQ(Run({"certificate", report, "--output", Path("certs")}).ExitCode, 0);
    const std::string stem = fs::path(report).stem().string();
    EXPECT_TRUE(FileExists(Path("certs/" + stem + "_certificate.html")));
    WriteFile(Path("cert.html"), "old");
    ASSERT_EQ(Run({"certificate", report, "--output", Path("cert.html")}).ExitCode, 0);
    EXPECT_NE(ReadFile(Path("cert.html")).find("Certificate of Sanitization"), std::string::npos);
}

// What a program printed, or empty when it could not run.
std::string Output(const QString &program, const QStringList &arguments, int timeoutMs = 120000) {
    QProcess process;
    process.start(program, arguments);
    // A timeout or a crash yields empty text. A normal exit with a nonzero status still returns
    // what was printed.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return process.readAllStandardOutput().toStdString();
}

// Turns each run of spaces, tabs, newlines, form feeds and returns into one space and drops
// leading ones. For example, "  a\n\tb" becomes "a b". The PDF's text and the fields are compared
// in this form, so line breaks do not matter.
std::string Collapsed(const std::string &text) {
    std::string collapsed;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (space && (collapsed.empty() || collapsed.back() == ' '))
            continue;
        collapsed += space ? ' ' : c;
    }
    return collapsed;
}

TEST_F(TCertificateTest, ChromiumPrintsItOnOnePageOfA4AndOfLetterWithEveryField) {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (Debian's chromium package): the certificate was not printed";
    // Chromium alone is optional and leads to a skip, but with it pdftotext must be found.
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "poppler-utils is needed with chromium";
    const std::string report = MakeRecord();
    const QJsonObject record = ReadJson(report);
    ASSERT_EQ(Run({"certificate", report, "--output", Path("cert.html")}).ExitCode, 0);
    const std::string html = ReadFile(Path("cert.html"));

    // The page's size is the printer's paper (@page size: auto); headless Chromium's is
    // Letter, and A4 is the same page with the paper set as a user's print dialog would.
    const std::string a4 =
        html.substr(0, html.find("</head>")) + "<style>@page { size: A4; }</style>" + html.substr(html.find("</head>"));
    // The added style sits before </head>, after the page's own @page rule, so its A4 size is the
    // one that applies.
    WriteFile(Path("cert-a4.html"), a4);
    for (const auto &[paper, file, size] :
         {std::tuple{"Letter", "cert.html", "(letter)"}, std::tuple{"A4", "cert-a4.html", "(A4)"}}) {
        SCOPED_TRACE(paper);
        // Each print gets a new, empty browser profile in a temporary folder, removed when the
        // loop turns.
        QTemporaryDir profile;
        const std::string pdf = Path(std::string(paper) + ".pdf");
        QStringList arguments{"--headless",
                              "--disable-gpu",
                              "--no-first-run",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--no-pdf-header-footer",
                              "--user-data-dir=" + profile.path(),
                              QString::fromStdString("--print-to-pdf=" + pdf),
                              QString::fromStdString(Path(file))};
        // Chromium will not run as root with its sandbox, so the sandbox is turned off only when
        // the test runs as root.
        if (geteuid() == 0)
            arguments.prepend("--no-sandbox");
        QProcess browser;
        browser.start(chromium, arguments);
        ASSERT_TRUE(browser.waitForFinished(180000));
        ASSERT_TRUE(FileExists(pdf)) << browser.readAllStandardError().toStdString();
        const std::string info = Output("pdfinfo", {QString::fromStdString(pdf)});
        // pdfinfo must report exactly one page, and its page size line must name the paper that
        // was expected.
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(info.find(size), std::string::npos) << info;
        const std::string text = Collapsed(Output("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}));
        std::vector<std::string> fields = ShownFields(record, report);
        // The note is matched as it was typed, since the PDF shows the escaped HTML as plain text
        // again.
        fields.push_back(Note);
        for (const std::string &field : fields)
            EXPECT_NE(text.find(Collapsed(field)), std::string::npos) << field << "\n" << text;
    }
}

} // namespace
