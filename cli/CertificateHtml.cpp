/*
 * Renders a TCertificate as one self-contained HTML page. The page has a header with the title and
 * subject, one table per section with a row per field, and a signature block per signer with blank
 * lines for name, signature and date. A footer closes it. All certificate text goes through
 * HtmlEscaped before it enters the markup. The stylesheet is inline, and the content security
 * policy allows nothing else, so the page needs no other file.
 */
#include "cli/CertificateHtml.h"

// This is shown in place of an empty value, set in the grey italic of the absent class.
const char *const NotRecorded = "not recorded";

namespace {

// Fits A4 (210 x 297 mm) and Letter (215.9 x 279.4 mm) alike: the margins leave at most the
// narrower width (A4's 186 mm) and the lower height (Letter's 255 mm) for the page's content.
const char *const Style = R"(
@page { size: auto; margin: 12mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0 auto; max-width: 186mm; font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
       font-size: 9.5pt; line-height: 1.3; color: #111; }
header { border-bottom: 2px solid #111; padding-bottom: 2mm; margin-bottom: 3mm; }
h1 { font-size: 17pt; margin: 0 0 1mm 0; letter-spacing: 0.02em; }
.subject { font-size: 10.5pt; margin: 0; }
section { margin: 0 0 2.5mm 0; break-inside: avoid; }
h2 { font-size: 10pt; text-transform: uppercase; letter-spacing: 0.06em; margin: 0 0 1mm 0; color: #333;
     border-bottom: 1px solid #999; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
th { width: 34%; text-align: left; font-weight: normal; color: #444; vertical-align: top; padding: 0.6mm 2mm 0.6mm 0; }
td { vertical-align: top; padding: 0.6mm 0; overflow-wrap: anywhere; white-space: pre-wrap; }
td.mono { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 8.5pt; }
td.absent { color: #777; font-style: italic; }
.signatures { display: flex; gap: 8mm; margin-top: 4mm; break-inside: avoid; }
.signature { flex: 1; border: 1px solid #555; padding: 2mm 3mm; }
.signature h2 { border: none; margin-bottom: 2mm; }
.line { border-bottom: 1px solid #555; height: 9mm; margin-bottom: 1mm; }
.line-label { font-size: 8pt; color: #555; margin-bottom: 2mm; }
footer { margin-top: 3mm; font-size: 7.5pt; color: #555; border-top: 1px solid #999; padding-top: 1mm; }
)";

std::string Field(const TCertificateField &field) {
    const bool absent = field.Value.empty();
    // An empty value takes the absent class even on a monospace field, so the placeholder is not
    // set in the code font. A field with neither class gets no class attribute.
    std::string classes = absent ? "absent" : field.Monospace ? "mono" : "";
    return "<tr><th>" + HtmlEscaped(field.Label) + "</th><td" + (classes.empty() ? "" : " class=\"" + classes + "\"") +
           ">" + HtmlEscaped(absent ? NotRecorded : field.Value) + "</td></tr>\n";
}

} // namespace

// Escapes the five characters that matter in element text and in quoted attributes, and copies
// every other byte, UTF-8 sequences included, as it is. For example, a<b & "c" becomes a&lt;b
// &amp; &quot;c&quot;.
std::string HtmlEscaped(const std::string &text) {
    std::string escaped;
    // The output is at least as long as the input, so reserving that size spares the first
    // reallocations.
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string CertificateHtml(const TCertificate &certificate) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       // Nothing from outside, nothing that runs: the page is only what it shows.
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'\">\n"
                       "<title>" +
                       HtmlEscaped(certificate.Title + ": " + certificate.Subject) + "</title>\n<style>" + Style +
                       "</style>\n</head>\n<body>\n<header>\n<h1>" + HtmlEscaped(certificate.Title) +
                       "</h1>\n<p class=\"subject\">" + HtmlEscaped(certificate.Subject) + "</p>\n</header>\n";
    // Sections and their fields appear in the order the certificate lists them.
    for (const TCertificateSection &section : certificate.Sections) {
        html += "<section>\n<h2>" + HtmlEscaped(section.Title) + "</h2>\n<table>\n";
        for (const TCertificateField &field : section.Fields)
            html += Field(field);
        html += "</table>\n</section>\n";
    }
    html += "<div class=\"signatures\">\n";
    for (const std::string &signer : certificate.Signers)
        html += "<div class=\"signature\">\n<h2>" + HtmlEscaped(signer) +
                "</h2>\n<div class=\"line\"></div><div class=\"line-label\">Name</div>\n"
                "<div class=\"line\"></div><div class=\"line-label\">Signature</div>\n"
                "<div class=\"line\"></div><div class=\"line-label\">Date</div>\n</div>\n";
    // The footer is escaped like every other text, as it carries fields taken from the record.
    html += "</div>\n<footer>" + HtmlEscaped(certificate.Footer) + "</footer>\n</body>\n</html>\n";
    return html;
}
