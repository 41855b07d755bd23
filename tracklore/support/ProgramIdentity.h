#ifndef PROGRAM_IDENTITY_H
#define PROGRAM_IDENTITY_H

// The program's signature, by which the platform finds its file (and its
// Deskbar item's code).
const char* const kProgramSignature = "application/x-vnd.vantrel-Tracklore";
// The Deskbar item's name, which is its view's name.
const char* const kDeskbarItemName = "Tracklore";
// The program's name and version, as `Tracklore --version` says them.
const char* const kProgramName = "Tracklore";
const char* const kProgramVersion = "2.0";

#endif
