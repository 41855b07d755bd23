#ifndef PROGRAM_IDENTITY_H
#define PROGRAM_IDENTITY_H

// The program's signature, by which the platform finds its file.
#define kProgramSignature "application/x-vnd.vantrel-Tracklore"
// The Deskbar item's name: the view's name.
#define kItemName "Tracklore"
// The settings file: "Tracklore2" in the folder "vantrel" of the user
// settings folder.
#define kSettingsFolder "vantrel"
#define kSettingsFile "Tracklore2"

#endif
