#pragma once

// Everything vorlix-cli prints on stdout goes through here, flushed at once (a watching script
// sees each line as it comes) and checked: a closed pipe or a full disk behind stdout is
// noticed at its first failed write. From then on nothing more is written there, a running
// erase stops at its next pass boundary (its report is still written) and the program ends
// with exit status 1 and the reason on stderr.
//
// A command asked for JSON prints one document on stdout (WriteDocument); what it would print
// there otherwise (the identity and progress lines, a batch's table) then goes to stderr.

#include <string>

// Writes text to stdout and flushes it; false once stdout failed.
bool WriteOut(const std::string &text);
bool OutputFailed();
// From now on WriteOut's text goes to stderr, and stdout holds only the document.
void KeepStdoutForTheDocument();
bool DocumentOnly();
// Writes the document to stdout as WriteOut does; false once stdout failed.
bool WriteDocument(const std::string &text);
// Writes bytes to stdout byte for byte (no LF made CR LF on Windows), flushed and checked as
// WriteDocument; text keeps going through WriteOut and WriteDocument.
bool WriteRawOut(const std::string &bytes);
// "standard output: Broken pipe", once OutputFailed.
std::string OutputFailure();
