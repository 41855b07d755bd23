#include "Publish.h"

#include <string.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

namespace {

struct AttributeDescription {
	const char*	name;
	const char*	publicName;
	int32		type;
	bool		viewable;
	bool		editable;
	int32		width;
	int32		alignment;
};

const AttributeDescription kAttributes[] = {
	{"Audio:Length", "Playing time", B_STRING_TYPE, true, false, 60,
		B_ALIGN_RIGHT},
	{"Audio:Track", "Track", B_INT32_TYPE, true, false, 30, B_ALIGN_RIGHT}
};


void
append_description(BMessage& message, const AttributeDescription& attribute)
{
	message.AddString("attr:name", attribute.name);
	message.AddString("attr:public_name", attribute.publicName);
	message.AddInt32("attr:type", attribute.type);
	message.AddBool("attr:viewable", attribute.viewable);
	message.AddBool("attr:editable", attribute.editable);
	message.AddInt32("attr:width", attribute.width);
	message.AddInt32("attr:alignment", attribute.alignment);
}

}	// namespace


void
publish()
{
	BMimeType cdda("audio/x-cdda");
	cdda.SetLongDescription("CDDA Filesystem CD audio track file");
	cdda.SetShortDescription("CDDA file");
	cdda.Install();
	PublishAttributes(&cdda);

	BMimeType wav("audio/x-wav");
	PublishAttributes(&wav);
}


void
PublishAttributes(BMimeType* type)
{
	BMessage message;
	type->GetAttrInfo(&message);
	for (const AttributeDescription& attribute : kAttributes) {
		if (!HasAttribute(&message, (char*)attribute.name))
			append_description(message, attribute);
	}
	type->SetAttrInfo(&message);
}


bool
HasAttribute(BMessage* message, char* name)
{
	const char* found;
	for (int32 i = 0; message->FindString("attr:name", i, &found) == B_OK; i++) {
		if (strcmp(found, name) == 0)
			return true;
	}
	return false;
}
