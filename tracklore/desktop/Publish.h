#ifndef PUBLISH_H
#define PUBLISH_H

class BMessage;
class BMimeType;

// Installs "audio/x-cdda" and describes the attributes "Audio:Length" and
// "Audio:Track" on it and on "audio/x-wav"; no status is looked at.
void publish();
// Adds the two attribute descriptions to the type where they are missing.
void PublishAttributes(BMimeType* type);
// Whether the attribute-info message describes the named attribute.
bool HasAttribute(BMessage* message, char* name);

#endif
