#pragma once

// The one-page certificate of sanitization of a finished record, as one self-contained HTML
// file: no script, no outside resource, print CSS that fits A4 and Letter alike.

#include <string>
#include <vector>

struct TCertificateField {
    std::string Label;
    std::string Value;      // as the record gives it; empty: not recorded
    bool Monospace = false; // digests and ids
};

struct TCertificateSection {
    std::string Title;
    std::vector<TCertificateField> Fields;
};

struct TCertificate {
    std::string Title;   // "Certificate of Sanitization"
    std::string Subject; // the line under it: the device and its result
    std::vector<TCertificateSection> Sections;
    std::vector<std::string> Signers; // a signature box for each: "Operator", "Verifier"
    std::string Footer;
};

// Every text HTML-escaped: a record's text is shown, never read as markup.
std::string HtmlEscaped(const std::string &text);

std::string CertificateHtml(const TCertificate &certificate);

// What an absent field shows.
extern const char *const NotRecorded;
