#include "Publish.h"

#include <string.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

namespace {

struct AttributeDescription {
	const char* name;
	const char* publicName;
	int32 type;
	bool viewable;
	bool editable;
	int32 width;
	int32 alignment;
};

const AttributeDescription kAttributes[] = {{"Audio:Length", "Playing time",
												B_STRING_TYPE, true, false, 60,
												B_ALIGN_RIGHT},
	{"Audio:Track", "Track", B_INT32_TYPE, true, false, 30, B_ALIGN_RIGHT}};


void
append_description(BMessage& message, const AttributeDescription& attribute)
{
	// A fresh message takes any field.
	(void)message.AddString("attr:name", attribute.name);
	(void)message.AddString("attr:public_name", attribute.publicName);
	(void)message.AddInt32("attr:type", attribute.type);
	(void)message.AddBool("attr:viewable", attribute.viewable);
	(void)message.AddBool("attr:editable", attribute.editable);
	(void)message.AddInt32("attr:width", attribute.width);
	(void)message.AddInt32("attr:alignment", attribute.alignment);
}

} // namespace


void
publish()
{
	BMimeType cdda("audio/x-cdda");
	// The type is published as far as the database takes it; what it refuses is
	// published again at the next start.
	(void)cdda.SetLongDescription("CDDA Filesystem CD audio track file");
	(void)cdda.SetShortDescription("CDDA file");
	(void)cdda.Install();
	PublishAttributes(&cdda);

	BMimeType wav("audio/x-wav");
	PublishAttributes(&wav);
}


void
PublishAttributes(BMimeType* type)
{
	BMessage message;
	// A type without attribute information starts from an empty message.
	(void)type->GetAttrInfo(&message);
	for (const AttributeDescription& attribute : kAttributes) {
		if (!HasAttribute(&message, (char*)attribute.name))
			append_description(message, attribute);
	}
	// What the database refuses is published again at the next start.
	(void)type->SetAttrInfo(&message);
}


bool
HasAttribute(BMessage* message, char* name)
{
	const char* found;
	for (int32 i = 0; message->FindString("attr:name", i, &found) == B_OK;
		 i++) {
		if (strcmp(found, name) == 0)
			return true;
	}
	return false;
}
